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
    const Case cases[] = {
        {"", ""},
        {"Тилибомова Жара.mp3", "Tilibomova_Zhara.mp3"},
        {"Щука", "Schuka"},
        {"щука", "schuka"},
        {"ЖЖ", "ZhZh"},
        {"Эхо", "Eho"},
        {"Объём", "Ob'em"},
        {"ЁЖИК ЪЬ", "EZhIK_''"},
        {"Мыло", "Milo"},
        {"Мило", "Milo"},
        {"Ґалка", "Ґalka"},
        {"Єва Їжак", "Єva_Їzhak"},
        {"My Song.mp3", "My_Song.mp3"},
        {"a  b", "a__b"},
        {"no\u00A0break\ttab", "no\u00A0break\ttab"},
        {"Track-01_(live).MP3", "Track-01_(live).MP3"},
        {"Ћ Ђ Ў", "Ћ_Ђ_Ў"},
        // Cyrillic beyond the Russian alphabet that shares the D0/D1 lead bytes.
        {"ѐѝђ", "ѐѝђ"},
        // Bytes that are not UTF-8 come through untouched.
        {"\xD0 \xD1", "\xD0_\xD1"},
        {"\xFF\xFE", "\xFF\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string once = Translit(c.input);
        EXPECT_EQ(once, c.expected);
        EXPECT_EQ(Translit(once), once) << "a second pass changed the result";
    }
}

TEST(TranslitTest, WholeAlphabet) {
    EXPECT_EQ(Translit("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
              "ABVGDEEZhZIYKLMNOPRSTUFHCChShSch'I'EYuYa");
    EXPECT_EQ(Translit("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
              "abvgdeezhziyklmnoprstufhcchshsch'i'eyuya");
}

}  // namespace
}  // namespace trekvoz
