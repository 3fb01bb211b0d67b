/*
 * Pins the Russian texts about songs to delete from the card: the count with its noun, the
 * question, and the file lists. SongsNoun alone is tried over many counts, and DeletionQuestion
 * then shows three of its forms inside a whole sentence.
 */
#include "copy/DeletionTexts.h"

#include <gtest/gtest.h>

namespace trekvoz {
namespace {

TEST(DeletionTextsTest, TheNounTakesTheFormItsCountAsksFor) {
    struct Case {
        std::uint64_t count;
        std::string_view noun;
    };
    // The last two digits decide first: 11, 12, 14 and 111 take "песен" although they end in 1, 2
    // or 4. Otherwise the last digit does, so 21 and 1001 go with 1.
    const Case cases[] = {
        {0, "песен"},   {1, "песню"},   {2, "песни"},    {3, "песни"},    {4, "песни"},
        {5, "песен"},   {10, "песен"},  {11, "песен"},   {12, "песен"},   {14, "песен"},
        {15, "песен"},  {20, "песен"},  {21, "песню"},   {22, "песни"},   {24, "песни"},
        {25, "песен"},  {30, "песен"},  {31, "песню"},   {101, "песню"},  {111, "песен"},
        {112, "песен"}, {122, "песни"}, {1000, "песен"}, {1001, "песню"},
    };
    for (const Case& c : cases) EXPECT_EQ(SongsNoun(c.count), c.noun) << c.count;
}

TEST(DeletionTextsTest, TheQuestionSaysHowManyAndItsDetailWhich) {
    EXPECT_EQ(DeletionQuestion(3), "Удалить с карты 3 песни, которых больше нет в плейлисте?");
    EXPECT_EQ(DeletionQuestion(1), "Удалить с карты 1 песню, которых больше нет в плейлисте?");
    EXPECT_EQ(DeletionQuestion(11), "Удалить с карты 11 песен, которых больше нет в плейлисте?");
    // Names are joined by line breaks with none at the end, so one name stands bare.
    EXPECT_EQ(DeletionDetail({"Первая.mp3", "b.mp3"}), "Первая.mp3\nb.mp3");
    EXPECT_EQ(DeletionDetail({"a.mp3"}), "a.mp3");
    EXPECT_EQ(DeletedLines({"Первая.mp3", "b.mp3"}), "Удалено с карты: 2\nПервая.mp3\nb.mp3");
}

}  // namespace
}  // namespace trekvoz
