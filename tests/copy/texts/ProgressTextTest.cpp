#include "copy/texts/ProgressText.h"

#include <gtest/gtest.h>

#include "tests/support/NumberFormats.h"

namespace trekvoz {
namespace {

constexpr std::uint64_t kMB = 1024 * 1024;
const platform::NumberFormat& kRussian = testing::kCommaNumbers;
const platform::NumberFormat& kEnglish = testing::kPointNumbers;

TEST(ProgressTextTest, TheLineAtKnownByteCounts) {
    struct Case {
        const char* name;
        RunProgress progress;
        platform::NumberFormat format;
        const char* line;
    };
    const Case cases[] = {
        {.name = "README's example",
         .progress = {3, 40, 120 * kMB, 1900 * kMB, 8.4 * kMB, 212.0},
         .format = {",", " "},
         .line = "Файл 3 из 40 · 120 из 1 900 МБайт · 8,4 МБайт/с · осталось 4 мин"},
        {.name = "the user's separators",
         .progress = {1234, 10000, 12345 * kMB, 123456 * kMB, 250.4 * kMB, 445.0},
         .format = kRussian,
         .line =
             "Файл 1\u00a0234 из 10\u00a0000 · 12\u00a0345 из 123\u00a0456 МБайт · 250 МБайт/с · "
             "осталось 8 мин"},
        {.name = "a small total keeps a decimal",
         .progress = {1, 2, 3 * kMB / 2, 7 * kMB / 2, 1.5 * kMB, 1.4},
         .format = kEnglish,
         .line = "Файл 1 из 2 · 1.5 из 3.5 МБайт · 1.5 МБайт/с · осталось 2 с"},
        {.name = "before the pace is known",
         .progress = {1, 5, 0, 85 * kMB, std::nullopt, std::nullopt},
         .format = kRussian,
         .line = "Файл 1 из 5 · 0 из 85 МБайт"},
        {.name = "before the first file",
         .progress = {0, 5, 0, 85 * kMB, std::nullopt, std::nullopt},
         .format = kRussian,
         .line = "Файл 1 из 5 · 0 из 85 МБайт"},
        {.name = "all written: a speed, no time left",
         .progress = {5, 5, 85 * kMB, 85 * kMB, 6 * kMB, std::nullopt},
         .format = kRussian,
         .line = "Файл 5 из 5 · 85 из 85 МБайт · 6,0 МБайт/с"},
        {.name = "a source that grew counts no further than the total",
         .progress = {2, 2, 12 * kMB, 10 * kMB, 2 * kMB, std::nullopt},
         .format = kRussian,
         .line = "Файл 2 из 2 · 10 из 10 МБайт · 2,0 МБайт/с"},
        {.name = "while a conversion is unfinished",
         .progress = {.file = 2,
                      .files = 5,
                      .bytes = 3 * kMB,
                      .totalBytes = 85 * kMB,
                      .bytesPerSecond = std::nullopt,
                      .secondsLeft = std::nullopt,
                      .checking = false,
                      .readBackBytes = 0,
                      .converting = true},
         .format = kRussian,
         .line = "Преобразование и запись · Файл 2 из 5 · 3 из 85 МБайт"},
        {.name = "nothing to copy",
         .progress = {0, 0, 0, 0, std::nullopt, std::nullopt},
         .format = kRussian,
         .line = "Файл 0 из 0 · 0,0 из 0,0 МБайт"},
        {.name = "hours left",
         .progress = {1, 1, 0, 30000 * kMB, 5 * kMB, 6000.0},
         .format = kRussian,
         .line = "Файл 1 из 1 · 0 из 30\u00a0000 МБайт · 5,0 МБайт/с · осталось 1 ч 40 мин"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressLine(c.progress, c.format), c.line);
    }
}

// Both separators as they are, whatever bytes they take.
TEST(ProgressTextTest, TheLineInTheUsersFormat) {
    struct Case {
        const char* name;
        platform::NumberFormat format;
        const char* line;
    };
    const Case cases[] = {
        {.name = "point",
         .format = testing::kPointNumbers,
         .line =
             "Файл 1,234 из 10,000 · 12,345 из 123,456 МБайт · 8.4 МБайт/с · осталось 3 ч 41 мин"},
        {.name = "comma, no-break space groups",
         .format = testing::kCommaNumbers,
         .line =
             "Файл 1\u00a0234 из 10\u00a0000 · 12\u00a0345 из 123\u00a0456 МБайт · 8,4 МБайт/с · "
             "осталось 3 ч 41 мин"},
        {.name = "U+066B and U+066C",
         .format = testing::kArabicNumbers,
         .line = "Файл 1\u066c234 из 10\u066c000 · 12\u066c345 из 123\u066c456 МБайт · 8\u066b4 "
                 "МБайт/с · "
                 "осталось 3 ч 41 мин"},
    };
    const RunProgress progress{1234, 10000, 12345 * kMB, 123456 * kMB, 8.4 * kMB, 13227.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressLine(progress, c.format), c.line);
    }
}

TEST(ProgressTextTest, TimesRoundedAsTheyAreSaid) {
    struct Case {
        double seconds;
        const char* left;
        const char* taken;
    };
    const Case cases[] = {
        {.seconds = 0.2, .left = "1 с", .taken = "0,2 с"},
        {.seconds = 2.46, .left = "3 с", .taken = "2,5 с"},
        {.seconds = 9.96, .left = "10 с", .taken = "10 с"},
        {.seconds = 44.5, .left = "45 с", .taken = "45 с"},
        {.seconds = 59.2, .left = "1 мин", .taken = "59 с"},
        {.seconds = 61, .left = "2 мин", .taken = "1 мин 1 с"},
        {.seconds = 226, .left = "4 мин", .taken = "3 мин 46 с"},
        {.seconds = 3599, .left = "1 ч", .taken = "59 мин 59 с"},
        {.seconds = 3600, .left = "1 ч", .taken = "1 ч"},
        {.seconds = 3601, .left = "1 ч 1 мин", .taken = "1 ч"},
        {.seconds = 6000, .left = "1 ч 40 мин", .taken = "1 ч 40 мин"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeLeftText(c.seconds), c.left);
        EXPECT_EQ(TimeTakenText(c.seconds, kRussian), c.taken);
    }
}

TEST(ProgressTextTest, NumbersGroupedByThree) {
    EXPECT_EQ(GroupedNumber(0, kRussian), "0");
    EXPECT_EQ(GroupedNumber(999, kRussian), "999");
    EXPECT_EQ(GroupedNumber(1000, kEnglish), "1,000");
    EXPECT_EQ(GroupedNumber(1234567, kRussian), "1\u00a0234\u00a0567");
    EXPECT_EQ(GroupedNumber(18446744073709551615ULL, kEnglish), "18,446,744,073,709,551,615");
}

}  // namespace
}  // namespace trekvoz
