#include "platform/system/SizeText.h"

#include <QLocale>
#include <QString>
#include <array>
#include <charconv>

namespace trekvoz::platform {

std::string FormatSizeText(double value, char decimalSeparator) {
    // The general form with 15 significant digits drops binary noise (0.1 + 0.2 shows as 0.3)
    // and trailing zeros; megabyte figures never reach its exponent range.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 15);
    std::string text(buffer.data(), result.ptr);
    if (text == "-0") text = "0";
    if (const auto point = text.find('.'); point != std::string::npos)
        text[point] = decimalSeparator;
    return text;
}

std::optional<double> ParseSizeText(std::string_view text, char decimalSeparator) {
    std::string plain(text);
    if (decimalSeparator != '.') {
        if (plain.find('.') != std::string::npos) return std::nullopt;
        if (const auto sep = plain.find(decimalSeparator); sep != std::string::npos)
            plain[sep] = '.';
    }
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto result = std::from_chars(plain.data(), end, value, std::chars_format::fixed);
    if (result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return value;
}

char SystemDecimalSeparator() {
    const QString separator = QLocale::system().decimalPoint();
    return separator.size() == 1 && separator.at(0).unicode() < 0x80
               ? static_cast<char>(separator.at(0).unicode())
               : '.';
}

}  // namespace trekvoz::platform
