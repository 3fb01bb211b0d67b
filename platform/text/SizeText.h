#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/NumberFormat.h"

namespace trekvoz::platform {

// A megabyte figure in the general decimal form: at most 15 significant digits, no exponent,
// no trailing zeros, no separator for a whole value, no digit grouping (so only the format's
// decimal separator is used).
std::string FormatSizeText(double value, const NumberFormat& format);

// Reads a text written by FormatSizeText with the same format; nothing for any other text.
std::optional<double> ParseSizeText(std::string_view text, const NumberFormat& format);

}  // namespace trekvoz::platform
