#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::platform {

// The whole content of a regular file (its path resolved like every file service's), or
// nothing when it can't be opened or read.
std::optional<std::string> ReadFileBytes(std::string_view path);

// Text that is valid UTF-8 as it stands (a byte-order mark dropped); any other is decoded
// from Windows-1251. Decided for the whole text, not per line.
std::string DecodeText(std::string_view bytes);

// Lines end at CR LF or LF; a last line without a break is a line; a break at the very end
// adds none. A lone CR is an ordinary character.
std::vector<std::string> SplitLines(std::string_view text);

// ReadFileBytes, DecodeText and SplitLines together; nothing when the file can't be read.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path);

}  // namespace trekvoz::platform
