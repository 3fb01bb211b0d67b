#pragma once

#include <string>
#include <string_view>

namespace trekvoz {

// A name as Windows-1251 can spell it, for a player that reads its playlist in that code page:
// every character it has stays (Cyrillic, Ukrainian and Belarusian letters, "№", "—" …); a
// letter with marks it lacks loses them, by Unicode decomposition ("é" becomes "e"); a lone
// mark goes; anything else becomes "_". The name is composed first, so a decomposed "й" stays
// "й". A name of marks alone is "_".
std::string Windows1251Spelling(std::string_view name);

}  // namespace trekvoz
