// Songs that can't be converted, or only in part, and conversions cut short.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <stop_token>

#include "media/convert/ConvertToMp3.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace trekvoz::convert {
namespace {

using testing::SongOf;
using testing::SongSpec;
using testing::TempDir;

// Vorbis refuses a packet whose first bit is set: a packet that can't be decoded, made on purpose.
SongSpec VorbisSpoilt(std::function<bool(int)> spoilt) {
    SongSpec spec = SongOf("matroska", "libvorbis", 4);
    spec.spoil = [spoilt = std::move(spoilt)](AVPacket& packet, int index) {
        if (packet.size > 0 && spoilt(index)) packet.data[0] |= 1;
    };
    return spec;
}

std::string ReadAll(const platform::UniqueFd& file) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got;
         (got = ::pread(file.get(), buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

TEST(ConvertFaultsTest, DamageCountsTheAudioLostInRefusedPackets) {
    struct Case {
        const char* name;
        std::function<bool(int)> spoilt;
        std::optional<ConvertCause> fails;
    };
    const Case cases[] = {
        {"every packet: as good as protected", [](int) { return true; }, ConvertCause::Protected},
        {"the first ten only", [](int i) { return i < 10; }, ConvertCause::Protected},
        {"one in five after the start", [](int i) { return i > 10 && i % 5 == 0; },
         ConvertCause::Damaged},
        {"one packet", [](int i) { return i == 40; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at("a.mka"), VorbisSpoilt(c.spoilt)));
        const auto song = ConvertToMp3(dir.at("a.mka"), {192, dir.at("cache")});
        if (c.fails) {
            ASSERT_FALSE(song.ok());
            EXPECT_EQ(song.error().cause, *c.fails);
            EXPECT_FALSE(song.error().log.empty()) << "FFmpeg's own words kept for the cause";
            EXPECT_EQ(CauseText(song.error()).rfind("не удаётся прочитать звук: ", 0), 0u);
            EXPECT_EQ(TempDir::Names(dir.at("cache")), std::vector<std::string>{});
        } else {
            ASSERT_TRUE(song.ok()) << CauseText(song.error());
            EXPECT_EQ(song->refusedPackets, 1);
            EXPECT_GT(song->lostSeconds, 0);
            EXPECT_LT(song->lostSeconds, 0.1);
        }
    }
    EXPECT_EQ(CauseText({ConvertCause::Protected}),
              "не удаётся прочитать звук: звук защищён от копирования");
    EXPECT_EQ(CauseText({ConvertCause::Damaged}), "не удаётся прочитать звук: файл повреждён");
}

// FFmpeg says a lot about a damaged file; none of it reaches standard error.
TEST(ConvertFaultsTest, NothingOnStandardError) {
    TempDir dir;
    ASSERT_TRUE(
        testing::WriteSong(dir.at("a.mka"), VorbisSpoilt([](int i) { return i % 3 == 0; })));
    const std::string errors = dir.at("stderr");
    const int saved = ::dup(2);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    const auto song = ConvertToMp3(dir.at("a.mka"), {192, dir.at("cache")});
    ::dup2(saved, 2);
    ::close(file);
    ::close(saved);
    ASSERT_FALSE(song.ok());
    EXPECT_FALSE(song.error().log.empty());
    EXPECT_EQ(TempDir::read(errors), "");
}

// Bytes the reader can't make sense of yield no packet to refuse: the headers' length tells
// what they held.
TEST(ConvertFaultsTest, AudioTheReaderSkipsIsLostToo) {
    struct Case {
        const char* name;
        int zeroedPercent;
        bool fails;
    };
    const Case cases[] = {{"2 % zeroed", 2, false}, {"8 % zeroed", 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at("a.flac"), SongOf("flac", "flac", 10)));
        std::string bytes = TempDir::read(dir.at("a.flac"));
        const auto zeroed = static_cast<std::ptrdiff_t>(bytes.size() * c.zeroedPercent / 100);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 4 / 10), zeroed,
                    '\0');
        dir.write("a.flac", bytes);
        const auto song = ConvertToMp3(dir.at("a.flac"), {192, dir.at("cache")});
        if (c.fails) {
            ASSERT_FALSE(song.ok());
            EXPECT_EQ(song.error().cause, ConvertCause::Damaged);
            continue;
        }
        ASSERT_TRUE(song.ok()) << CauseText(song.error());
        EXPECT_FALSE(song->cutShort);
        EXPECT_GE(song->refusedPackets, 1);
        EXPECT_NEAR(song->lostSeconds, 0.2, 0.1) << "more than the one packet refused";
        EXPECT_NEAR(song->seconds() + song->lostSeconds, 10, 0.01);
    }
}

