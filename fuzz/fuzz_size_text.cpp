// Size texts: any bytes read with either separator, and any double written and read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "platform/system/SizeText.h"

namespace {

using trekvoz::fuzz::Check;

// The general form has no exponent for magnitudes in [1e-4, 1e15) once rounded to 15
// digits (so 999999999999999.9 is already "1e+15"): megabyte figures.
bool InPlainRange(double value) {
    const double magnitude = std::fabs(value);
    return magnitude == 0 || (magnitude >= 1e-4 && magnitude < 999999999999999.5);
}

void CheckRoundTrip(double value, char separator) {
    const std::string text = trekvoz::platform::FormatSizeText(value, separator);
    const char other = separator == '.' ? ',' : '.';
    Check(text.find(other) == std::string::npos);
    if (!std::isfinite(value) || !InPlainRange(value)) return;
    const auto parsed = trekvoz::platform::ParseSizeText(text, separator);
    Check(parsed.has_value());
    // Fifteen digits may drop the last bits once; after that the text is a fixed point.
    Check(trekvoz::platform::FormatSizeText(*parsed, separator) == text);
    Check(std::fabs(*parsed - value) <= std::fabs(value) * 1e-14);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        if (const auto parsed = ParseSizeText(text, separator)) CheckRoundTrip(*parsed, separator);
    }
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        CheckRoundTrip(value, '.');
        CheckRoundTrip(value, ',');
    }
    return 0;
}
