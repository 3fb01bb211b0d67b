// Conversions that fail or lose sound, and runs the card or the cache folder cut short, in the
// real window: what the user is told, and what is left on the card.
#include <sys/mount.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TmpfsMount.h"
#include "tests/ui/WindowFixture.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace trekvoz::testing {
namespace {

using Lines = std::vector<std::string>;
using Kind = ScriptedDialogs::MessageKind;

SongSpec Flac(double seconds) {
    SongSpec spec;
    spec.seconds = seconds;
    return spec;
}

// Vorbis in Matroska whose packets `spoilt` picks can't be decoded: a Vorbis packet whose
// first bit is set is refused.
SongSpec SpoiltVorbis(std::function<bool(int)> spoilt) {
    SongSpec spec;
    spec.muxer = "matroska";
    spec.encoder = "libvorbis";
    spec.seconds = 4;
    spec.spoil = [spoilt = std::move(spoilt)](AVPacket& packet, int index) {
        if (packet.size > 0 && spoilt(index)) packet.data[0] |= 1;
    };
    return spec;
}

class ConvertFaultWindowTest : public WindowFixture {
  protected:
    // Дорога.m3u lists `names` of music/ in order; the card is `folder`; the mp3 filter is off
    // and conversion on, every song looked at.
    void ListAndConvert(const Lines& names, const std::string& folder) {
        std::string playlist;
        for (const std::string& name : names) playlist += name + "\r\n";
        dialogs.AnswerOpenFile(temp.write("music/Дорога.m3u", playlist));
        Click("Button1");
        dialogs.AnswerSelectDirectory(folder);
        Click("Button5");
        Toggle("CheckBox3");
        Toggle("ConvertToMp3Box");
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Label("ToWriteLabel") != "Будет записано: оценка…"; }, 20000));
        ASSERT_TRUE(Button("Button6").isEnabled());
    }
    std::string Song(const std::string& name) { return temp.at("music/" + name); }
    void Write(const std::string& name, const SongSpec& spec) {
        ASSERT_TRUE(WriteSong(Song(name), spec));
    }
    std::string Failure(const std::string& name, const std::string& cause) {
        return "Произошла ошибка при копировании файла " + Song(name) + ": " + cause;
    }
    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
    Lines ReportLines() {
        Lines lines;
        std::string line;
        for (std::istringstream text(Report()); std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // The cache folder holds nothing of ours: staging files have no names.
    void ExpectNothingInTheCache() {
        const std::string staging = cacheFolder + "/trekvoz";
        EXPECT_TRUE(!std::filesystem::exists(staging) || TempDir::Names(staging).empty());
    }

    const std::string cacheFolder = temp.mkdir("cache");
    const ScopedEnvironment cache{{{"XDG_CACHE_HOME", cacheFolder}}};
    const std::string card = temp.mkdir("card");
};

// Songs that convert only in part, or not at all: a message for each that fails, the run goes
// on, and the report says what each damaged song lost. An AAC named .mp3 is converted.
TEST_F(ConvertFaultWindowTest, WhatCantBeConvertedWholeIsSaidSo) {
    temp.mkdir("music");
    Write("cut.flac", Flac(4));
    const std::string whole = TempDir::read(Song("cut.flac"));
    temp.write("music/cut.flac", whole.substr(0, whole.size() / 2));
    Write("spoilt.mka", SpoiltVorbis([](int i) { return i == 40; }));
    SongSpec aac;
    aac.muxer = "adts";
    aac.encoder = "aac";
    Write("aac.mp3", aac);
    temp.write("music/none.m4a", OnePixelPng());
    Write("locked.mka", SpoiltVorbis([](int) { return true; }));
    ListAndConvert({"cut.flac", "spoilt.mka", "aac.mp3", "none.m4a", "locked.mka"}, card);

    PressCopy();
    // Each failure is said as its encoder meets it, so in whichever order the encoders end.
    std::vector<ScriptedDialogs::Message> said = dialogs.TakeMessages();
    std::ranges::sort(said, {}, &ScriptedDialogs::Message::text);
    EXPECT_EQ(
        said,
        (std::vector<ScriptedDialogs::Message>{
            {Kind::Box, Failure("locked.mka",
                                "не удаётся прочитать звук: звук "
                                "защищён от копирования")},
            {Kind::Box, Failure("none.m4a", "не удаётся прочитать звук: в файле нет звука")}}));
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "Doroga.mpl", "Doroga_aac.mp3",
                                           "Doroga_cut.mp3", "Doroga_spoilt.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/Doroga.mpl"),
              "Doroga_cut.mp3\r\nDoroga_spoilt.mp3\r\nDoroga_aac.mp3\r\n");
    const Mp3Bytes fromAac = ReadMp3Bytes(TempDir::read(card + "/Doroga_aac.mp3"));
    EXPECT_EQ(fromAac.id3Major, 3);
    ASSERT_FALSE(fromAac.mpeg.empty());
    EXPECT_EQ(fromAac.mpeg.front().kbps, 192);

    const Lines lines = ReportLines();
    const auto at = std::find(lines.begin(), lines.end(), "Преобразовано повреждённых файлов: 2");
    ASSERT_NE(at, lines.end()) << Report();
    ASSERT_GE(lines.end() - at, 3);
    const std::string& cut = at[1];
    const std::string cutHead = Song("cut.flac") + ": файл обрывается на ";
    const std::size_t of = cut.find(" с из 4.0 с");
    ASSERT_TRUE(cut.starts_with(cutHead) && of != std::string::npos) << cut;
    // Read as the window wrote it, whatever the C locale (the tests run in ru_RU too).
    double cameOut = 0;
    std::from_chars(cut.data() + cutHead.size(), cut.data() + of, cameOut);
    EXPECT_NEAR(cameOut, 2, 0.3) << cut;
    const std::string& spoilt = at[2];
    const std::string spoiltHead = Song("spoilt.mka") + ": потеряно ";
    EXPECT_TRUE(spoilt.starts_with(spoiltHead) &&
                spoilt.ends_with(" мс звука, испорченных пакетов: 1"))
        << spoilt;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Не удалось скопировать файлов: 2"),
              lines.end());
    ExpectNothingInTheCache();
}

