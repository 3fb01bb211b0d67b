// «Преобразовать в MP3 то, что плеер не играет» in the window: the estimate «Копировать» waits
// for, a run that puts MP3s on the card, the next run that finds them there, and the choice
// kept from one start to the next.
#include <sys/stat.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <algorithm>
#include <filesystem>

#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

constexpr const char* kConverting = "Преобразование и запись · ";

class ConvertWindowTest : public WindowFixture {
  protected:
    ConvertWindowTest() : cache({{"XDG_CACHE_HOME", temp.at("cache")}}) {}

    // An MP3 and, after it, a FLAC long enough to be still converting when the progress line
    // first shows, as the MP3 is written; both listed, the mp3 filter off, and a card chosen.
    void ListSongsAndChooseCard() {
        temp.mkdir("music");
        SongSpec mp3;
        mp3.muxer = "mp3";
        mp3.encoder = "libmp3lame";
        ASSERT_TRUE(WriteSong(mp3Source, mp3));
        SongSpec flac;
        flac.seconds = 60;
        flac.tags = {{"title", "Дождь"}};
        ASSERT_TRUE(WriteSong(flacSource, flac));
        Toggle("CheckBox3");
        dialogs.AnswerOpenFile(temp.write("music/Дорога.m3u", "one.mp3\r\nrain.flac\r\n"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(card);
        Click("Button5");
    }
    // A click handled at once, with no event loop in between: what it shows before any plan
    // or look has come back is seen.
    void TickNow(const char* name) { CheckBox(name).click(); }
    // A look may come back before the click has been handled to its end (the window's
    // thread is slow under load): «оценка…» is then gone already. While it shows, no copy.
    void ExpectNoCopyWhileEstimating() {
        if (Label("ToWriteLabel") == "Будет записано: оценка…") {
            EXPECT_FALSE(Button("Button6").isEnabled()) << "no song goes before it is looked at";
        }
    }
    QComboBox& Quality() { return Find<QComboBox>("Mp3QualityBox"); }
    void ChooseQuality(const char* text) {
        Quality().setCurrentIndex(Quality().findText(QString::fromUtf8(text)));
        WaitForPlans();
    }
    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
    // A first run that converts, then the list loaded again (the run cleared it) and looked
    // at, as the next run begins.
    void ConvertOnceAndListAgain() {
        ListSongsAndChooseCard();
        Toggle("ConvertToMp3Box");
        ASSERT_TRUE(Estimated());
        PressCopy();
        ASSERT_NE(Report().find("Скопировано файлов: 2 "), std::string::npos) << Report();
        dialogs.AnswerOpenFile(temp.at("music/Дорога.m3u"));
        Click("Button1");
        ASSERT_TRUE(Estimated());
    }
    // What tells each song on the card apart: its file, its time and its bytes.
    struct OnCard {
        ino_t inode;
        std::int64_t mtimeNs;
        std::string bytes;
        bool operator==(const OnCard&) const = default;
    };
    OnCard Song(const char* name) const {
        const std::string path = card + "/" + name;
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return {info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                TempDir::read(path)};
    }
    // Every song looked at, and the plan that counts them all shown.
    bool Estimated() {
        return QTest::qWaitFor(
            [this] {
                return !form.Planning() && Label("ToWriteLabel") != "Будет записано: оценка…";
            },
            10000);
    }

    const ScopedEnvironment cache;
    const std::string mp3Source = temp.at("music/one.mp3");
    const std::string flacSource = temp.at("music/rain.flac");
    const std::string card = temp.mkdir("card");
};

TEST_F(ConvertWindowTest, TheEstimateComesFirstThenTheRunConvertsTheFlac) {
    ListSongsAndChooseCard();
    const std::string asTheyAre = Label("ToWriteLabel");
    ASSERT_TRUE(Button("Button6").isEnabled());
    ChooseQuality("128 кбит/с");  // disabled, so untouched by the user: the box decides
    TickNow("ConvertToMp3Box");
    ExpectNoCopyWhileEstimating();
    ASSERT_TRUE(Estimated());
    // 60 s at 128 kbit/s is about 1 MB, much less than the FLAC of noise.
    EXPECT_NE(Label("ToWriteLabel"), asTheyAre);
    EXPECT_TRUE(Label("ToWriteLabel").starts_with("Будет записано: ")) << Label("ToWriteLabel");
    EXPECT_TRUE(Button("Button6").isEnabled());
    // Another quality needs no new look: the estimate follows at once.
    const std::string at128 = Label("ToWriteLabel");
    ChooseQuality("320 кбит/с");
    EXPECT_NE(Label("ToWriteLabel"), at128);
    EXPECT_NE(Label("ToWriteLabel"), "Будет записано: оценка…");
    EXPECT_TRUE(Button("Button6").isEnabled());
    ChooseQuality("128 кбит/с");
    EXPECT_EQ(Label("ToWriteLabel"), at128);

    std::vector<std::string> linesWhileWriting;
    form.SetCopyHook([&](const std::string& source) {
        if (source != mp3Source) return;
        // The FLAC's encoder is at work meanwhile: the line says so on its next tick.
        (void)QTest::qWaitFor([&] { return Label("ProgressLine").starts_with(kConverting); }, 5000);
        linesWhileWriting.push_back(Label("ProgressLine"));
        EXPECT_FALSE(Quality().isEnabled()) << "held with the other controls";
        EXPECT_TRUE(ControlsHeld());
    });
    PressCopy();
    ASSERT_EQ(linesWhileWriting.size(), 1u);
    EXPECT_TRUE(linesWhileWriting[0].starts_with(kConverting)) << linesWhileWriting[0];

    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_one.mp3",
                                        "Doroga_rain.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/Doroga_one.mp3"), TempDir::read(mp3Source));
    const Mp3Bytes converted = ReadMp3Bytes(TempDir::read(card + "/Doroga_rain.mp3"));
    EXPECT_EQ(converted.id3Major, 3);
    ASSERT_FALSE(converted.mpeg.empty());
    EXPECT_EQ(converted.mpeg.front().kbps, 128);
    EXPECT_EQ(TempDir::read(card + "/Doroga.mpl"), "Doroga_one.mp3\r\nDoroga_rain.mp3\r\n");
    EXPECT_NE(Report().find("Скопировано файлов: 2"), std::string::npos) << Report();
    // Enabled again as it was, and its change clears the report like the other options.
    EXPECT_TRUE(Quality().isEnabled());
    ChooseQuality("320 кбит/с");
    EXPECT_EQ(Report(), "");
}

