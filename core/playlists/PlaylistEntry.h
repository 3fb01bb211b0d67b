#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::playlists {

// No path on this system is longer; a longer location names no file and is not kept.
inline constexpr std::size_t kMaxLocationBytes = 4096;

// How a playlist writes its locations.
enum class LocationForm {
    PathOrUrl,  // a Windows or Linux path, or an absolute URL (PLS, WPL, ASX)
    // The same, and a path not found as written is tried percent-decoded: VLC writes its
    // relative entries that way ("Aimer/%E6%98%A5%20-%20marie/01.flac") (M3U, M3U8)
    M3uLine,
    Uri,  // a URI, relative ones against the playlist's own location (XSPF)
};

// One entry as the playlist writes it, in UTF-8.
struct PlaylistEntry {
    std::string location;
    // The location read as Windows-1252, for a playlist read as Windows-1251, when that
    // reading differs; empty otherwise.
    std::string western;
    std::string title;                          // empty when the playlist gives none
    std::optional<std::int64_t> lengthSeconds;  // nothing when the playlist gives none
    // The title in the Windows-1252 reading, kept while `western` is: an entry found through
    // that reading takes its title from it too.
    std::string westernTitle;

    bool operator==(const PlaylistEntry&) const = default;
};

// Where a parser puts the entries it reads, in playlist order.
class EntrySink {
  public:
    virtual ~EntrySink() = default;
    virtual void Take(PlaylistEntry entry) = 0;
};

// A sink that keeps every entry.
class EntryList final : public EntrySink {
  public:
    void Take(PlaylistEntry entry) override { entries.push_back(std::move(entry)); }

    std::vector<PlaylistEntry> entries;
};

// Hands the entry on unless its location is blank or longer than kMaxLocationBytes.
void KeepEntry(EntrySink& sink, PlaylistEntry entry);

// The text without leading and trailing blanks (spaces, tabs and line breaks).
std::string_view TrimBlanks(std::string_view text);

// A length in seconds from a decimal number ("215", "215.4", "-1"); nothing for a negative,
// huge or unreadable one. `scale` divides it first (1000 for milliseconds).
std::optional<std::int64_t> ParseSeconds(std::string_view text, double scale = 1);

}  // namespace trekvoz::playlists
