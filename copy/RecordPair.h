#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "copy/CardRecord.h"
#include "platform/write/CardWriter.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// Each record file holds a sequence number and a checksum. Where the destination renames, the
// record is the one file .trekvoz.json, replaced whole. Where it can't (a phone), the record
// can't replace itself at once: it is kept in two files, .trekvoz.json and .trekvoz.1.json;
// the newer valid one is read, and a new record is written over the other one, so a write cut
// short leaves the last whole record in place.
inline constexpr std::string_view kSecondRecordName = ".trekvoz.1.json";

// One file of the pair: the record's JSON with its sequence number and, over both, the
// XXH3-64 checksum.
std::string RecordPairFile(const CardRecord& record, std::uint64_t sequence);

// The record and sequence number a file of the pair holds; nothing when it is damaged.
struct SequencedRecord {
    CardRecord record;
    std::uint64_t sequence = 0;
};
std::optional<SequencedRecord> ParseRecordPairFile(std::string_view bytes);

// The newer valid record of the pair in `folder` (ending in "/"); empty when neither is. A
// .trekvoz.json written by a replacing write (no sequence number) counts as the oldest.
CardRecord ReadRecordPair(const std::string& folder);

// Writes `record` numbered after the newer file: as .trekvoz.json where the writer's
// destination renames, else over the older (or damaged, or missing) file of the pair.
platform::CopyResult WriteRecordPair(platform::CardWriter& writer, const std::string& folder,
                                     const CardRecord& record);

}  // namespace trekvoz
