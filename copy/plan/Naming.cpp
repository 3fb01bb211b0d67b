#include "copy/plan/Naming.h"

#include "copy/plan/Windows1251Spelling.h"
#include "platform/system/PathParts.h"
#include "translit/Translit.h"

namespace trekvoz {

std::string PlaylistBaseName(std::string_view playlistFile, bool translit) {
    // For ".m3u" and ".pls" this drops the last four characters, as it always did.
    const std::string_view name = platform::NamePart(playlistFile);
    std::string base(platform::WithoutExtension(name));
    return translit ? Translit(base) : base;
}

std::string NamePrefix(std::string_view baseName) {
    return std::string(baseName) + "_";
}

std::string TargetName(std::string_view name, std::string_view prefix, NamingOptions options) {
    std::string target = options.translit ? Translit(name) : std::string(name);
    return options.prefixed ? std::string(prefix) + target : target;
}

std::string Spelt(std::string_view name, const NamingOptions& options) {
    return options.windows1251 ? Windows1251Spelling(name) : std::string(name);
}

}  // namespace trekvoz
