#include "copy/texts/CopyReport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "copy/record/CardRecord.h"
#include "copy/texts/CopyMessages.h"
#include "copy/texts/ShapingTexts.h"

namespace trekvoz {

static_assert(CardRecord::kMaxFiles == 100'000, "kRecordIncomplete names the bound");

namespace {

using platform::CopyCause;
using platform::CopyError;

// A run shorter than this tells neither its time nor its speed: «за 0,0 с» says nothing.
constexpr double kLeastSecondsTold = 0.5;

// A failure after which something written may not have reached the card: it is gone, or
// failed in a way we can't tell.
bool LeavesTheCardUnsure(const CopyError& error) {
    return error.side == platform::CopySide::Target &&
           (error.cause == CopyCause::MediumGone || error.cause == CopyCause::Other);
}

bool ReadBackWrong(const RunOutcome& outcome) {
    return std::ranges::any_of(outcome.failures, [](const auto& failure) {
        return failure.second.cause == CopyCause::ReadBackWrong;
    });
}

// How the run left the plan's items.
struct ItemCounts {
    std::size_t copied = 0;
    std::size_t converted = 0;    // of those copied
    std::size_t skipped = 0;      // on the card already
    std::size_t moved = 0;        // on the card already, in another folder
    std::size_t copiedAgain = 0;  // of those copied: in another folder, on a card that can't rename
    std::size_t left = 0;         // to copy, not reached
    bool allOnCard = true;        // every item is on the card: copied or there already
};

ItemCounts CountItems(const CopyPlan& plan, const RunOutcome& outcome) {
    ItemCounts counts;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        const ItemOutcome result = outcome.items[index];
        counts.allOnCard = counts.allOnCard &&
                           (result == ItemOutcome::Copied || result == ItemOutcome::AlreadyThere);
        if (item.action == PlanAction::AlreadyOnCard) ++counts.skipped;
        if (item.action == PlanAction::Move && result == ItemOutcome::Copied) ++counts.moved;
        if (item.action != PlanAction::Copy) continue;
        if (result == ItemOutcome::Copied && item.elsewhere) ++counts.copiedAgain;
        if (result == ItemOutcome::Copied) ++counts.copied;
        if (result == ItemOutcome::Copied && item.convertAt) ++counts.converted;
        if (result == ItemOutcome::NotReached) ++counts.left;
    }
    return counts;
}

std::string CopiedCountLine(std::size_t copied, const platform::NumberFormat& format) {
    return "Скопировано файлов: " + GroupedNumber(copied, format);
}

// "Скопировано файлов: 6 (40 МБайт за 12 с, 3,3 МБайт/с), из них преобразовано в MP3: 3".
std::string CopiedLine(const RunOutcome& outcome, const ItemCounts& counts,
                       const platform::NumberFormat& format) {
    std::string line = CopiedCountLine(counts.copied, format);
    if (counts.copied == 0) return line;
    line += " (" + MegabytesText(outcome.copiedBytes, outcome.copiedBytes, format) + " МБайт";
    if (outcome.seconds >= kLeastSecondsTold) {
        line += " за " + TimeTakenText(outcome.seconds, format);
        // The speed of the copying itself, a file given up included, not of the user
        // reading messages.
        const double copying = outcome.seconds - outcome.waitedSeconds;
        if (copying >= kLeastSecondsTold)
            line += ", " + SpeedText(static_cast<double>(outcome.writtenBytes) / copying, format);
    }
    line += ")";
    if (counts.converted > 0)
        line += ", из них преобразовано в MP3: " + GroupedNumber(counts.converted, format);
    return line;
}

// A short loss in milliseconds, where a tenth of a second would read 0,0.
std::string LostText(double seconds, const platform::NumberFormat& format) {
    if (seconds >= 1) return TimeTakenText(seconds, format);
    return std::to_string(std::max<long long>(1, std::llround(seconds * 1000))) + " мс";
}

// "файл обрывается на 2,3 с из 4,0 с, потеряно 120 мс звука, испорченных пакетов: 3".
std::string DamageText(const ConversionDamage& damage, const platform::NumberFormat& format) {
    std::string text;
    const auto part = [&text](const std::string& words) {
        text.append(text.empty() ? "" : ", ").append(words);
    };
    if (damage.cutShort)
        part("файл обрывается на " + TimeTakenText(damage.seconds, format) + " из " +
             TimeTakenText(damage.headerSeconds, format));
    if (damage.lostSeconds > 0) part("потеряно " + LostText(damage.lostSeconds, format) + " звука");
    if (damage.refusedPackets > 0)
        part("испорченных пакетов: " +
             GroupedNumber(static_cast<std::uint64_t>(damage.refusedPackets), format));
    return text;
}

std::string NotCopiedLine(std::size_t left, const platform::NumberFormat& format) {
    return "Не скопировано файлов: " + GroupedNumber(left, format);
}

// What the check on the card found, when the run wrote anything; nothing when it did not, or
// when a failure's line says what the check found.
std::optional<std::string> CheckLine(const RunOutcome& outcome, std::size_t copied) {
    if (copied == 0) return std::nullopt;
    if (!outcome.readBack.on) return "Файлы после записи не проверялись.";
    if (outcome.readBack.lostDataAfter || ReadBackWrong(outcome)) return std::nullopt;
    if (outcome.readBack.mayHaveReadTheCache)
        return "Проверено: файлы прочитаны и совпадают, но драйвер карты мог отдать их из памяти "
               "компьютера.";
    return "Проверено: все файлы прочитаны с карты и совпадают.";
}

// Whether everything the run wrote is on the card. A card that gave back other bytes than it
// took is not to be trusted with the rest.
bool CardMayGo(const RunOutcome& outcome) {
    return !outcome.readBack.lostDataAfter && !ReadBackWrong(outcome) &&
           !outcome.playlistsNotUpdated &&
           !(outcome.endingFailure && LeavesTheCardUnsure(outcome.endingFailure->error)) &&
           std::ranges::none_of(outcome.failures, [](const auto& failure) {
               return LeavesTheCardUnsure(failure.second);
           });
}

// The report's lines, each added with its line end.
class Lines final {
  public:
    void Add(const std::string& line) { text_ += line + "\n"; }
    // "<heading>: N", then each of the `items` on a line of its own.
    template <typename Items, typename Line>
    void AddCounted(const std::string& heading, const Items& items, Line line,
                    const platform::NumberFormat& format) {
        if (items.empty()) return;
        Add(heading + ": " + GroupedNumber(items.size(), format));
        for (const auto& item : items) Add(line(item));
    }
    std::string Take() {
        if (!text_.empty()) text_.pop_back();
        return std::move(text_);
    }

  private:
    std::string text_;
};

}  // namespace

CopyReport RunReport(const CopyPlan& plan, const RunOutcome& outcome,
                     const platform::NumberFormat& format) {
    const ItemCounts counts = CountItems(plan, outcome);
    Lines lines;
    const platform::DestinationKind kind = plan.destination.kind;
    if (const std::string name = DestinationName(kind); !name.empty()) lines.Add(name);
    if (outcome.stoppedByUser) lines.Add("Остановлено");
    const bool lost = outcome.readBack.lostDataAfter.has_value();
    if (lost) {
        lines.Add(kCardLies);
        const std::uint64_t kept = *outcome.readBack.lostDataAfter;
        lines.Add("До первой испорченной песни записано " + MegabytesText(kept, kept, format) +
                  " МБайт.");
    } else if (outcome.endingFailure) {
        lines.Add("Прервано на файле " + plan.items[outcome.endingFailure->item].source + ": " +
                  CauseText(outcome.endingFailure->error, kind));
    }
    lines.Add(CopiedLine(outcome, counts, format));
    if (counts.skipped > 0)
        lines.Add("Пропущено файлов: " + GroupedNumber(counts.skipped, format) + " — уже на карте");
    if (counts.moved > 0)
        lines.Add("Перенесено в другую папку на карте: " + GroupedNumber(counts.moved, format));
    if (counts.copiedAgain > 0)
        lines.Add("Скопировано заново в другую папку: " +
                  GroupedNumber(counts.copiedAgain, format) + " — карта не переносит файлы");
    for (const PlanItem& item : plan.items)
        if (item.targetIsSource && item.convertAt)
            lines.Add(item.source + " не изменён: это сам исходный файл");
    lines.AddCounted(
        "Не найдено на диске", plan.missing, [](const std::string& name) { return name; }, format);
    // Only the songs that reached the card: a failed one has its own line below.
    std::vector<std::pair<std::size_t, ConversionDamage>> damaged;
    std::ranges::copy_if(outcome.damaged, std::back_inserter(damaged), [&](const auto& song) {
        return outcome.items[song.first] == ItemOutcome::Copied;
    });
    lines.AddCounted(
        "Преобразовано повреждённых файлов", damaged,
        [&](const auto& song) {
            return plan.items[song.first].source + ": " + DamageText(song.second, format);
        },
        format);
    for (const std::string& notice : ShapingNotices(plan, outcome)) lines.Add(notice);
    std::vector<std::pair<std::size_t, media::KeptLoudness>> levelled;
    std::ranges::copy_if(outcome.levelled, std::back_inserter(levelled), [&](const auto& song) {
        return outcome.items[song.first] == ItemOutcome::Copied;
    });
    // In plan order: the songs are written as they are ready.
    std::ranges::sort(levelled, {}, [](const auto& song) { return song.first; });
    lines.AddCounted(
        "Выровнена громкость файлов", levelled,
        [&](const auto& song) {
            return plan.items[song.first].source + ": " +
                   LoudnessText(song.second.loudness, format);
        },
        format);
    lines.AddCounted(
        "Не удалось скопировать файлов", outcome.failures,
        [&](const auto& failure) {
            return plan.items[failure.first].source + ": " + CauseText(failure.second);
        },
        format);
    // The file that failed, and all after it.
    const std::size_t left = counts.left + (outcome.endingFailure && !lost ? 1 : 0);
    if (left > 0) lines.Add(NotCopiedLine(left, format));
    for (const CardPlaylist& playlist : plan.playlists)
        if (playlist.sourceInPlace != SourceInPlace::None)
            lines.Add(std::string(playlist.title) + " не записан: на его месте исходный " +
                      (playlist.sourceInPlace == SourceInPlace::Playlist ? "плейлист " : "файл ") +
                      playlist.path);
    if (outcome.playlistsNotUpdated)
        lines.Add(NotUpdatedText(outcome.playlistsNotUpdated->names) + ": " +
                  CauseText(outcome.playlistsNotUpdated->error));
    if (outcome.recordNotWritten)
        lines.Add("Не удалось записать список файлов на карте: " +
                  CauseText(*outcome.recordNotWritten) + ".");
    else if (outcome.recordCut != RecordCut::None)
        lines.Add(outcome.recordCut == RecordCut::Files ? kRecordIncomplete : kRecordTooLarge);
    if (const std::optional<std::string> check = CheckLine(outcome, counts.copied))
        lines.Add(*check);

    CopyReport report;
    report.cardMayGo = CardMayGo(outcome);
    if (report.cardMayGo)
        lines.Add(counts.allOnCard && plan.missing.empty() ? kAllOnCard : kWrittenKept);
    report.text = lines.Take();
    return report;
}

CopyReport ReportBeforeCopying(const CopyPlan& plan, const std::string& message,
                               const platform::NumberFormat& format) {
    Lines lines;
    if (const std::string name = DestinationName(plan.destination.kind); !name.empty())
        lines.Add(name);
    lines.Add(message);
    lines.Add(CopiedCountLine(0, format));
    if (const std::size_t left = ToCopy(plan).files; left > 0)
        lines.Add(NotCopiedLine(left, format));
    return {lines.Take(), false};
}

}  // namespace trekvoz
