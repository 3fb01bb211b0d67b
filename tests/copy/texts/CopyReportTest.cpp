#include "copy/texts/CopyReport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "tests/support/NumberFormats.h"

namespace trekvoz {
namespace {

using platform::CopyCause;
using platform::CopyError;
using platform::CopySide;

constexpr std::uint64_t kMB = 1024 * 1024;
const platform::NumberFormat& kRussian = testing::kCommaNumbers;

CopyError Error(CopyCause cause, CopySide side, int number = 0, bool oldGone = false) {
    CopyError error;
    error.cause = cause;
    error.side = side;
    error.error = number;
    error.oldTargetGone = oldGone;
    return error;
}

// One item of a plan, and how the run left it.
struct Item {
    PlanAction action = PlanAction::Copy;
    ItemOutcome outcome = ItemOutcome::Copied;
    bool converted = false;
};
const Item kCopied{};
const Item kConverted{PlanAction::Copy, ItemOutcome::Copied, true};
const Item kFailed{PlanAction::Copy, ItemOutcome::Failed};
const Item kNotReached{PlanAction::Copy, ItemOutcome::NotReached};
const Item kThere{PlanAction::AlreadyOnCard, ItemOutcome::AlreadyThere};
const Item kListedAgain{PlanAction::CopiedEarlier, ItemOutcome::AlreadyThere};

// A plan of `items` with the sources /m/a.mp3, /m/b.mp3, … in order, and a run that left them
// so: 1 MB copied in 1 s unless a row says otherwise.
struct FinishedRun {
    explicit FinishedRun(const std::vector<Item>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            PlanItem item;
            item.source = std::string("/m/") + static_cast<char>('a' + i) + ".mp3";
            item.action = items[i].action;
            if (items[i].converted) item.convertAt = 192;
            plan.items.push_back(item);
            outcome.items.push_back(items[i].outcome);
        }
        outcome.copiedBytes = outcome.writtenBytes = kMB;
        outcome.seconds = 1;
    }
    void Fail(std::size_t item, const CopyError& error) {
        outcome.items[item] = ItemOutcome::Failed;
        outcome.failures.emplace_back(item, error);
    }

