// A converting run watched in the window: the bar that ends full, and «Остановить» that ends
// every encoder at once.
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "media/convert/EncoderPool.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kConverting = "Преобразование и запись · ";

// The program's encoder threads now running, by the name each gives itself.
int EncoderThreads() {
    int count = 0;
    std::error_code none;
    for (const auto& task : fs::directory_iterator("/proc/self/task", none)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "trekvoz-encoder") ++count;
    }
    return count;
}

class ConvertProgressWindowTest : public WindowFixture {
  protected:
    ConvertProgressWindowTest() : cache({{"XDG_CACHE_HOME", temp.at("cache")}}) {
        temp.mkdir("music");
    }

    // Lists `names` (in music/), the mp3 filter off, conversion on, the card chosen, and waits
    // for the estimate.
    void ListAndChoose(const std::vector<std::string>& names) {
        std::string playlist;
        for (const std::string& name : names) playlist += name + "\r\n";
        Toggle("CheckBox3");
        dialogs.AnswerOpenFile(temp.write("music/Дорога.m3u", playlist));
        Click("Button1");
        dialogs.AnswerSelectDirectory(card);
        Click("Button5");
        Toggle("ConvertToMp3Box");
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Label("ToWriteLabel") != "Будет записано: оценка…"; }, 20000));
        ASSERT_TRUE(Button("Button6").isEnabled());
    }
    int Bar() { return Find<QProgressBar>("ProgressBar").value(); }
    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
    bool ControlsBack() {
        return !form.CopyRunning() && !ControlsHeld() && Button("Button6").isEnabled() &&
               !Button("StopButton").isEnabled();
    }

    const ScopedEnvironment cache;
    const std::string card = temp.mkdir("card");
};

// Checked on the card as it goes (as at start), a run of songs converted to sizes the
// estimate only came near ends with the bar at its end and the figures in agreement.
TEST_F(ConvertProgressWindowTest, AConvertingRunEndsWithTheBarFull) {
    SongSpec flac;
    flac.seconds = 2;
    ASSERT_TRUE(WriteSong(temp.at("music/one.flac"), flac));
    SongSpec wav;
    wav.muxer = "wav";
    wav.encoder = "pcm_s16le";
    wav.seconds = 1.3;
    ASSERT_TRUE(WriteSong(temp.at("music/two.wav"), wav));
    ListAndChoose({"one.flac", "two.wav"});
    ASSERT_TRUE(CheckBox("CheckOnCardBox").isChecked());
    std::vector<std::string> shown;
    form.SetCopyHook([&](const std::string&) { shown.push_back(Label("Label6")); });
    PressCopy();
    // Each named as the card writer takes it, in the order their encoders end.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Копируется файл: " + temp.at("music/one.flac"),
                                               "Копируется файл: " + temp.at("music/two.wav")}));
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(Bar(), 1000);
    const std::uint64_t written =
        fs::file_size(card + "/Doroga_one.mp3") + fs::file_size(card + "/Doroga_two.mp3");
    const long long tenths = std::llround(static_cast<double>(written) / (1024 * 1024) * 10);
    const std::string megabytes =
        Figure(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
    EXPECT_EQ(Label("ProgressLine"), "Файл 2 из 2 · " + megabytes + " из " + megabytes + " МБайт")
        << written;
}

// «Остановить» while eight long songs are converted: every encoder has ended and the
// controls are back within half a second; the card holds no song that isn't whole, and the
// cache nothing.
TEST_F(ConvertProgressWindowTest, TheStopEndsEveryEncoderWithinHalfASecond) {
    constexpr int kSongs = 8;
    SongSpec vorbis;
    vorbis.muxer = "ogg";
    vorbis.encoder = "libvorbis";
    vorbis.seconds = 180;
    ASSERT_TRUE(WriteSong(temp.at("music/song0.ogg"), vorbis));
    std::vector<std::string> names{"song0.ogg"};
    for (int i = 1; i < kSongs; ++i) {
        names.push_back("song" + std::to_string(i) + ".ogg");
        fs::copy_file(temp.at("music/song0.ogg"), temp.at("music/" + names.back()));
    }
    ListAndChoose(names);

    Click("Button6");
    const int encoders = std::min<int>(kSongs, static_cast<int>(convert::UsableCores()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return EncoderThreads() == encoders; }, 10000));
    // Each well into its song.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Label("ProgressLine").starts_with(kConverting); }, 5000));
    QTest::qWait(300);
    ASSERT_EQ(EncoderThreads(), encoders) << "the songs are too short to be stopped";

    const auto pressed = Clock::now();
    Click("StopButton");
    std::optional<double> threadsGone, controlsBack;
    const auto since = [&] {
        return std::chrono::duration<double>(Clock::now() - pressed).count();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!threadsGone && EncoderThreads() == 0) threadsGone = since();
            if (!controlsBack && ControlsBack()) controlsBack = since();
            return threadsGone && controlsBack;
        },
        10000));
    std::cout << "stop: " << encoders << " encoders on " << convert::UsableCores()
              << " cores ended in " << *threadsGone << " s, the controls back in " << *controlsBack
              << " s\n";
    EXPECT_LT(*threadsGone, 0.5);
    EXPECT_LT(*controlsBack, 0.5);

    EXPECT_EQ(Report().rfind("Остановлено\n", 0), 0u) << Report();
    for (const std::string& name : TempDir::Names(card)) {
        if (!name.ends_with(".mp3")) continue;
        const Mp3Bytes song = ReadMp3Bytes(TempDir::read(card + "/" + name));
        EXPECT_TRUE(song.infoInFirstFrame && song.framesReachTheEnd) << name << " is not whole";
    }
    EXPECT_FALSE(fs::exists(card + "/.trekvoz-work"));
    EXPECT_EQ(TempDir::Names(temp.at("cache/trekvoz")), std::vector<std::string>{});
}

}  // namespace
}  // namespace trekvoz::testing
