#include "media/convert/SongLooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::convert {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

std::string Song(const TempDir& dir, const char* file, const char* muxer, const char* encoder,
                 double seconds = 0.5) {
    testing::SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.seconds = seconds;
    spec.tags = {{"title", file}};
    return testing::WriteSong(dir.at(file), spec) ? dir.at(file) : std::string();
}

void WaitFor(const SongLooks& looks, const std::vector<std::string>& paths) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!looks.AllSeen(paths) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(looks.AllSeen(paths));
}

TEST(SongLooksTest, EachFileIsLookedAtOnceUntilItChanges) {
    TempDir dir;
    std::atomic<int> looked{0};
    SongLooks looks([&] { ++looked; });
    const std::vector<std::string> first = {Song(dir, "a.flac", "flac", "flac"),
                                            Song(dir, "b.mp3", "mp3", "libmp3lame"),
                                            dir.at("gone.flac")};
    looks.Want(first);
    WaitFor(looks, first);
    EXPECT_EQ(looked, 3);
    const auto flac = looks.Find(first[0]);
    ASSERT_TRUE(flac && flac->ok());
    EXPECT_EQ((*flac)->codec, "flac");
    EXPECT_TRUE((**looks.Find(first[1])).isMp3);
    EXPECT_EQ(looks.Find(first[2])->error().cause, ConvertCause::SourceUnreadable);

    // The list grows, and a file is written anew: only those two are looked at.
    const std::string added = Song(dir, "c.ogg", "ogg", "libvorbis");
    const timespec later[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, first[0].c_str(), later, 0), 0);
    auto second = first;
    second.push_back(added);
    looks.Want(second);
    WaitFor(looks, second);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(looked, 5);
}

TEST(SongLooksTest, CancelStopsTheLookUps) {
    TempDir dir;
    const std::string song = Song(dir, "a.flac", "flac", "flac");
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) {
        std::string name = "s";
        name.append(std::to_string(i)).append(".flac");
        many.push_back(dir.at(name));
        ASSERT_EQ(::link(song.c_str(), many.back().c_str()), 0);
    }
    std::atomic<int> looked{0};
    SongLooks looks([&] { ++looked; });
    looks.Want(many);
    while (looked < 5) std::this_thread::sleep_for(1ms);
    looks.Cancel();
    const int atCancel = looked;
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(looked, atCancel + 1) << "the look under way at most";
    EXPECT_FALSE(looks.AllSeen(many));
}

// The time to look at a list of 1,000 songs of a few minutes, in four formats.
TEST(SongLooksTest, AThousandSongs) {
    TempDir dir;
    const std::string kinds[] = {
        Song(dir, "a.flac", "flac", "flac", 60), Song(dir, "b.mp3", "mp3", "libmp3lame", 60),
        Song(dir, "c.m4a", "ipod", "aac", 60), Song(dir, "d.ogg", "ogg", "libvorbis", 60)};
    std::vector<std::string> songs;
    for (int i = 0; i < 1000; ++i) {
        songs.push_back(
            dir.at("song" + std::to_string(i) + kinds[i % 4].substr(kinds[i % 4].size() - 4)));
        ASSERT_EQ(::link(kinds[i % 4].c_str(), songs.back().c_str()), 0);
    }
    SongLooks looks;
    const auto start = std::chrono::steady_clock::now();
    looks.Want(songs);
    WaitFor(looks, songs);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    RecordProperty("seconds", std::to_string(took.count()));
    std::printf("looked at 1,000 songs in %.2f s\n", took.count());
    for (const auto& song : songs) EXPECT_TRUE(looks.Find(song)->ok());
}

}  // namespace
}  // namespace trekvoz::convert
