#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/write/CardWriter.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

class CardRecord;

// The files of the card's record. Each holds a sequence number and a checksum. Where the
// destination renames, the record is the one file .trekvoz.json, replaced whole. Where it
// can't (a phone), the record can't replace itself at once: it is kept in two files,
// .trekvoz.json and .trekvoz.1.json; the newer valid one is read, and a new record is written
// over the other one, so a write cut short leaves the last whole record in place.
inline constexpr std::string_view kSecondRecordName = ".trekvoz.1.json";
// A file of a record read as damaged is kept beside under its name with this after it.
inline constexpr std::string_view kDamagedSuffix = ".damaged";

// Which bound left files of the record out of its file.
enum class RecordCut {
    None,
    Files,  // more files than the record takes
    Bytes,  // their entries together larger than the record takes
};

struct RecordBounds {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

// One file of the record: JSON, one entry a line, keys in order; its sequence number and, over
// its compact form (no line breaks) without it, the XXH3-64 checksum. As many files as the
// bounds take, in name order (CardRecord's bounds unless others are given).
struct RecordFile {
    std::string bytes;
    RecordCut cut = RecordCut::None;
};
RecordFile RecordPairFile(const CardRecord& record, std::uint64_t sequence);
RecordFile RecordPairFile(const CardRecord& record, std::uint64_t sequence,
                          const RecordBounds& bounds);

// The sequence number of a file of the record, its files put into `record`; nothing, and
// `record` left as it was, when the file is damaged. A file an older version wrote is read
// too: indented, and with no sequence number or checksum before the pair (numbered 0).
std::optional<std::uint64_t> ParseRecordPairFile(std::string_view bytes, CardRecord& record);

// The newer valid record of the pair in `folder` (ending in "/"): empty when neither file is
// there, and marked damaged when a file is there but neither is valid.
CardRecord ReadRecordPair(const std::string& folder);

// What writing the record did.
struct RecordWritten {
    platform::CopyResult result;
    RecordCut cut = RecordCut::None;
};

// Writes `record`: as .trekvoz.json where the writer's destination renames, numbered after a
// valid .trekvoz.1.json; else over the older (or damaged, or missing) file of the pair,
// numbered after the newer. With
// `keepDamaged`, each file of the pair that is there is first kept beside under its name and
// kDamagedSuffix: renamed where the destination renames, else copied (a file that can't be read
// holds nothing to keep).
RecordWritten WriteRecordPair(platform::CardWriter& writer, const std::string& folder,
                              const CardRecord& record, bool keepDamaged);

}  // namespace trekvoz
