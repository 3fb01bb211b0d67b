// The M3U parser on any bytes; the first byte says whether the file is an .m3u8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/playlists/M3uParser.h"
#include "fuzz/EntryChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size == 0) return 0;
    const bool m3u8 = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto entries = fuzz::CheckParser(
        [&](playlists::EntrySink& sink) { playlists::ParseM3u(bytes, m3u8, sink); });
    // No more entries than lines.
    const auto breaks = std::ranges::count_if(bytes, [](char c) { return c == '\n' || c == '\r'; });
    fuzz::Check(std::cmp_less_equal(entries.size(), breaks + 1));
    return 0;
}
