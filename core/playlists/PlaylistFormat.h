#pragma once

#include <optional>
#include <string_view>

#include "core/playlists/PlaylistEntry.h"

namespace trekvoz::playlists {

enum class PlaylistFormat { M3u, Pls, Xspf, Wpl, Asx };

// The playlist files the reader takes, by extension (small letters, dot included), with the
// name the open dialog gives each.
struct PlaylistKind {
    std::string_view extension;
    PlaylistFormat format;
    std::string_view description;
};
inline constexpr PlaylistKind kPlaylistKinds[] = {
    {".m3u", PlaylistFormat::M3u, "WINAMP playlist"},
    {".m3u8", PlaylistFormat::M3u, "Плейлист M3U8 (UTF-8)"},
    {".pls", PlaylistFormat::Pls, "Плейлист PLS"},
    {".xspf", PlaylistFormat::Xspf, "Плейлист XSPF"},
    {".wpl", PlaylistFormat::Wpl, "Плейлист Windows Media Player"},
    {".asx", PlaylistFormat::Asx, "Плейлист ASX"},
};

// The format an extension (dot included, any letter case) names; nothing for another one.
std::optional<PlaylistFormat> FormatOfExtension(std::string_view extension);

// The format of a playlist: its content where that says so (a first non-blank line
// "[playlist]" is a PLS, "#EXTM3U" an M3U; XML by its root element: "playlist" is an XSPF,
// "smil" a WPL, "asx" an ASX), else its extension (.m3u, .m3u8, .pls, .xspf, .wpl, .asx, in
// any letter case); an unknown one, or an XML extension on a file that is no XML, is an M3U.
// Nothing for a file that is no playlist whatever its name: neither a PLS nor XML of a known
// kind, and no text either (IsPlaylistText).
std::optional<PlaylistFormat> ChoosePlaylistFormat(std::string_view bytes,
                                                   std::string_view extension);

// How the format writes its locations: an XSPF as URIs, an M3U as paths, URLs or paths
// percent-encoded, the others as paths or URLs.
LocationForm LocationFormOf(PlaylistFormat format);

// Reads the playlist's entries into `sink` with the parser of `format`; the extension tells
// an .m3u8, which is UTF-8 whatever its bytes.
void ParsePlaylist(PlaylistFormat format, std::string_view bytes, std::string_view extension,
                   EntrySink& sink);

}  // namespace trekvoz::playlists
