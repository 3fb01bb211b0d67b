// Size texts: any bytes read with each separator, and any double written and read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "platform/text/SizeText.h"

namespace {

using trekvoz::fuzz::Check;
using trekvoz::platform::NumberFormat;

// A one-byte separator each way, and one of two bytes (U+066B).
const NumberFormat kFormats[] = {{".", ","}, {",", "\u00a0"}, {"\u066b", "\u066c"}};

// The general form has no exponent for magnitudes in [1e-4, 1e15) once rounded to 15
// digits (so 999999999999999.9 is already "1e+15"): megabyte figures.
bool InPlainRange(double value) {
    const double magnitude = std::fabs(value);
    return magnitude == 0 || (magnitude >= 1e-4 && magnitude < 999999999999999.5);
}

void CheckRoundTrip(double value, const NumberFormat& format) {
    const std::string text = trekvoz::platform::FormatSizeText(value, format);
    if (format.decimalPoint != ".") Check(text.find('.') == std::string::npos);
    if (!std::isfinite(value) || !InPlainRange(value)) return;
    const auto parsed = trekvoz::platform::ParseSizeText(text, format);
    Check(parsed.has_value());
    // Fifteen digits may drop the last bits once; after that the text is a fixed point.
    Check(trekvoz::platform::FormatSizeText(*parsed, format) == text);
    Check(std::fabs(*parsed - value) <= std::fabs(value) * 1e-14);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const NumberFormat& format : kFormats) {
        if (const auto parsed = ParseSizeText(text, format)) CheckRoundTrip(*parsed, format);
    }
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        for (const NumberFormat& format : kFormats) CheckRoundTrip(value, format);
    }
    return 0;
}
