#include "platform/system/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz::platform {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

TEST(SplitLinesTest, BreaksAtLineFeedsWithOrWithoutCarriageReturn) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"empty text has no line", "", {}},
        {"last line without a break", "a\nb", {"a", "b"}},
        {"break at the very end adds none", "a\nb\n", {"a", "b"}},
        {"lone break is one empty line", "\n", {""}},
        {"empty lines count", "a\n\n\r\nb", {"a", "", "", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR is a character", "a\rb\rc\r", {"a\rb\rc\r"}},
        {"only the CR before LF goes", "a\r\r\n", {"a\r"}},
        {"NUL is a character", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST(DecodeTextTest, TakesUtf8AsItIsAndAnythingElseAsWindows1251) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8", "Песня ♫\n", "Песня ♫\n"},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBFПесня", "Песня"},
        {"Windows-1251", "\xCF\xE5\xF1\xED\xFF \xB8\xC0", "Песня ёА"},
        {"decided for the whole text", "Ж\n\xFF", "\xD0\xA0\xE2\x80\x93\n\xD1\x8F"},  // "Р–\nя"
        {"undefined byte 98", "a\x98z", "a\xEF\xBF\xBDz"},
        {"cut-off UTF-8 sequence", "ab\xD0", "ab\xD0\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.bytes), c.text);
    }
}

TEST(ReadFileBytesTest, ReadsARegularFileWholeUnderAnyLetterCase) {
    TempDir dir;
    const std::string bytes = std::string("#EXTM3U\r\n\0\xFF", 11) + std::string(200000, 'x');
    dir.write("Лист.m3u", bytes);
    EXPECT_EQ(ReadFileBytes(dir.at("ЛИСТ.M3U")), bytes);
    EXPECT_EQ(ReadFileBytes(dir.write("empty.m3u", "")), "");
}

TEST(ReadFileBytesTest, GivesNothingForWhatIsNoReadableFile) {
    TempDir dir;
    const std::string fifo = dir.at("pipe.m3u");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(ReadFileBytes(fifo), std::nullopt);  // and does not wait for a writer
    EXPECT_EQ(ReadFileBytes(dir.mkdir("folder.m3u")), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.at("missing.m3u")), std::nullopt);
}

TEST(ReadFileBytesTest, GivesNothingWithoutReadPermission) {
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string locked = dir.write("locked.m3u", "#EXTM3U\n");
    const std::string open = dir.write("open.m3u", "#EXTM3U\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(open, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // 0: as expected; 2: the locked file was read; 3: the open one was not.
    const std::optional<int> result = testing::RunUnprivileged([&] {
        if (ReadFileBytes(locked)) return 2;
        if (ReadFileBytes(open) != "#EXTM3U\n") return 3;
        return 0;
    });
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    EXPECT_EQ(*result, 0);
}

TEST(ReadTextLinesTest, ReadsAWindows1251PlaylistIntoLines) {
    TempDir dir;
    const std::string path = dir.write("list.m3u", "#EXTM3U\r\n\xCF\xE5\xF1\xED\xFF.mp3\r\n");
    EXPECT_EQ(ReadTextLines(path), (Lines{"#EXTM3U", "Песня.mp3"}));
    EXPECT_EQ(ReadTextLines(dir.at("missing.m3u")), std::nullopt);
}

}  // namespace
}  // namespace trekvoz::platform