// The run after one that converted writes no song again: «Будет записано» counts nothing, the
// report says both are on the card, and each file there is the same one, untouched. The
// playlist is written again, as every run writes it.
TEST_F(ConvertWindowTest, TheNextRunConvertsNothingAgain) {
    ConvertOnceAndListAgain();
    const OnCard mp3 = Song("Doroga_one.mp3");
    const OnCard converted = Song("Doroga_rain.mp3");
    EXPECT_EQ(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
    EXPECT_TRUE(Button("Button6").isEnabled());
    std::vector<std::string> written;
    form.SetCopyHook([&](const std::string& source) { written.push_back(source); });
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(written, std::vector<std::string>{});
    EXPECT_EQ(Report().rfind("Скопировано файлов: 0\nПропущено файлов: 2 — уже на карте\n", 0), 0u)
        << Report();
    EXPECT_EQ(Song("Doroga_one.mp3"), mp3);
    EXPECT_EQ(Song("Doroga_rain.mp3"), converted);
    EXPECT_EQ(TempDir::read(card + "/Doroga.mpl"), "Doroga_one.mp3\r\nDoroga_rain.mp3\r\n");
}

// Another quality converts the song again, at that quality; the MP3 copied as it is stays.
TEST_F(ConvertWindowTest, AnotherQualityConvertsAgain) {
    ConvertOnceAndListAgain();
    const OnCard mp3 = Song("Doroga_one.mp3");
    const OnCard at192 = Song("Doroga_rain.mp3");
    ChooseQuality("320 кбит/с");
    EXPECT_NE(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_NE(Report().find("Скопировано файлов: 1 "), std::string::npos) << Report();
    EXPECT_NE(Report().find("Пропущено файлов: 1 — уже на карте"), std::string::npos);
    EXPECT_EQ(Song("Doroga_one.mp3"), mp3);
    const OnCard at320 = Song("Doroga_rain.mp3");
    EXPECT_NE(at320.inode, at192.inode);
    const Mp3Bytes converted = ReadMp3Bytes(at320.bytes);
    ASSERT_FALSE(converted.mpeg.empty());
    EXPECT_EQ(converted.mpeg.front().kbps, 320);
    // Then at 320 it is there; back at 192 it is converted again.
    dialogs.AnswerOpenFile(temp.at("music/Дорога.m3u"));
    Click("Button1");
    ASSERT_TRUE(Estimated());
    EXPECT_EQ(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
    ChooseQuality("192 кбит/с");
    EXPECT_NE(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
}

// Stopped as its second song goes to the card while a long one is still being converted, a run
// leaves the songs converted so far on the card and in its record; the next press converts
// only the rest.
TEST_F(ConvertWindowTest, AStoppedRunResumesWithTheSongsNotConvertedYet) {
    temp.mkdir("music");
    for (const char* name : {"a.flac", "b.flac"})
        ASSERT_TRUE(WriteSong(temp.at(std::string("music/") + name), SongSpec()));
    SongSpec longer;
    longer.seconds = 60;
    ASSERT_TRUE(WriteSong(temp.at("music/c.flac"), longer));
    Toggle("CheckBox3");
    dialogs.AnswerOpenFile(temp.write("music/Дорога.m3u", "a.flac\r\nb.flac\r\nc.flac\r\n"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(card);
    Click("Button5");
    Toggle("ConvertToMp3Box");
    ASSERT_TRUE(Estimated());
    // A stop gives up what has not taken its name yet: it comes once the first song has.
    form.SetCopyHook([this](const std::string& source) {
        if (source != temp.at("music/b.flac")) return;
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return std::filesystem::exists(card + "/Doroga_a.mp3"); }, 10000));
        Click("StopButton");
    });
    PressCopy();
    form.SetCopyHook(nullptr);
    EXPECT_EQ(Report().rfind("Остановлено\n", 0), 0u) << Report();
    // The second song may have taken its place too before the stop came. Nothing of the long
    // one is there.
    std::vector<std::string> kept = TempDir::Names(card);
    std::erase_if(kept, [](const std::string& name) { return !name.starts_with("Doroga_"); });
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), "Doroga_a.mp3");
    EXPECT_EQ(std::ranges::count(kept, std::string("Doroga_c.mp3")), 0);
    const OnCard first = Song("Doroga_a.mp3");

    PressCopy();  // the list stays after a stop
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(Report().rfind("Скопировано файлов: " + std::to_string(3 - kept.size()) + " (", 0),
              0u)
        << Report();
    EXPECT_NE(Report().find("Пропущено файлов: " + std::to_string(kept.size()) + " — уже на карте"),
              std::string::npos)
        << Report();
    EXPECT_EQ(Song("Doroga_a.mp3"), first);
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_a.mp3",
                                        "Doroga_b.mp3", "Doroga_c.mp3"}));
}

