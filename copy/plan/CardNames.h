#pragma once

#include <string>
#include <string_view>

namespace trekvoz {

// The longest name FAT, exFAT and NTFS hold, in UTF-16 code units; Linux also allows no
// more UTF-8 bytes than that in one name.
inline constexpr std::size_t kMaxNameLength = 255;

// The shortest limit of characters a player may set for the names of its songs: room for an
// extension of up to eight characters and a clash number of up to five digits. A shorter
// limit is taken as this one.
inline constexpr std::size_t kShortestNameLimit = 16;

// How many characters (code points) a name may have, its extension included, besides the
// card's own limits: 0 is the card's own, kMaxNameLength.
using NameLimit = std::size_t;

// A name every memory card can hold, from a name the run would create (after translit and
// prefix): the characters FAT, exFAT and NTFS refuse (" * / : < > ? \ | and code points
// below 32) become "_"; trailing dots and blanks go; a device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, in any case and with any extension) gets "_" after it; a name too long for
// the card or for `limit` is shortened before its extension, at a character boundary, and the
// shortened part loses its trailing dots and blanks. A name that this leaves empty is "_"; an
// empty name stays empty. A name valid on Windows and within the limit comes back as it is.
std::string CardSafeName(std::string_view name, NameLimit limit = 0);

// A card-safe name told apart by its number: " (2)" before the extension, "_(2)" while names
// are transliterated (which leaves no blanks in them), the stem shortened so that the name
// still fits the card and `limit`.
std::string NumberedName(std::string_view name, int number, bool translit, NameLimit limit = 0);

}  // namespace trekvoz
