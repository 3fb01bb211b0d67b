#include "copy/CopyReport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "copy/CopyMessages.h"

namespace trekvoz {

namespace {

using platform::CopyCause;
using platform::CopyError;

// A failure after which something written may not have reached the card: it is gone, or
// failed in a way we can't tell.
bool LeavesTheCardUnsure(const CopyError& error) {
    // A failure on the source side says nothing about what the card holds, so it doesn't count
    // here.
    return error.side == platform::CopySide::Target &&
           (error.cause == CopyCause::MediumGone || error.cause == CopyCause::Other);
}

std::string CopiedCountLine(std::size_t copied, const platform::NumberFormat& format) {
    return "Скопировано файлов: " + GroupedNumber(copied, format);
}

// With nothing copied the line ends after the count. Otherwise the speed leaves out the waiting:
// 50,000,000 bytes written in 120 s, 20 of them waited, give 500,000 bytes a second.
std::string CopiedLine(const RunOutcome& outcome, std::size_t copied,
                       const platform::NumberFormat& format) {
    std::string line = CopiedCountLine(copied, format);
    if (copied == 0) return line;
    line += " (" + MegabytesText(outcome.copiedBytes, outcome.copiedBytes, format) + " МБайт за " +
            TimeTakenText(outcome.seconds, format);
    // The speed of the copying itself, a file given up included, not of the user
    // reading messages.
    const double copying = outcome.seconds - outcome.waitedSeconds;
    // Also keeps the division from a zero time; the speed is then left out.
    if (copying > 0)
        line += ", " + SpeedText(static_cast<double>(outcome.writtenBytes) / copying, format);
    return line + ")";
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

}  // namespace

std::string RunReport(const CopyPlan& plan, const RunOutcome& outcome,
                      const platform::NumberFormat& format) {
    std::size_t copied = 0;
    std::size_t skipped = 0;
    std::size_t left = 0;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanAction action = plan.items[index].action;
        const ItemOutcome result = outcome.items[index];
        if (action == PlanAction::AlreadyOnCard) ++skipped;
        if (action != PlanAction::Copy) continue;
        if (result == ItemOutcome::Copied) ++copied;
        if (result == ItemOutcome::NotReached) ++left;
    }

    std::string report;
    const auto line = [&report](const std::string& text) { report += text + "\n"; };
    const platform::DestinationKind kind = plan.destination.kind;
    if (const std::string name = DestinationName(kind); !name.empty()) line(name);
    if (outcome.stoppedByUser) line("Остановлено");
    const bool lost = outcome.check.lostDataAfter.has_value();
    if (lost) {
        line(kCardLies);
        const std::uint64_t kept = *outcome.check.lostDataAfter;
        line("До первой испорченной песни записано " + MegabytesText(kept, kept, format) +
             " МБайт.");
    } else if (outcome.endingFailure) {
        line("Прервано на файле " + plan.items[outcome.endingFailure->item].source + ": " +
             CauseText(outcome.endingFailure->error, kind));
    }
    line(CopiedLine(outcome, copied, format));
    if (skipped > 0)
        line("Пропущено файлов: " + GroupedNumber(skipped, format) + " — уже на карте");
    for (const PlanItem& item : plan.items)
        if (item.targetIsSource && item.convertAt)
            line(item.source + " не изменён: это сам исходный файл");
    // Only the songs that reached the card: a failed one has its own line below.
    std::vector<std::pair<std::size_t, ConversionDamage>> damaged;
    std::ranges::copy_if(outcome.damaged, std::back_inserter(damaged), [&](const auto& song) {
        return outcome.items[song.first] == ItemOutcome::Copied;
    });
    if (!damaged.empty()) {
        line("Преобразовано повреждённых файлов: " + GroupedNumber(damaged.size(), format));
        for (const auto& [item, damage] : damaged)
            line(plan.items[item].source + ": " + DamageText(damage, format));
    }
    if (!outcome.failures.empty()) {
        line("Не удалось скопировать файлов: " + GroupedNumber(outcome.failures.size(), format));
        for (const auto& [item, error] : outcome.failures)
            line(plan.items[item].source + ": " + CauseText(error));
    }
    if (outcome.endingFailure && !lost) ++left;  // the file that failed, and all after it
    if (left > 0) line(NotCopiedLine(left, format));
    for (const CardPlaylist& playlist : plan.playlists)
        if (playlist.sourceInPlace != SourceInPlace::None)
            line(std::string(playlist.title) + " не записан: на его месте исходный " +
                 (playlist.sourceInPlace == SourceInPlace::Playlist ? "плейлист " : "файл ") +
                 playlist.path);
    if (outcome.playlistsNotUpdated)
        line(NotUpdatedText(outcome.playlistsNotUpdated->names) + ": " +
             CauseText(outcome.playlistsNotUpdated->error));

    if (outcome.recordNotWritten)
        line("Не удалось записать список файлов на карте: " + CauseText(*outcome.recordNotWritten) +
             ".");

    const bool readBackWrong = std::any_of(
        outcome.failures.begin(), outcome.failures.end(),
        [](const auto& failure) { return failure.second.cause == CopyCause::ReadBackWrong; });
    if (!outcome.check.on) {
        line("Файлы после записи не проверялись.");
    } else {
        if (outcome.check.mayHaveReadTheCache)
            line("Проверка могла прочитать файлы из памяти компьютера, а не с карты.");
        if (!lost && !readBackWrong && outcome.Completed())
            line("Проверено: все файлы прочитаны с карты и совпадают.");
    }
    // A card that gave back other bytes than it took is not to be trusted with the rest.
    const bool unsure =
        lost || readBackWrong || outcome.playlistsNotUpdated ||
        (outcome.endingFailure && LeavesTheCardUnsure(outcome.endingFailure->error)) ||
        std::any_of(outcome.failures.begin(), outcome.failures.end(),
                    [](const auto& failure) { return LeavesTheCardUnsure(failure.second); });
    if (!unsure) line(kCardMayGo);
    report.pop_back();
    return report;
}

std::string ReportBeforeCopying(const CopyPlan& plan, const std::string& message,
                                const platform::NumberFormat& format) {
    // No word of taking the card out: it has just refused a write.
    std::string report = DestinationName(plan.destination.kind);
    if (!report.empty()) report += "\n";
    report += message + "\n" + CopiedCountLine(0, format);
    // Counts only items planned as copies, so files already on the card and repeats are left out.
    // The default allocation unit will do, since the byte total isn't used.
    if (const std::size_t left = ToCopy(plan).files; left > 0)
        report.append("\n").append(NotCopiedLine(left, format));
    return report;
}

}  // namespace trekvoz