TEST_F(ConvertWindowTest, WithTheBoxOffNothingIsConverted) {
    ListSongsAndChooseCard();
    EXPECT_NE(Label("ToWriteLabel"), "Будет записано: оценка…");
    PressCopy();
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_one.mp3",
                                        "Doroga_rain.flac"}));
    EXPECT_EQ(TempDir::read(card + "/Doroga_rain.flac"), TempDir::read(flacSource));
}

// Unticked while the songs are looked at, the box gives the sizes as they are at once.
TEST_F(ConvertWindowTest, UntickingTheBoxEndsTheWaitForTheEstimate) {
    ListSongsAndChooseCard();
    const std::string asTheyAre = Label("ToWriteLabel");
    TickNow("ConvertToMp3Box");
    ExpectNoCopyWhileEstimating();
    TickNow("ConvertToMp3Box");
    EXPECT_EQ(Label("ToWriteLabel"), asTheyAre);
    EXPECT_TRUE(Button("Button6").isEnabled());
    // Cleared while looking: nothing to wait for.
    TickNow("ConvertToMp3Box");
    Click("Button2");
    EXPECT_FALSE(Button("Button6").isEnabled());
    EXPECT_EQ(Label("ToWriteLabel"), "");
}

// A song added to a list looked at already waits for its own look; the others are not
// looked at again.
TEST_F(ConvertWindowTest, ASongAddedIsLookedAtBeforeTheCopy) {
    ListSongsAndChooseCard();
    Toggle("ConvertToMp3Box");
    ASSERT_TRUE(Estimated());
    const std::string twoSongs = Label("ToWriteLabel");
    SongSpec wav;
    wav.muxer = "wav";
    wav.encoder = "pcm_s16le";
    wav.seconds = 5;
    ASSERT_TRUE(WriteSong(temp.at("music/wind.wav"), wav));
    dialogs.AnswerOpenFile(temp.at("music/wind.wav"));
    Button("Button4").click();
    ExpectNoCopyWhileEstimating();
    ASSERT_TRUE(Estimated());
    EXPECT_NE(Label("ToWriteLabel"), twoSongs);
    EXPECT_TRUE(Button("Button6").isEnabled());
}

// A song changed after its look would go as it is: «Копировать» looks at it again instead.
TEST_F(ConvertWindowTest, ASongChangedSinceItsLookIsLookedAtAgain) {
    ListSongsAndChooseCard();
    Toggle("ConvertToMp3Box");
    ASSERT_TRUE(Estimated());
    SongSpec shorter;
    shorter.seconds = 2;
    ASSERT_TRUE(WriteSong(flacSource, shorter));
    Button("Button6").click();
    EXPECT_FALSE(form.CopyRunning());
    EXPECT_EQ(TempDir::Names(card), std::vector<std::string>{});
    ExpectNoCopyWhileEstimating();
    ASSERT_TRUE(Estimated());
    PressCopy();
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_one.mp3",
                                        "Doroga_rain.mp3"}));
}

TEST_F(ConvertWindowTest, TheChoiceIsKeptFromOneStartToTheNext) {
    Toggle("ConvertToMp3Box");
    ChooseQuality("256 кбит/с");
    TForm1 restarted(dialogs, playerDialog, folders, numbers);
    auto* box = restarted.findChild<QCheckBox*>(QStringLiteral("ConvertToMp3Box"));
    auto* quality = restarted.findChild<QComboBox*>(QStringLiteral("Mp3QualityBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(quality, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(quality->currentText().toStdString(), "256 кбит/с");
    EXPECT_TRUE(quality->isEnabled());
    // Unticked, it starts unticked, its quality kept for the next time.
    Toggle("ConvertToMp3Box");
    TForm1 again(dialogs, playerDialog, folders, numbers);
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("ConvertToMp3Box"))->isChecked());
    EXPECT_EQ(
        again.findChild<QComboBox*>(QStringLiteral("Mp3QualityBox"))->currentText().toStdString(),
        "256 кбит/с");
}

}  // namespace
}  // namespace trekvoz::testing
