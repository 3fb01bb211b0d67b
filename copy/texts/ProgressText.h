#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "copy/run/RunProgress.h"
#include "platform/text/NumberFormat.h"

namespace trekvoz {

// A whole number with its digits in groups of three: "1 900", "12 345", "950".
std::string GroupedNumber(std::uint64_t value, const platform::NumberFormat& format);

// Megabytes of 1 048 576 bytes: with one decimal while `scale` (the largest figure shown
// beside it) is below 10 MB, else whole and grouped: "3,5", "1 900".
std::string MegabytesText(std::uint64_t bytes, std::uint64_t scale,
                          const platform::NumberFormat& format);

// "8,4 МБайт/с"; whole megabytes from 100 MB/s on.
std::string SpeedText(double bytesPerSecond, const platform::NumberFormat& format);

// The time still to go, rounded up: "45 с", "3 мин", "1 ч 5 мин".
std::string TimeLeftText(double seconds);

// The time a run took: "2,5 с", "45 с", "3 мин 46 с", "1 ч 5 мин".
std::string TimeTakenText(double seconds, const platform::NumberFormat& format);

// "Файл 3 из 40 · 120 из 1 900 МБайт · 8,4 МБайт/с · осталось 3 мин": the speed and the time
// left each once it is known; "Преобразование и запись · " before it while a conversion is
// unfinished.
std::string ProgressLine(const RunProgress& progress, const platform::NumberFormat& format);

}  // namespace trekvoz
