#pragma once

namespace trekvoz {

// The playlist dialects a player reads.
enum class PlayerPlaylistFormat {
    M3u8,  // «M3U8 (UTF-8)»
    M3u,   // «M3U (Windows-1251)»
    Pls,   // «PLS»
    Wpl,   // «WPL»
};

// How a playlist on the card writes where each file is: what its player reads.
enum class PathStyle {
    FromPlaylist,           // from the playlist's folder, through "/": "01/a.mp3"
    FromPlaylistBackslash,  // the same through "\": "01\a.mp3"
    FromRootBackslash,      // from the card's root, through "\": "\Music\Trip\01\a.mp3"
};

}  // namespace trekvoz
