#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "copy/record/CardRecord.h"

namespace trekvoz {

// One file of the card's record as the JSON object its entry is, on one line: written as Qt
// writes the compact form of that object, so that a checksum over the lines is the one an
// older version of the program computes over the file parsed whole (keys in byte order,
// integers in decimal, strings in UTF-8 with '"', '\' and the control characters escaped).
// Text that is not UTF-8 is written as Qt reads it (U+FFFD for each bad sequence), which is
// what the record read back holds.
void AppendRecordEntry(std::string& line, const RecordedFile& file);

// The entry the JSON object `json` holds; nothing when it is not one the program writes. A
// field the program does not know is passed over.
std::optional<RecordedFile> ParseRecordEntry(std::string_view json);

// The one hex form of the record's numbers (its hashes, its checksum): `digits` lower-case
// digits, zeros in front.
inline constexpr std::size_t kRecordHexDigits = 16;
void AppendHex(std::string& text, std::uint64_t value, std::size_t digits = kRecordHexDigits);
// A number of kRecordHexDigits such digits (either case); nothing for anything else.
std::optional<std::uint64_t> ParseHex(std::string_view text);

}  // namespace trekvoz
