#pragma once

#include <string>
#include <string_view>

#include "copy/plan/CardNames.h"

namespace trekvoz {

// How copied files are named: read from the options at the moment a run needs them.
struct NamingOptions {
    bool translit = false;  // "Перевести все названия в транслит"
    bool prefixed = false;  // "Озаглавить группу файлов именем плейлиста"
    NameLimit limit = 0;  // «Длина имени не больше, знаков»: of a song's name on the card
    // Every name the run puts on the card spelt as Windows-1251 can: the player reads its
    // playlist in that code page.
    bool windows1251 = false;
};

// The playlist's name part without its extension, transliterated when asked.
std::string PlaylistBaseName(std::string_view playlistFile, bool translit);

// The base name followed by "_".
std::string NamePrefix(std::string_view baseName);

// An entry's name as it is written to the destination.
std::string TargetName(std::string_view name, std::string_view prefix, NamingOptions options);

// A name the run puts on the card (a song's, a playlist's, a folder's) as the options spell it:
// through Windows1251Spelling where they ask for it, else as it is; not made card-safe yet.
std::string Spelt(std::string_view name, const NamingOptions& options);

}  // namespace trekvoz
