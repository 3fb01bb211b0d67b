#include "copy/texts/DeletionTexts.h"

#include <gtest/gtest.h>

namespace trekvoz {
namespace {

// The noun and the relative pronoun agree with the count.
TEST(DeletionTextsTest, TheQuestionSaysHowManyAndItsDetailWhich) {
    EXPECT_EQ(DeletionQuestion(1), "Удалить с карты 1 песню, которой больше нет в плейлисте?");
    EXPECT_EQ(DeletionQuestion(3), "Удалить с карты 3 песни, которых больше нет в плейлисте?");
    EXPECT_EQ(DeletionQuestion(11), "Удалить с карты 11 песен, которых больше нет в плейлисте?");
    EXPECT_EQ(DeletionQuestion(21), "Удалить с карты 21 песню, которой больше нет в плейлисте?");
    EXPECT_EQ(DeletionDetail({"Первая.mp3", "b.mp3"}), "Первая.mp3\nb.mp3");
    EXPECT_EQ(DeletionDetail({"a.mp3"}), "a.mp3");
    EXPECT_EQ(DeletedLines({"Первая.mp3", "b.mp3"}), "Удалено с карты: 2\nПервая.mp3\nb.mp3");
}

}  // namespace
}  // namespace trekvoz
