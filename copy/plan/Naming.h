#pragma once

#include <string>
#include <string_view>

namespace trekvoz {

// How copied files are named: read from the options at the moment a run needs them.
struct NamingOptions {
    bool translit = false;  // "Перевести все названия в транслит"
    bool prefixed = false;  // "Озаглавить группу файлов именем плейлиста"
};

// The playlist's name part without its extension, transliterated when asked.
std::string PlaylistBaseName(std::string_view playlistFile, bool translit);

// The base name followed by "_".
std::string NamePrefix(std::string_view baseName);

// An entry's name as it is written to the destination.
std::string TargetName(std::string_view name, std::string_view prefix, NamingOptions options);

}  // namespace trekvoz