    CopyPlan plan;
    RunOutcome outcome;
};

struct Case {
    const char* name;
    std::vector<Item> items;
    std::function<void(FinishedRun&)> outcome;  // what the run did beyond its items
    const char* report;
    bool cardMayGo;
};

// Every line a report can have, by how the run went; the card's line last, when it may go.
TEST(CopyReportTest, EachOutcomeGetsItsLines) {
    const CopyError full = Error(CopyCause::NoSpace, CopySide::Target, ENOSPC);
    const CopyError wrong = Error(CopyCause::ReadBackWrong, CopySide::Target);
    const auto nothingMore = [](FinishedRun&) {};
    const auto checked = [](FinishedRun& run) { run.outcome.readBack.on = true; };
    const Case cases[] = {
        {"everything copied, not checked",
         {kCopied, kCopied},
         [](FinishedRun& run) {
             run.outcome.copiedBytes = run.outcome.writtenBytes = 3 * kMB;
             run.outcome.seconds = 1.5;
         },
         "Скопировано файлов: 2 (3,0 МБайт за 1,5 с, 2,0 МБайт/с)\n"
         "Файлы после записи не проверялись.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"everything copied and read back",
         {kCopied, kCopied},
         checked,
         "Скопировано файлов: 2 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Проверено: все файлы прочитаны с карты и совпадают.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"read back where the card's driver may have answered from memory: one line says both",
         {kCopied},
         [](FinishedRun& run) {
             run.outcome.readBack = {true, true, std::nullopt};
         },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Проверено: файлы прочитаны и совпадают, но драйвер карты мог отдать их из памяти "
         "компьютера.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"a second run writes nothing and reads nothing back; a file listed twice counts once",
         {kThere, kThere, kListedAgain},
         [](FinishedRun& run) {
             run.outcome.readBack = {true, true, std::nullopt};
             run.outcome.copiedBytes = run.outcome.writtenBytes = 0;
         },
         "Скопировано файлов: 0\n"
         "Пропущено файлов: 2 — уже на карте\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"a run under half a second tells neither time nor speed",
         {kCopied},
         [](FinishedRun& run) { run.outcome.seconds = 0.04; },
         "Скопировано файлов: 1 (1,0 МБайт)\n"
         "Файлы после записи не проверялись.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"converted songs are counted among those copied",
         {kConverted, kCopied, kConverted, kConverted, kCopied},
         checked,
         "Скопировано файлов: 5 (1,0 МБайт за 1,0 с, 1,0 МБайт/с), из них преобразовано в MP3: 3\n"
         "Проверено: все файлы прочитаны с карты и совпадают.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"files not found on the disk are counted and named",
         {kCopied},
         [](FinishedRun& run) {
             run.plan.missing = {"C:\\Music\\Пропавшая.mp3", "b.mp3"};
         },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не найдено на диске: 2\n"
         "C:\\Music\\Пропавшая.mp3\n"
         "b.mp3\n"
         "Файлы после записи не проверялись.\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"a file that could not be read; the user reading its message is no part of the speed",
         {kCopied, kFailed, kThere},
         [](FinishedRun& run) {
             run.Fail(1, Error(CopyCause::SourceUnreadable, CopySide::Source, EIO));
             run.outcome.copiedBytes = run.outcome.writtenBytes = 1900 * kMB;
             run.outcome.seconds = 256;
             run.outcome.waitedSeconds = 30;
         },
         "Скопировано файлов: 1 (1\u00a0900 МБайт за 4 мин 16 с, 8,4 МБайт/с)\n"
         "Пропущено файлов: 1 — уже на карте\n"
         "Не удалось скопировать файлов: 1\n"
         "/m/b.mp3: не удаётся прочитать файл: ошибка чтения с диска\n"
         "Файлы после записи не проверялись.\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"stopped by the user: the speed counts the file given up too",
         {kCopied, kNotReached, kNotReached},
         [](FinishedRun& run) {
             run.outcome.stoppedByUser = true;
             run.outcome.copiedBytes = 5 * kMB;
             run.outcome.writtenBytes = 8 * kMB;
             run.outcome.seconds = 2;
             run.outcome.readBack.on = true;
         },
         "Остановлено\n"
         "Скопировано файлов: 1 (5,0 МБайт за 2,0 с, 4,0 МБайт/с)\n"
         "Не скопировано файлов: 2\n"
         "Проверено: все файлы прочитаны с карты и совпадают.\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"stopped at once: nothing written, nothing read back",
         {kNotReached, kNotReached},
         [](FinishedRun& run) {
             run.outcome.stoppedByUser = true;
             run.outcome.readBack.on = true;
             run.outcome.copiedBytes = run.outcome.writtenBytes = 0;
         },
         "Остановлено\n"
         "Скопировано файлов: 0\n"
         "Не скопировано файлов: 2\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"a file given up on a card that can't rename",
         {kFailed},
         [](FinishedRun& run) {
             run.Fail(0, Error(CopyCause::GivenUp, CopySide::Target, 0, true));
             run.outcome.stoppedByUser = true;
             run.outcome.copiedBytes = 0;
         },
         "Остановлено\n"
         "Скопировано файлов: 0\n"
         "Не удалось скопировать файлов: 1\n"
         "/m/a.mp3: копирование остановлено, прежний файл на карте удалён\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"a full card: what is on it stays, and it may go",
         {kCopied, kFailed, kNotReached},
         [&](FinishedRun& run) {
             run.outcome.endingFailure = EndingFailure{1, full};
             run.outcome.copiedBytes = run.outcome.writtenBytes = kMB / 2;
             run.outcome.seconds = 0.5;
         },
         "Прервано на файле /m/b.mp3: нет места на карте\n"
         "Скопировано файлов: 1 (0,5 МБайт за 0,5 с, 1,0 МБайт/с)\n"
         "Не скопировано файлов: 2\n"
         "Файлы после записи не проверялись.\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"a full card that took no playlist: nothing said of taking it out",
         {kCopied, kFailed, kNotReached},
         [&](FinishedRun& run) {
             run.outcome.endingFailure = EndingFailure{1, full};
             run.outcome.playlistsNotUpdated =
                 PlaylistsNotUpdated{{"Doroga.mpl", "Doroga.m3u8"}, full};
         },
         "Прервано на файле /m/b.mp3: нет места на карте\n"
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не скопировано файлов: 2\n"
         "Плейлисты Doroga.mpl и Doroga.m3u8 не обновлены: нет места на карте\n"
         "Файлы после записи не проверялись.",
         false},
        {"a card pulled out: nothing said of taking it out",
         {kCopied, kFailed},
         [](FinishedRun& run) {
             run.outcome.endingFailure =
                 EndingFailure{1, Error(CopyCause::MediumGone, CopySide::Target, ENOTCONN)};
         },
         "Прервано на файле /m/b.mp3: карта извлечена или недоступна\n"
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не скопировано файлов: 1\n"
         "Файлы после записи не проверялись.",
         false},
        {"the source's disk unplugged: the card is fine",
         {kFailed},
         [](FinishedRun& run) {
             run.outcome.endingFailure =
                 EndingFailure{0, Error(CopyCause::MediumGone, CopySide::Source, ENOTCONN)};
             run.outcome.copiedBytes = 0;
         },
         "Прервано на файле /m/a.mp3: диск с файлом отключён или недоступен\n"
         "Скопировано файлов: 0\n"
         "Не скопировано файлов: 1\n"
         "Записанное сохранено на карте — её можно извлечь.",
         true},
        {"a file that read back wrong: its failure says what the check found",
         {kCopied, kFailed},
         [&](FinishedRun& run) {
             run.outcome.readBack.on = true;
             run.Fail(1, wrong);
         },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не удалось скопировать файлов: 1\n"
         "/m/b.mp3: при проверке на карте оказалось не то, что записано",
         false},
        {"a card that stores less than it claims",
         {kFailed, kCopied},
         [&](FinishedRun& run) {
             run.outcome.readBack = {true, false, 3 * kMB / 2};
             run.Fail(0, wrong);
             run.outcome.endingFailure =
                 EndingFailure{1, Error(CopyCause::CardLostData, CopySide::Target)};
         },
         "Карта хранит меньше, чем объявляет: возможно, она поддельная.\n"
         "До первой испорченной песни записано 1,5 МБайт.\n"
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не удалось скопировать файлов: 1\n"
         "/m/a.mp3: при проверке на карте оказалось не то, что записано",
         false},
        {"the card's record not written",
         {kCopied},
         [](FinishedRun& run) {
             run.outcome.recordNotWritten =
                 Error(CopyCause::MediumReadOnly, CopySide::Target, EROFS);
         },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Не удалось записать список файлов на карте: карта защищена от записи.\n"
         "Файлы после записи не проверялись.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"the card's record cut at its bound of files",
         {kCopied},
         [](FinishedRun& run) { run.outcome.recordCut = RecordCut::Files; },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Список файлов на карте неполон: больше 100 000 файлов в папке\n"
         "Файлы после записи не проверялись.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"the card's record cut at its bound of bytes",
         {kCopied},
         [](FinishedRun& run) { run.outcome.recordCut = RecordCut::Bytes; },
         "Скопировано файлов: 1 (1,0 МБайт за 1,0 с, 1,0 МБайт/с)\n"
         "Список файлов на карте неполон: он слишком велик\n"
         "Файлы после записи не проверялись.\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"a phone is named first",
         {kThere},
         [](FinishedRun& run) {
             run.plan.destination.kind = platform::DestinationKind::Phone;
             run.outcome.copiedBytes = 0;
         },
         "Телефон (MTP)\n"
         "Скопировано файлов: 0\n"
         "Пропущено файлов: 1 — уже на карте\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
        {"an empty list",
         {},
         nothingMore,
         "Скопировано файлов: 0\n"
         "Все файлы записаны на карту — её можно извлечь.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinishedRun run(c.items);
        c.outcome(run);
        const CopyReport report = RunReport(run.plan, run.outcome, kRussian);
        EXPECT_EQ(report.text, c.report);
        EXPECT_EQ(report.cardMayGo, c.cardMayGo);
    }
}

// A song converted in spite of damage gets a line of what it lost; one that failed on the card
// gets only its failure's.
TEST(CopyReportTest, NamesWhatEachDamagedSongLost) {
    FinishedRun run({kConverted, kConverted, kConverted, kConverted, kConverted});
    run.Fail(3, Error(CopyCause::TargetReadOnly, CopySide::Target));
    run.outcome.damaged = {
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
    run.outcome.copiedBytes = run.outcome.writtenBytes = 4 * kMB;
    run.outcome.seconds = 2;
    EXPECT_EQ(RunReport(run.plan, run.outcome, kRussian).text,
              "Скопировано файлов: 4 (4,0 МБайт за 2,0 с, 2,0 МБайт/с), из них преобразовано в "
              "MP3: 4\n"
              "Преобразовано повреждённых файлов: 3\n"
              "/m/a.mp3: потеряно 23 мс звука, испорченных пакетов: 1\n"
              "/m/b.mp3: файл обрывается на 2,3 с из 4,0 с\n"
              "/m/c.mp3: файл обрывается на 1 мин 40 с из 4 мин 10 с, потеряно 1 мин 15 с звука, "
              "испорченных пакетов: 1\u00a0200\n"
              "Не удалось скопировать файлов: 1\n"
              "/m/d.mp3: файл на карте только для чтения\n"
              "Файлы после записи не проверялись.\n"
              "Записанное сохранено на карте — её можно извлечь.");
}

// The card refused what comes before the first file: its message, and nothing of taking the
// card out.
TEST(CopyReportTest, BeforeCopyingTheReportRepeatsTheMessage) {
    FinishedRun run({kNotReached, kThere, kNotReached});
    const CopyReport report =
        ReportBeforeCopying(run.plan, "Ошибка. Неудаётся создать файл /card/a.mpl", kRussian);
    EXPECT_EQ(report.text,
              "Ошибка. Неудаётся создать файл /card/a.mpl\n"
              "Скопировано файлов: 0\n"
              "Не скопировано файлов: 2");
    EXPECT_FALSE(report.cardMayGo);
}

}  // namespace
}  // namespace trekvoz
