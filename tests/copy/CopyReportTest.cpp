#include "copy/CopyReport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/NumberFormats.h"

namespace trekvoz {
namespace {

using platform::CopyCause;
using platform::CopyError;
using platform::CopySide;

// A binary megabyte, the unit the reports show: 3 * kMB in 1.5 s must read as 3,0 МБайт and 2,0
// МБайт/с.
constexpr std::uint64_t kMB = 1024 * 1024;
const platform::NumberFormat& kRussian = testing::kCommaNumbers;

// The number stays 0 for causes that no system call reported, such as a copy given up or read back
// wrong. With oldGone set, the expected line also tells the user that the earlier file on the card
// was deleted.
CopyError Error(CopyCause cause, CopySide side, int number = 0, bool oldGone = false) {
    CopyError error;
    error.cause = cause;
    error.side = side;
    error.error = number;
    error.oldTargetGone = oldGone;
    return error;
}

// What was planned for one file and what became of it. The two halves go to different lists,
// plan.items and outcome.items, at the same index.
struct Item {
    PlanAction action;
    ItemOutcome outcome;
};

// The rows use designated initialisers, which C++20 accepts only in the order of declaration, so a
// new field has to be placed with the rows in mind. The two fields after the report have defaults,
// and most rows leave them out.
struct Case {
    const char* name;
    std::vector<Item> items;  // sources /m/a.mp3, /m/b.mp3, … in order
    // Index of the item and its error: index 1 is /m/b.mp3. These files get a line of their own
    // below the count of files that could not be copied.
    std::vector<std::pair<std::size_t, CopyError>> failures;
    // The failure that broke the run off, also by index. Its file is counted with those not
    // copied: on the full card one Failed and one NotReached item give "Не скопировано файлов: 2",
    // with no separate count of failures.
    std::optional<EndingFailure> endingFailure;
    bool stoppedByUser = false;
    std::optional<PlaylistsNotUpdated> playlistsNotUpdated;
    std::uint64_t copiedBytes = 0;  // written too, unless said
    double seconds = 0;
    const char* report;
    // Time spent waiting for an answer to a message. It counts in the time shown but not in the
    // speed: 1900 MB in 256 s is shown as 4 мин 16 с, while the speed is 1900 / (256 - 30) = 8,4
    // МБайт/с; with the wait it would be 7,4.
    double waitedSeconds = 0;
    // Bytes that reached the card, including those of a file given up halfway. The speed comes
    // from these and the amount from copiedBytes: 5 MB copied and 8 MB written in 2 s give 5,0
    // МБайт and 4,0 МБайт/с.
    std::optional<std::uint64_t> writtenBytes = std::nullopt;
};

TEST(CopyReportTest, SaysWhatWasDoneAndWhatWasNot) {
    const CopyError unreadable = Error(CopyCause::SourceUnreadable, CopySide::Source, EIO);
    const CopyError full = Error(CopyCause::NoSpace, CopySide::Target, ENOSPC);
    const Case cases[] = {
        {.name = "everything copied",
         .items = {{PlanAction::Copy, ItemOutcome::Copied},
                   {PlanAction::Copy, ItemOutcome::Copied}},
         .failures = {},
         .endingFailure = std::nullopt,
         .stoppedByUser = false,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 3 * kMB,
         .seconds = 1.5,
         .report = "Скопировано файлов: 2 (3,0 МБайт за 1,5 с, 2,0 МБайт/с)\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
        {.name = "a second run: everything on the card already, a file listed twice counted once",
         .items = {{PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere},
                   {PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere},
                   {PlanAction::CopiedEarlier, ItemOutcome::AlreadyThere}},
         .failures = {},
         .endingFailure = std::nullopt,
         .stoppedByUser = false,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 0,
         .seconds = 0.01,
         .report = "Скопировано файлов: 0\n"
                   "Пропущено файлов: 2 — уже на карте\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
        {.name = "a file that could not be read",
         .items = {{PlanAction::Copy, ItemOutcome::Copied},
                   {PlanAction::Copy, ItemOutcome::Failed},
                   {PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere}},
         .failures = {{1, unreadable}},
         .endingFailure = std::nullopt,
         .stoppedByUser = false,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 1900 * kMB,
         .seconds = 256,
         .report = "Скопировано файлов: 1 (1\u00a0900 МБайт за 4 мин 16 с, 8,4 МБайт/с)\n"
                   "Пропущено файлов: 1 — уже на карте\n"
                   "Не удалось скопировать файлов: 1\n"
                   "/m/b.mp3: не удаётся прочитать файл: ошибка чтения с диска\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь.",
         .waitedSeconds = 30},  // the message up for half a minute: no part of the speed
        {.name = "stopped by the user",
         .items = {{PlanAction::Copy, ItemOutcome::Copied},
                   {PlanAction::Copy, ItemOutcome::NotReached},
                   {PlanAction::Copy, ItemOutcome::NotReached}},
         .failures = {},
         .endingFailure = std::nullopt,
         .stoppedByUser = true,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 5 * kMB,
         .seconds = 2,
         .report = "Остановлено\n"
                   "Скопировано файлов: 1 (5,0 МБайт за 2,0 с, 4,0 МБайт/с)\n"
                   "Не скопировано файлов: 2\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь.",
         .waitedSeconds = 0,
         .writtenBytes = 8 * kMB},  // the speed counts the 3 MB of the file given up too
        {.name = "a file given up on a card that can't rename",
         .items = {{PlanAction::Copy, ItemOutcome::Failed}},
         .failures = {{0, Error(CopyCause::GivenUp, CopySide::Target, 0, true)}},
         .endingFailure = std::nullopt,
         .stoppedByUser = true,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 0,
         .seconds = 1,
         .report = "Остановлено\n"
                   "Скопировано файлов: 0\n"
                   "Не удалось скопировать файлов: 1\n"
                   "/m/a.mp3: копирование остановлено, прежний файл на карте удалён\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
        {.name = "a full card, the playlists not brought in line",
         .items = {{PlanAction::Copy, ItemOutcome::Copied},
                   {PlanAction::Copy, ItemOutcome::Failed},
                   {PlanAction::Copy, ItemOutcome::NotReached}},
         .failures = {},
         .endingFailure = EndingFailure{1, full},
         .stoppedByUser = false,
         .playlistsNotUpdated = PlaylistsNotUpdated{{"Doroga.mpl", "Doroga.m3u8"}, full},
         .copiedBytes = kMB / 2,
         .seconds = 0.5,
         .report = "Прервано на файле /m/b.mp3: нет места на карте\n"
                   "Скопировано файлов: 1 (0,5 МБайт за 0,5 с, 1,0 МБайт/с)\n"
                   "Не скопировано файлов: 2\n"
                   "Плейлисты Doroga.mpl и Doroga.m3u8 не обновлены: нет места на карте\n"
                   "Файлы после записи не проверялись."},
        {.name = "a card pulled out: nothing said of taking it out",
         .items = {{PlanAction::Copy, ItemOutcome::Copied},
                   {PlanAction::Copy, ItemOutcome::Failed}},
         .failures = {},
         .endingFailure =
             EndingFailure{1, Error(CopyCause::MediumGone, CopySide::Target, ENOTCONN)},
         .stoppedByUser = false,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = kMB,
         .seconds = 1,
         .report = "Прервано на файле /m/b.mp3: карта извлечена или недоступна\n"
                   "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
                   "Не скопировано файлов: 1\n"
                   "Файлы после записи не проверялись."},
        {.name = "the source's disk unplugged: the card is fine",
         .items = {{PlanAction::Copy, ItemOutcome::Failed}},
         .failures = {},
         .endingFailure =
             EndingFailure{0, Error(CopyCause::MediumGone, CopySide::Source, ENOTCONN)},
         .stoppedByUser = false,
         .playlistsNotUpdated = std::nullopt,
         .copiedBytes = 0,
         .seconds = 1,
         .report = "Прервано на файле /m/a.mp3: диск с файлом отключён или недоступен\n"
                   "Скопировано файлов: 0\n"
                   "Не скопировано файлов: 1\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPlan plan;
        RunOutcome outcome;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            PlanItem item;
            item.source = std::string("/m/") + static_cast<char>('a' + i) + ".mp3";
            item.action = c.items[i].action;
            plan.items.push_back(item);
            outcome.items.push_back(c.items[i].outcome);
        }
        outcome.failures = c.failures;
        outcome.endingFailure = c.endingFailure;
        outcome.stoppedByUser = c.stoppedByUser;
        outcome.playlistsNotUpdated = c.playlistsNotUpdated;
        outcome.copiedBytes = c.copiedBytes;
        outcome.writtenBytes = c.writtenBytes.value_or(c.copiedBytes);
        outcome.seconds = c.seconds;
        outcome.waitedSeconds = c.waitedSeconds;
        EXPECT_EQ(RunReport(plan, outcome, kRussian), c.report);
    }
}

// A song converted in spite of damage gets a line of what it lost; one that failed on the card
// gets only its failure's.
TEST(CopyReportTest, NamesWhatEachDamagedSongLost) {
    CopyPlan plan;
    RunOutcome outcome;
    for (const char* source : {"/m/a.flac", "/m/b.flac", "/m/c.wma", "/m/d.flac", "/m/e.flac"}) {
        PlanItem item;
        item.source = source;
        item.convertAt = 192;
        plan.items.push_back(item);
        outcome.items.push_back(ItemOutcome::Copied);
    }
    outcome.items[3] = ItemOutcome::Failed;
    outcome.failures = {{3, Error(CopyCause::TargetReadOnly, CopySide::Target)}};
    outcome.damaged = {
        {0,
         {.lostSeconds = 0.0232,
          .refusedPackets = 1,
          .cutShort = false,
          .seconds = 3,
          .headerSeconds = 3}},
        {1,
         {.lostSeconds = 0,
          .refusedPackets = 0,
          .cutShort = true,
          .seconds = 2.3,
          .headerSeconds = 4}},
        {2,
         {.lostSeconds = 75.4,
          .refusedPackets = 1200,
          .cutShort = true,
          .seconds = 100,
          .headerSeconds = 250}},
        {3,
         {.lostSeconds = 0.5,
          .refusedPackets = 3,
          .cutShort = false,
          .seconds = 3,
          .headerSeconds = 3.5}},
    };
    outcome.copiedBytes = outcome.writtenBytes = 4 * kMB;
    outcome.seconds = 2;
    EXPECT_EQ(RunReport(plan, outcome, kRussian),
              "Скопировано файлов: 4 (4,0 МБайт за 2,0 с, 2,0 МБайт/с)\n"
              "Преобразовано повреждённых файлов: 3\n"
              "/m/a.flac: потеряно 23 мс звука, испорченных пакетов: 1\n"
              "/m/b.flac: файл обрывается на 2,3 с из 4,0 с\n"
              "/m/c.wma: файл обрывается на 1 мин 40 с из 4 мин 10 с, потеряно 1 мин 15 с звука, "
              "испорченных пакетов: 1\u00a0200\n"
              "Не удалось скопировать файлов: 1\n"
              "/m/d.flac: файл на карте только для чтения\n"
              "Файлы после записи не проверялись.\n"
              "Все файлы записаны на карту — её можно извлечь.");
}

// What the check of the files on the card adds, just before the eject line or in its place.
TEST(CopyReportTest, SaysWhatTheCheckOnTheCardFound) {
    // Neither error carries a system error number: the reads and writes succeeded, and only the
    // contents were wrong.
    const CopyError wrong = Error(CopyCause::ReadBackWrong, CopySide::Target);
    const CopyError lost = Error(CopyCause::CardLostData, CopySide::Target);
    struct CheckCase {
        const char* name;
        // In the rows, the first value says that the files were read back, the second that the
        // computer's cache may have answered instead of the card, and the third, lostDataAfter,
        // how many bytes were written before the first spoiled song.
        CardCheckOutcome check;
        std::vector<std::pair<std::size_t, CopyError>> failures;
        std::optional<EndingFailure> endingFailure;
        std::optional<CopyError> recordNotWritten;
        // Only what follows the line with the number of copied files. That line differs from row
        // to row with the failures and is checked by its beginning alone.
        const char* report;
    };
    // One wrong copy is enough to drop both the sentence that all files match and the one that the
    // card may be taken out. On the card that stores too little the ending failure adds no line of
    // its own, since the warning at the top of the report already says it.
    const CheckCase cases[] = {
        {.name = "every file read back and the same",
         .check = {true, false, std::nullopt},
         .failures = {},
         .endingFailure = std::nullopt,
         .recordNotWritten = std::nullopt,
         .report = "Проверено: все файлы прочитаны с карты и совпадают.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
        {.name = "read back where the cache may have answered",
         .check = {true, true, std::nullopt},
         .failures = {},
         .endingFailure = std::nullopt,
         .recordNotWritten = std::nullopt,
         .report = "Проверка могла прочитать файлы из памяти компьютера, а не с карты.\n"
                   "Проверено: все файлы прочитаны с карты и совпадают.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
        {.name = "a file that lies",
         .check = {true, false, std::nullopt},
         .failures = {{1, wrong}},
         .endingFailure = std::nullopt,
         .recordNotWritten = std::nullopt,
         .report = "Не удалось скопировать файлов: 1\n"
                   "/m/b.mp3: при проверке на карте оказалось не то, что записано"},
        {.name = "a card that stores less than it claims",
         .check = {true, false, 3 * kMB / 2},
         .failures = {{0, wrong}},
         .endingFailure = EndingFailure{1, lost},
         .recordNotWritten = std::nullopt,
         .report = "Не удалось скопировать файлов: 1\n"
                   "/m/a.mp3: при проверке на карте оказалось не то, что записано"},
        {.name = "the record not written",
         .check = {false, false, std::nullopt},
         .failures = {},
         .endingFailure = std::nullopt,
         .recordNotWritten = Error(CopyCause::MediumReadOnly, CopySide::Target, EROFS),
         .report = "Не удалось записать список файлов на карте: карта защищена от записи.\n"
                   "Файлы после записи не проверялись.\n"
                   "Все файлы записаны на карту — её можно извлечь."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        CopyPlan plan;
        RunOutcome outcome;
        for (const char* source : {"/m/a.mp3", "/m/b.mp3"}) {
            PlanItem item;
            item.source = source;
            plan.items.push_back(item);
            // Each row starts with both files copied, and the failures are applied afterwards.
            outcome.items.push_back(ItemOutcome::Copied);
        }
        // The outcome list has to agree with the failures, because the report counts from the one
        // and names files from the other. The ending failure is not entered here, so /m/b.mp3
        // stays copied in that row.
        for (const auto& [item, error] : c.failures) outcome.items[item] = ItemOutcome::Failed;
        outcome.check = c.check;
        outcome.failures = c.failures;
        outcome.endingFailure = c.endingFailure;
        outcome.recordNotWritten = c.recordNotWritten;
        outcome.copiedBytes = outcome.writtenBytes = kMB;
        outcome.seconds = 1;
        std::string report = RunReport(plan, outcome, kRussian);
        // The warning comes before all else in the report. It is checked and cut off here, so that
        // the rest begins with the copied files as in the other rows. The row's 3 * kMB / 2 bytes
        // must read as 1,5 МБайт.
        if (c.check.lostDataAfter) {
            const std::string head =
                "Карта хранит меньше, чем объявляет: возможно, она поддельная.\n"
                "До первой испорченной песни записано 1,5 МБайт.\n";
            // An assertion that ends the test, as erasing the length of the warning from a report
            // that lacks it would cut away other text.
            ASSERT_TRUE(report.starts_with(head)) << report;
            report.erase(0, head.size());
        }
        // Start of the second line. Without a line break find gives npos, and adding 1 wraps to 0,
        // so the whole report would be compared and the row would fail rather than read out of
        // range.
        const std::size_t copiedLine = report.find('\n') + 1;
        EXPECT_TRUE(report.starts_with("Скопировано файлов: ")) << report;
        EXPECT_EQ(report.substr(copiedLine), c.report);
    }
}

}  // namespace
}  // namespace trekvoz
