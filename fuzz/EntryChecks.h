#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/playlists/PlaylistEntry.h"
#include "fuzz/Check.h"
#include "platform/system/Utf8.h"

namespace trekvoz::fuzz {

// What every parser promises of the entries it gives, whatever its input.
inline void CheckEntries(const std::vector<playlists::PlaylistEntry>& entries) {
    for (const playlists::PlaylistEntry& entry : entries) {
        Check(!playlists::TrimBlanks(entry.location).empty());
        Check(entry.location.size() <= playlists::kMaxLocationBytes);
        Check(entry.western.size() <= playlists::kMaxLocationBytes);
        Check(entry.western != entry.location);
        Check(platform::IsValidUtf8(entry.location) && platform::IsValidUtf8(entry.western) &&
              platform::IsValidUtf8(entry.title));
        Check(!entry.lengthSeconds || *entry.lengthSeconds >= 0);
    }
}

// A parser is a function of its input alone.
template <typename Parse>
void CheckParser(std::string_view bytes, Parse parse) {
    const playlists::ParsedPlaylist first = parse(bytes);
    CheckEntries(first.entries);
    const playlists::ParsedPlaylist second = parse(bytes);
    Check(first.entries == second.entries && first.form == second.form);
}

}  // namespace trekvoz::fuzz
