#include "copy/plan/Windows1251Spelling.h"

#include <gtest/gtest.h>

#include "platform/text/Windows1251.h"

namespace trekvoz {
namespace {

TEST(Windows1251SpellingTest, EveryNameBecomesOneWindows1251Spells) {
    struct Case {
        const char* name;
        std::string given;
        std::string spelt;
    };
    const Case cases[] = {
        {"Cyrillic as it is", "Группа крови — Кино.mp3", "Группа крови — Кино.mp3"},
        {"Ukrainian and Belarusian letters it has", "Є І Ї Ґ є і ї ґ Ў ў", "Є І Ї Ґ є і ї ґ Ў ў"},
        {"signs it has", "№ 5 «live» … 100°", "№ 5 «live» … 100°"},
        {"a decomposed й and Ё are composed, not stripped",
         "\xD0\xB8\xCC\x86 \xD0\x95\xCC\x88",  // и + breve, Е + diaeresis
         "й Ё"},
        {"Latin letters lose their marks", "Beyoncé Motörhead Ça Ñandú Sigur Rós",
         "Beyonce Motorhead Ca Nandu Sigur Ros"},
        {"two marks on one letter", "ǘ ệ", "u e"},
        {"a stress mark on a Cyrillic vowel goes", "пе\xCC\x81сня", "песня"},
        {"letters that decompose to no Windows-1251 letter", "Łódź Straße Æon", "_odz Stra_e _on"},
        {"Greek", "Ωmega", "_mega"},
        {"CJK", "東京.mp3", "__.mp3"},
        {"an emoji, its variation selector a mark", "😀 ❤️", "_ _"},
        {"a fraction has no decomposition to NFD", "½", "_"},
        {"marks alone", "\xCC\x81\xCC\x88", "_"},
        {"not UTF-8",
         "a\xFF"
         "b",
         "a_b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string spelt = Windows1251Spelling(c.given);
        EXPECT_EQ(spelt, c.spelt);
        // Encoded and decoded again, nothing is lost: the playlist never holds a "?".
        EXPECT_EQ(platform::DecodeWindows1251(platform::EncodeWindows1251(spelt)), spelt);
    }
}

}  // namespace
}  // namespace trekvoz