// A cut file is converted up to where it ends; the frame cut in two there is no damage.
TEST(ConvertFaultsTest, ATruncatedSongIsConvertedUpToWhereItEnds) {
    struct Case {
        const char* name;
        SongSpec spec;
        const char* file;
        double kept;    // of the file's bytes
        bool cutShort;  // said to end early: more than a frame is gone
    };
    const Case cases[] = {
        {"FLAC of 4 s, half", SongOf("flac", "flac", 4), "a.flac", 0.5, true},
        {"FLAC of 1 s, half", SongOf("flac", "flac", 1), "a.flac", 0.5, true},
        {"FLAC of 1 s, cut in its last frame", SongOf("flac", "flac", 1), "a.flac", 0.99, false},
        {"Vorbis in Matroska, half", SongOf("matroska", "libvorbis", 4), "a.mka", 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at(c.file), c.spec));
        const std::string whole = TempDir::read(dir.at(c.file));
        dir.write(
            c.file,
            whole.substr(0, static_cast<std::size_t>(static_cast<double>(whole.size()) * c.kept)));
        const auto song = ConvertToMp3(dir.at(c.file), {192, dir.at("cache")});
        ASSERT_TRUE(song.ok()) << CauseText(song.error());
        EXPECT_EQ(song->cutShort, c.cutShort);
        EXPECT_NEAR(song->headerSeconds, c.spec.seconds, 0.01);
        const double kept = c.spec.seconds * c.kept;
        EXPECT_NEAR(song->seconds(), kept, 0.2 * kept) << "how long it came out";
        EXPECT_EQ(song->refusedPackets, 0);
        EXPECT_EQ(song->lostSeconds, 0);
    }
    // Whole, it is no cut one.
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("a.flac"), SongOf("flac", "flac", 1)));
    const auto whole = ConvertToMp3(dir.at("a.flac"), {192, dir.at("cache")});
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole->cutShort);
}

// An Ogg file cut inside its first page of sound ends before FFmpeg has read its headers: a
// damaged file, not one of a format unknown.
TEST(ConvertFaultsTest, ASongCutBeforeItsFirstSoundIsDamaged) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("a.ogg"), SongOf("ogg", "libvorbis", 1)));
    const std::string whole = TempDir::read(dir.at("a.ogg"));
    // The identification header's page, the comment and setup headers' page, then sound.
    const std::size_t sound = whole.find("OggS", whole.find("OggS", 4) + 4);
    ASSERT_NE(sound, std::string::npos);
    dir.write("a.ogg", whole.substr(0, sound + 100));
    const auto song = ConvertToMp3(dir.at("a.ogg"), {192, dir.at("cache")});
    ASSERT_FALSE(song.ok());
    EXPECT_EQ(CauseText(song.error()), "не удаётся прочитать звук: файл повреждён");
}

TEST(ConvertFaultsTest, ACoverOfTenMegabytesAndTagsOfAMegabyteAreLeftBehind) {
    TempDir dir;
    SongSpec spec = SongOf("ipod", "aac", 1);
    spec.coverBytes = 10 << 20;
    std::string title;
    for (int i = 0; i < (1 << 19); ++i) title += "ж";
    spec.tags = {{"title", title}, {"artist", "a"}};
    ASSERT_TRUE(testing::WriteSong(dir.at("a.m4a"), spec));
    ASSERT_GT(TempDir::read(dir.at("a.m4a")).size(), 10u << 20) << "the cover is in the source";
    const auto song = ConvertToMp3(dir.at("a.m4a"), {128, dir.at("cache")});
    ASSERT_TRUE(song.ok()) << CauseText(song.error());
    const auto mp3 = testing::ReadMp3Bytes(ReadAll(song->file));
    EXPECT_EQ(mp3.frames.count("APIC"), 0u);
    EXPECT_LT(song->bytes, 40'000);
    // Encoding byte, byte-order mark, 1,024 UTF-16 code units, perhaps a terminator.
    const std::size_t units = (mp3.frames.at("TIT2").size() - 3) / 2;
    EXPECT_TRUE(units == 1024 || units == 1025) << units;
}

TEST(ConvertFaultsTest, TheStopEndsTheConversionAndLeavesNothing) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("a.flac"), SongOf("flac", "flac", 5)));
    std::stop_source stop;
    double stoppedAt = 0;
    const auto song = ConvertToMp3(dir.at("a.flac"), {192, dir.at("cache")}, stop.get_token(),
                                   [&](const ConvertProgress& progress) {
                                       if (progress.sourceSeconds >= 1 && stoppedAt == 0) {
                                           stoppedAt = progress.sourceSeconds;
                                           stop.request_stop();
                                       }
                                   });
    ASSERT_FALSE(song.ok());
    EXPECT_EQ(song.error().cause, ConvertCause::Stopped);
    EXPECT_LT(stoppedAt, 1.2);
    EXPECT_EQ(TempDir::Names(dir.at("cache")), std::vector<std::string>{});
}

TEST(ConvertFaultsTest, ACacheFolderFullOrReadOnlyIsTheStagingsFailure) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("a.flac"), SongOf("flac", "flac", 5)));
    const std::string cache = dir.mkdir("cache");
    testing::TmpfsMount small(cache, "64k");
    if (!small.mounted()) GTEST_SKIP() << small.error();

    const auto full = ConvertToMp3(dir.at("a.flac"), {320, cache});
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().cause, ConvertCause::StagingFailed);
    EXPECT_EQ(full.error().error, ENOSPC);
    EXPECT_EQ(CauseText(full.error()), "не хватает места для преобразования в папке " + cache);

    ASSERT_EQ(::mount("none", cache.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const auto readOnly = ConvertToMp3(dir.at("a.flac"), {320, cache});
    ASSERT_FALSE(readOnly.ok());
    EXPECT_EQ(readOnly.error().error, EROFS);
    EXPECT_EQ(CauseText(readOnly.error()), "папка " + cache + " закрыта для записи");
}

}  // namespace
}  // namespace trekvoz::convert
