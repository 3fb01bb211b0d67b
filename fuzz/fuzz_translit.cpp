// Translit on any bytes: valid UTF-8 stays valid, and a second pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/system/Utf8.h"
#include "translit/Translit.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string once = Translit(text);
    Check(Translit(once) == once);
    // Every space becomes "_".
    Check(once.find(' ') == std::string::npos);
    if (platform::IsValidUtf8(text)) Check(platform::IsValidUtf8(once));
    return 0;
}
