// The XSPF parser on any bytes.
#include <cstddef>
#include <cstdint>

#include "core/playlists/XspfParser.h"
#include "fuzz/EntryChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    // No byte is set aside to choose a mode, so an empty input is parsed too, as an empty
    // document.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::CheckParser([&](playlists::EntrySink& sink) { playlists::ParseXspf(bytes, sink); });
    return 0;
}
