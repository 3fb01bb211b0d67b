#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/playlists/PlaylistEntry.h"
#include "fuzz/Check.h"
#include "platform/text/Utf8.h"

namespace trekvoz::fuzz {

// What every parser promises of the entries it gives, whatever its input.
inline void CheckEntries(const std::vector<playlists::PlaylistEntry>& entries) {
    for (const playlists::PlaylistEntry& entry : entries) {
        Check(!playlists::TrimBlanks(entry.location).empty());
        Check(entry.location.size() <= playlists::kMaxLocationBytes);
        Check(entry.western.size() <= playlists::kMaxLocationBytes);
        Check(entry.western != entry.location);
        Check(platform::IsValidUtf8(entry.location) && platform::IsValidUtf8(entry.western) &&
              platform::IsValidUtf8(entry.title) && platform::IsValidUtf8(entry.westernTitle));
        Check(!entry.western.empty() || entry.westernTitle.empty());
        Check(!entry.lengthSeconds || *entry.lengthSeconds >= 0);
    }
}

// A parser, `parse(EntrySink&)`, is a function of its input alone. Gives what it read.
template <typename Parse>
std::vector<playlists::PlaylistEntry> CheckParser(Parse parse) {
    playlists::EntryList first, second;
    parse(first);
    CheckEntries(first.entries);
    parse(second);
    Check(first.entries == second.entries);
    return std::move(first.entries);
}

}  // namespace trekvoz::fuzz
