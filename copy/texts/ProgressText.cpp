#include "copy/texts/ProgressText.h"

#include <algorithm>
#include <cmath>

namespace trekvoz {

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

std::string Number(long long value) {
    return std::to_string(value);
}

// One decimal, rounded: "3,5", "1 234,5".
std::string OneDecimal(double value, const platform::NumberFormat& format) {
    const auto tenths = static_cast<std::uint64_t>(std::llround(std::max(value, 0.0) * 10));
    return GroupedNumber(tenths / 10, format) + format.decimalPoint +
           Number(static_cast<long long>(tenths % 10));
}

// An hour or more, in whole minutes: "1 ч", "1 ч 5 мин".
std::string HoursText(long long minutes) {
    const std::string hours = Number(minutes / 60) + " ч";
    return minutes % 60 == 0 ? hours : hours + " " + Number(minutes % 60) + " мин";
}

}  // namespace

std::string GroupedNumber(std::uint64_t value, const platform::NumberFormat& format) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += format.groupSeparator;
        grouped += digits[i];
    }
    return grouped;
}

std::string MegabytesText(std::uint64_t bytes, std::uint64_t scale,
                          const platform::NumberFormat& format) {
    const double megabytes = static_cast<double>(bytes) / kMegabyte;
    if (static_cast<double>(scale) < 10 * kMegabyte) return OneDecimal(megabytes, format);
    return GroupedNumber(static_cast<std::uint64_t>(std::llround(megabytes)), format);
}

std::string SpeedText(double bytesPerSecond, const platform::NumberFormat& format) {
    const double megabytes = bytesPerSecond / kMegabyte;
    const std::string figure =
        megabytes < 100
            ? OneDecimal(megabytes, format)
            : GroupedNumber(static_cast<std::uint64_t>(std::llround(megabytes)), format);
    return figure + " МБайт/с";
}

std::string TimeLeftText(double seconds) {
    const long long whole = std::max(1LL, static_cast<long long>(std::ceil(seconds)));
    if (whole < 60) return Number(whole) + " с";
    const long long minutes = (whole + 59) / 60;
    if (minutes < 60) return Number(minutes) + " мин";
    return HoursText(minutes);
}

std::string TimeTakenText(double seconds, const platform::NumberFormat& format) {
    if (seconds < 9.95) return OneDecimal(seconds, format) + " с";
    const long long whole = std::llround(seconds);
    if (whole < 60) return Number(whole) + " с";
    if (whole < 3600) {
        const std::string minutes = Number(whole / 60) + " мин";
        return whole % 60 == 0 ? minutes : minutes + " " + Number(whole % 60) + " с";
    }
    return HoursText(std::llround(seconds / 60));
}

std::string ProgressLine(const RunProgress& progress, const platform::NumberFormat& format) {
    const std::size_t file =
        progress.files == 0 ? 0 : std::clamp<std::size_t>(progress.file, 1, progress.files);
    const std::uint64_t bytes = std::min(progress.bytes, progress.totalBytes);
    std::string line = std::string(progress.converting ? "Преобразование и запись · " : "") +
                       "Файл " + GroupedNumber(file, format) + " из " +
                       GroupedNumber(progress.files, format) + " · " +
                       MegabytesText(bytes, progress.totalBytes, format) + " из " +
                       MegabytesText(progress.totalBytes, progress.totalBytes, format) + " МБайт";
    if (progress.bytesPerSecond) line += " · " + SpeedText(*progress.bytesPerSecond, format);
    if (progress.secondsLeft) line += " · осталось " + TimeLeftText(*progress.secondsLeft);
    return line;
}

}  // namespace trekvoz
