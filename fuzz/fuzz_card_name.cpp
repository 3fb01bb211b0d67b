// Card-safe names of any text a playlist could name: a name every card holds, that the rule
// leaves as it is, and that stays one with a number added; the same within a player's limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "copy/plan/CardNames.h"
#include "fuzz/Check.h"
#include "platform/text/Utf8.h"

namespace {

using trekvoz::fuzz::Check;

void CheckHeld(const std::string& name, trekvoz::NameLimit limit = 0) {
    const std::size_t characters =
        limit == 0 ? trekvoz::kMaxNameLength
                   : std::clamp(limit, trekvoz::kShortestNameLimit, trekvoz::kMaxNameLength);
    Check(trekvoz::platform::CodePointCount(name) <= characters);
    Check(name.size() <= trekvoz::kMaxNameLength);
    Check(trekvoz::platform::Utf16Length(name) <= trekvoz::kMaxNameLength);
    Check(trekvoz::platform::IsValidUtf8(name));
    for (const char c : name)
        Check(static_cast<unsigned char>(c) >= 32 &&
              std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos);
    Check(trekvoz::CardSafeName(name, limit) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string safe = CardSafeName(text);
    Check(safe.size() <= kMaxNameLength);
    // Names reach the rule as UTF-8: the playlist reader decodes them.
    if (!platform::IsValidUtf8(text)) return 0;
    Check(safe.empty() == text.empty());
    if (safe.empty()) return 0;
    Check(safe.back() != '.' && safe.back() != ' ');
    CheckHeld(safe);
    CheckHeld(NumberedName(safe, 2, false));
    CheckHeld(NumberedName(safe, 1000000, true));
    // A limit that varies with the input, the shortest and below it included.
    const NameLimit limit = 10 + size % 40;
    const std::string cut = CardSafeName(text, limit);
    CheckHeld(cut, limit);
    CheckHeld(NumberedName(cut, 2, false, limit), limit);
    CheckHeld(NumberedName(cut, 99999, true, limit), limit);
    return 0;
}