// The card fills while a song is written and another still converts: the one full-card stop,
// nothing under the song's name, nothing left in the cache folder.
TEST_F(ConvertFaultWindowTest, ACardThatFillsDuringTheConversionsIsTheOneStop) {
    const std::string cardData = temp.mkdir("card-data");
    FaultFileSystem faulty(cardData, card);
    if (!faulty.mounted()) GTEST_SKIP() << faulty.error();
    temp.mkdir("music");
    // An MP3 of about 25 KB, ready at once so that it is written first, then FLACs of about
    // 120 KB and 720 KB at 192 kbit/s: the card fills within the second, while the third is
    // converted.
    SongSpec mp3 = Flac(1);
    mp3.muxer = "mp3";
    mp3.encoder = "libmp3lame";
    Write("a.mp3", mp3);
    Write("b.flac", Flac(5));
    Write("c.flac", Flac(30));
    ListAndConvert({"a.mp3", "b.flac", "c.flac"}, card);
    Faults faults;
    faults.writeErrno = ENOSPC;
    faults.writeAfter = 80'000;
    faulty.Set(faults);

    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<ScriptedDialogs::Message>{
                                          {Kind::Box, Failure("b.flac", "нет места на карте")}}));
    EXPECT_EQ(TempDir::Names(cardData), (Lines{"Doroga.mpl", "Doroga_a.mp3"}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), "Doroga_a.mp3\r\n");
    EXPECT_TRUE(
        Report().starts_with("Прервано на файле " + Song("b.flac") + ": нет места на карте"))
        << Report();
    EXPECT_TRUE(Button("Button6").isEnabled());
    ExpectNothingInTheCache();
}

// A cache folder that is full or closed to writing takes no conversion: the one stop, with
// the folder named in its cause, and nothing on the card but the card's record.
TEST_F(ConvertFaultWindowTest, ACacheFolderFullOrReadOnlyIsTheOneStop) {
    struct Case {
        const char* name;
        bool readOnly;
        const char* cause;  // before the folder
    };
    const Case cases[] = {
        {"full", false, "не хватает места для преобразования в папке "},
        {"read-only", true, "папка "},
    };
    temp.mkdir("music");
    // At 320 kbit/s each needs some 200 KB.
    Write("a.flac", Flac(5));
    Write("b.flac", Flac(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpfsMount small(cacheFolder, "64k");
        if (!small.mounted()) GTEST_SKIP() << small.error();
        if (c.readOnly) {
            ASSERT_EQ(
                ::mount("none", cacheFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        ListAndConvert({"a.flac", "b.flac"}, card);
        auto& quality = Find<QComboBox>("Mp3QualityBox");
        quality.setCurrentIndex(quality.findText(QStringLiteral("320 кбит/с")));

        PressCopy();
        std::string cause = c.cause + cacheFolder + "/trekvoz";
        if (c.readOnly) cause += " закрыта для записи";
        // Whichever song meets it first, it is the only message.
        const auto messages = dialogs.TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string failing =
            messages[0].text == Failure("b.flac", cause) ? "b.flac" : "a.flac";
        EXPECT_EQ(messages[0], (ScriptedDialogs::Message{Kind::Box, Failure(failing, cause)}));
        EXPECT_TRUE(Report().starts_with("Прервано на файле " + Song(failing) + ": " + cause))
            << Report();
        EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "Doroga.mpl"}));
        Click("Button2");  // the list cleared, the options as at start, for the next case
        Toggle("ConvertToMp3Box");
        Toggle("CheckBox3");
    }
}

}  // namespace
}  // namespace trekvoz::testing
