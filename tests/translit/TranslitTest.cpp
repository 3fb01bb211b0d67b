/*
 * Compares Translit's output with fixed expected text, for single cases and for the whole Russian
 * alphabet in both cases. The table cases also feed each result through Translit again, which must
 * change nothing.
 */
#include "translit/Translit.h"

#include <gtest/gtest.h>

#include <string>

namespace trekvoz {
namespace {

TEST(TranslitTest, MapsTheTableAndKeepsEverythingElse) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // A capital that becomes several letters has just the first one raised, even within an
    // all-capital word: "ЁЖИК" gives "EZhIK". The plain space turns into an underscore, while a
    // tab and a no-break space stay. Different inputs may meet in one output, as "Мыло" and "Мило"
    // do, so the mapping can't be undone.
    const Case cases[] = {
        {.input = "", .expected = ""},
        {.input = "Тилибомова Жара.mp3", .expected = "Tilibomova_Zhara.mp3"},
        {.input = "Щука", .expected = "Schuka"},
        {.input = "щука", .expected = "schuka"},
        {.input = "ЖЖ", .expected = "ZhZh"},
        {.input = "Эхо", .expected = "Eho"},
        {.input = "Объём", .expected = "Ob'em"},
        {.input = "ЁЖИК ЪЬ", .expected = "EZhIK_''"},
        {.input = "Мыло", .expected = "Milo"},
        {.input = "Мило", .expected = "Milo"},
        {.input = "Ґалка", .expected = "Ґalka"},
        {.input = "Єва Їжак", .expected = "Єva_Їzhak"},
        {.input = "My Song.mp3", .expected = "My_Song.mp3"},
        {.input = "a  b", .expected = "a__b"},
        {.input = "no\u00A0break\ttab", .expected = "no\u00A0break\ttab"},
        {.input = "Track-01_(live).MP3", .expected = "Track-01_(live).MP3"},
        {.input = "Ћ Ђ Ў", .expected = "Ћ_Ђ_Ў"},
        // Cyrillic beyond the Russian alphabet that shares the D0/D1 lead bytes.
        {.input = "ѐѝђ", .expected = "ѐѝђ"},
        // Bytes that are not UTF-8 come through untouched.
        {.input = "\xD0 \xD1", .expected = "\xD0_\xD1"},
        {.input = "\xFF\xFE", .expected = "\xFF\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string once = Translit(c.input);
        EXPECT_EQ(once, c.expected);
        // Holds as long as nothing Translit puts out is itself an input it would change.
        EXPECT_EQ(Translit(once), once) << "a second pass changed the result";
    }
}

TEST(TranslitTest, WholeAlphabet) {
    // Е, Ё and Э all give "E", and Ъ and Ь both give an apostrophe, which has no case.
    EXPECT_EQ(Translit("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
              "ABVGDEEZhZIYKLMNOPRSTUFHCChShSch'I'EYuYa");
    EXPECT_EQ(Translit("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
              "abvgdeezhziyklmnoprstufhcchshsch'i'eyuya");
}

}  // namespace
}  // namespace trekvoz
