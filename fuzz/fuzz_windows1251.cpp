// Windows-1251 both ways: decoding any bytes gives valid UTF-8 that encodes back to the same
// bytes (the undefined byte 98 comes back as "?"), and encoding valid UTF-8 keeps one byte
// per code point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "platform/text/Utf8.h"
#include "platform/text/Windows1251.h"

namespace {
using trekvoz::fuzz::Check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz::platform;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string decoded = DecodeWindows1251(bytes);
    Check(IsValidUtf8(decoded));
    Check(CodePointCount(decoded) == bytes.size());
    std::string expected(bytes);
    for (char& byte : expected)
        if (static_cast<unsigned char>(byte) == 0x98) byte = '?';
    Check(EncodeWindows1251(decoded) == expected);

    const std::string encoded = EncodeWindows1251(bytes);
    if (IsValidUtf8(bytes)) {
        Check(encoded.size() == CodePointCount(bytes));
        // What comes back is the text with each code point the page lacks turned into "?".
        const std::string back = DecodeWindows1251(encoded);
        Check(CodePointCount(back) == CodePointCount(bytes));
        std::string_view rest = bytes;
        std::string_view restBack = back;
        for (const char byte : encoded) {
            const std::string_view original = CodePointAt(rest, 0);
            const std::string_view returned = CodePointAt(restBack, 0);
            Check(byte == '?' || returned == original);
            rest.remove_prefix(original.size());
            restBack.remove_prefix(returned.size());
        }
    }
    return 0;
}
