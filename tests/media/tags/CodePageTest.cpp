#include "media/tags/CodePage.h"

#include <gtest/gtest.h>
#include <taglib/tstring.h>

#include <string>
#include <vector>

#include "platform/text/Windows1251.h"

namespace trekvoz::media {
namespace {

std::string Latin1Bytes(const std::string& utf8) {
    return TagLib::String(utf8, TagLib::String::UTF8).to8Bit(false);
}

// Titles, artists and albums as they stand in real tags.
const std::vector<std::string> kCyrillic = {
    // Russian
    "Звезда по имени Солнце",
    "Кино",
    "Группа крови",
    "Ёлка",
    "Всё идёт по плану",
    "Гражданская оборона",
    "Мумий Тролль — Владивосток 2000",
    "Алла Пугачёва",
    "Миллион алых роз",
    "ДДТ — Что такое осень",
    "Ария",
    "Машина времени — Поворот",
    "Земфира",
    "Хочешь?",
    "Сплин — Выхода нет",
    "Би-2",
    "Полковнику никто не пишет",
    "Агата Кристи — «Как на войне»",
    "Симфония № 5",
    "Аквариум — Город золотой",
    "Пётр Налич",
    "Король и Шут — Лесник",
    "Наутилус Помпилиус",
    "ВИА «Пламя»",
    "Ю. Антонов — Крыша дома твоего",
    "ЛЮБЭ — КОНЬ",
    "DJ Грув feat. МакSим",
    "Кино - The Best",
    "Ленинград",
    "Високосный год — Лучшая песня о любви",
    // Ukrainian
    "Океан Ельзи — Обійми",
    "Бумбокс — Вахтерам",
    "Їхали козаки",
    "Ґринджоли — Разом нас багато",
    "Червона рута",
    "Софія Ротару",
    "Єдина",
    "Друга Ріка",
    "Скрябін — Старі фотографії",
    "Воплі Відоплясова",
    "Тіна Кароль — Ніч яка місячна",
    "Пісня про рушник",
    "Як тебе не любити, Києве мій",
    "Ой, у лузі червона калина",
    "Об'єднання",
    // Belarusian
    "Ляпіс Трубяцкі",
    "N.R.M. — Тры чарапахі",
    "Песняры — Белавежская пушча",
    "Купалінка",
    "Я нарадзіўся тут",
    "Ўсё будзе добра",
    "Стары Ольса — Ой, рана на Івана",
};

const std::vector<std::string> kLatin = {
    // German
    "Über den Wolken",
    "Herbert Grönemeyer - Männer",
    "Udo Jürgens - Mit 66 Jahren",
    "Die Ärzte - Schrei nach Liebe",
    "Einstürzende Neubauten",
    "Böhse Onkelz",
    "Wir sind Helden - Müssen nur wollen",
    "Straße der Träume",
    "Motörhead",
    "Mötley Crüe",
    // French
    "Édith Piaf - Non, je ne regrette rien",
    "Ça plane pour moi",
    "Où es-tu",
    "Mylène Farmer - Désenchantée",
    "Françoise Hardy - Tous les garçons et les filles",
    "Un été indien",
    "L'Été indien",
    "Céline Dion",
    "Noir Désir - Le vent nous portera",
    "À la claire fontaine",
    "« Comme d'habitude »",
    // Spanish
    "Maná - Rayando el sol",
    "Héroes del Silencio - Entre dos tierras",
    "Niño de Elche",
    "Canción del Mariachi",
    "Bésame mucho",
    "¿Dónde estás corazón?",
    "Shakira - Ojos así",
    "Me olvidé de vivir",
    "Ñu",
    // Portuguese
    "Águas de Março",
    "Tristeza não tem fim",
    "Cesária Évora - Sodade",
    "Amália Rodrigues - Povo que lavas no rio",
    "Só danço samba",
    "João Gilberto",
    "Coração não tem idade",
    "Canções de emoção",
    // Swedish
    "Håkan Hellström - Känn ingen sorg för mig Göteborg",
    "Kent - Det här är vi",
    "Öppna landskap",
    "Björn Skifs",
    "Lars Winnerbäck",
    "Sommaren är kort",
    // Icelandic
    "Sigur Rós - Hoppípolla",
    "Ágætis byrjun",
    "Björk Guðmundsdóttir",
    "Sæglópur",
    "Þú ert jörðin",
    "Ólafur Arnalds",
    "Viðrar vel til loftárása",
    "Óðinn",
    "Hjálmar - Leiðin okkar allra",
    "Síðan skein sól",
};

TEST(CodePageTest, CyrillicInWindows1251IsReadAsSuch) {
    for (const std::string& text : kCyrillic) {
        SCOPED_TRACE(text);
        const std::string bytes = platform::EncodeWindows1251(text);
        ASSERT_EQ(platform::DecodeWindows1251(bytes), text) << "the table's own text";
        EXPECT_EQ(GuessCodePage(bytes), TagCodePage::Windows1251);
        EXPECT_EQ(DecodeInCodePage(bytes, GuessCodePage(bytes)), text);
    }
}

TEST(CodePageTest, LatinTextStaysLatin1) {
    for (const std::string& text : kLatin) {
        SCOPED_TRACE(text);
        const std::string bytes = Latin1Bytes(text);
        ASSERT_NE(bytes, text) << "every row has a letter with a mark";
        EXPECT_EQ(GuessCodePage(bytes), TagCodePage::Latin1);
        EXPECT_EQ(DecodeInCodePage(bytes, GuessCodePage(bytes)), text);
    }
}

TEST(CodePageTest, Utf8InLatin1FramesIsReadAsUtf8) {
    for (const std::string text : {"Звезда по имени Солнце", "Björk Guðmundsdóttir", "Ça plane"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GuessCodePage(text), TagCodePage::Utf8);
        EXPECT_EQ(DecodeInCodePage(text, TagCodePage::Utf8), text);
    }
}

TEST(CodePageTest, PlainAsciiAndTheUndefinedByteStayLatin1) {
    EXPECT_EQ(GuessCodePage("Dancing Queen\nABBA"), TagCodePage::Latin1);
    EXPECT_EQ(GuessCodePage(""), TagCodePage::Latin1);
    // 0x98 is no character of Windows-1251: whatever this is, it is not that.
    EXPECT_EQ(GuessCodePage(platform::EncodeWindows1251("Звезда") + "\x98"), TagCodePage::Latin1);
}

TEST(CodePageTest, OneDecisionForAllTheTextsOfASong) {
    // "Þú" alone could be either; beside its artist it is plainly Icelandic, and a short
    // Cyrillic title is carried by its artist the same way.
    EXPECT_EQ(GuessCodePage(Latin1Bytes("Þú\nÓlafur Arnalds")), TagCodePage::Latin1);
    EXPECT_EQ(GuessCodePage(platform::EncodeWindows1251("Я\nЗемфира")), TagCodePage::Windows1251);
}

}  // namespace
}  // namespace trekvoz::media
