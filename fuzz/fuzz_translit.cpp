// Translit on any bytes: valid UTF-8 stays valid and keeps no Russian letter, and a second
// pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "platform/text/Utf8.h"
#include "translit/Translit.h"

namespace {

using trekvoz::fuzz::Check;

// Whether valid UTF-8 text holds a letter of the table: А…я (U+0410…U+044F), Ё or ё.
bool HasRussianLetter(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xD0 && (next == 0x81 || (next >= 0x90 && next <= 0xBF))) return true;
        if (lead == 0xD1 && (next == 0x91 || (next >= 0x80 && next <= 0x8F))) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string once = Translit(text);
    Check(Translit(once) == once);
    // Every space becomes "_".
    Check(once.find(' ') == std::string::npos);
    if (platform::IsValidUtf8(text)) Check(platform::IsValidUtf8(once) && !HasRussianLetter(once));
    return 0;
}
