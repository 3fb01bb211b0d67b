#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::platform {

// A megabyte figure in the general decimal form: at most 15 significant digits, no exponent,
// no trailing zeros, no separator for a whole value, no digit grouping.
std::string FormatSizeText(double value, char decimalSeparator);

// Reads a text written by FormatSizeText with the same separator; nothing for any other text.
std::optional<double> ParseSizeText(std::string_view text, char decimalSeparator);

// The decimal separator of the user's regional settings.
char SystemDecimalSeparator();

}  // namespace trekvoz::platform
