// The card's record read from any bytes, as a plain record and as a file of the pair. What
// either gives names plain files only, and written again reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "copy/record/CardRecord.h"
#include "copy/record/RecordPair.h"
#include "fuzz/Check.h"

namespace {

using trekvoz::fuzz::Check;

void CheckNames(const trekvoz::CardRecord& record) {
    for (const trekvoz::RecordedFile* file : record.Files())
        Check(!file->name.empty() && file->name != "." && file->name != ".." &&
              file->name.find('/') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const CardRecord plain = CardRecord::Parse(bytes);
    CheckNames(plain);
    const std::string json = plain.ToJson();
    Check(CardRecord::Parse(json).ToJson() == json);

    CardRecord read;
    if (const std::optional<std::uint64_t> sequence = ParseRecordPairFile(bytes, read)) {
        CheckNames(read);
        CardRecord again;
        const std::optional<std::uint64_t> againSequence =
            ParseRecordPairFile(RecordPairFile(read, *sequence).bytes, again);
        Check(againSequence == sequence && again.ToJson() == read.ToJson());
    }
    return 0;
}
