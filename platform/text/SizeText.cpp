#include "platform/text/SizeText.h"

#include <array>
#include <charconv>

namespace trekvoz::platform {

std::string FormatSizeText(double value, const NumberFormat& format) {
    // The general form with 15 significant digits drops binary noise (0.1 + 0.2 shows as 0.3)
    // and trailing zeros; megabyte figures never reach its exponent range.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 15);
    std::string text(buffer.data(), result.ptr);
    if (text == "-0") text = "0";
    const auto point = text.find('.');
    if (point == std::string::npos) return text;
    return text.substr(0, point) + format.decimalPoint + text.substr(point + 1);
}

std::optional<double> ParseSizeText(std::string_view text, const NumberFormat& format) {
    const std::string_view separator = format.decimalPoint;
    std::string plain(text);
    if (separator != ".") {
        if (text.find('.') != std::string_view::npos) return std::nullopt;
        if (const auto at = text.find(separator); !separator.empty() && at != text.npos)
            plain = std::string(text.substr(0, at))
                        .append(".")
                        .append(text.substr(at + separator.size()));
    }
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto result = std::from_chars(plain.data(), end, value, std::chars_format::fixed);
    if (result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace trekvoz::platform
