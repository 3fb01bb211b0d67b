// The PLS parser on any bytes; the first byte says whether the file is an .m3u8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/playlists/PlsParser.h"
#include "fuzz/EntryChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size == 0) return 0;
    const bool m3u8 = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto entries = fuzz::CheckParser(
        [&](playlists::EntrySink& sink) { playlists::ParsePls(bytes, m3u8, sink); });
    // At most one entry per "=".
    fuzz::Check(std::cmp_less_equal(entries.size(), std::ranges::count(bytes, '=')));
    return 0;
}
