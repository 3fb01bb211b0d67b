#include "core/TrackList.h"

#include <cmath>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/text/Ascii.h"
#include "platform/text/SizeText.h"

namespace trekvoz {

double SizeInMegabytes(std::uint64_t bytes) {
    // b * 100 is exact in a double for every size below 90 TB and the division by 2^20 is
    // exact, so nearbyint sees the true quotient and breaks ties to even.
    const double hundredths = std::nearbyint(static_cast<double>(bytes) * 100.0 / 1048576.0);
    // 131,072 bytes are 12.5 hundredths, which round to 12 and give 0.12; 393,216 bytes are 37.5,
    // which round to 38 and give 0.38.
    return hundredths / 100.0;
}

double TrackList::TotalSizeMB() const {
    return SizeInMegabytes(TotalBytes);
}

void AddTrackFile(TrackList& list, const std::string& path, const platform::NumberFormat& numbers) {
    const platform::PathStatus status = platform::ProbePath(path);
    AddTrackFile(list, path, status.kind == platform::EntryKind::File ? status.size : 0, numbers);
}

void AddTrackFile(TrackList& list, const std::string& path, std::uint64_t sizeBytes,
                  const platform::NumberFormat& numbers, TrackDetails details) {
    list.LastSizeMB = SizeInMegabytes(sizeBytes);
    list.NameQueue.Add(std::string(platform::NamePart(path)));
    list.SizeQueue.Add(platform::FormatSizeText(list.LastSizeMB, numbers));
    list.SourceQueue.Add(path);
    details.bytes = sizeBytes;
    list.Details.push_back(std::move(details));
    list.TotalBytes += sizeBytes;
}

// The size totals stay untouched, as there is no file to measure.
void AddMissingEntry(TrackList& list, const std::string& line, TrackDetails details) {
    list.NameQueue.Add(line);
    list.SizeQueue.Add(std::string(kNotFoundSize));
    list.SourceQueue.Add(std::string(kMissingSource));
    list.Details.push_back(std::move(details));
}

void ClearTrackQueues(TrackList& list) {
    list.NameQueue.Clear();
    list.SizeQueue.Clear();
    list.SourceQueue.Clear();
    list.Details.clear();
}

bool TrackList::RemoveEntry(std::int32_t position) {
    // This first Delete also checks the range; with the queues in step, the steps below then have
    // a valid position.
    if (!NameQueue.Delete(position)) return false;
    SizeQueue.Delete(position);
    SourceQueue.Delete(position);
    Details.erase(Details.begin() + (position - 1));
    return true;
}

std::int32_t TrackList::RemoveEntries(std::span<const std::int32_t> positions) {
    const std::int32_t count = Count();
    std::vector<bool> goes(static_cast<std::size_t>(count) + 1);
    for (const std::int32_t position : positions)
        if (position >= 1 && position <= count) goes[static_cast<std::size_t>(position)] = true;
    // Each queue goes round once: every entry is taken from the front and the kept ones are
    // put back at the end, so the queues stay in step.
    std::vector<TrackDetails> keptDetails;
    for (std::int32_t position = 1; position <= count; ++position) {
        std::string name = NameQueue.Extract();
        std::string size = SizeQueue.Extract();
        std::string source = SourceQueue.Extract();
        if (goes[static_cast<std::size_t>(position)]) continue;
        NameQueue.Add(std::move(name));
        SizeQueue.Add(std::move(size));
        SourceQueue.Add(std::move(source));
        keptDetails.push_back(std::move(Details[static_cast<std::size_t>(position - 1)]));
    }
    Details = std::move(keptDetails);
    return count - Count();
}

bool PassesMp3Filter(std::string_view name, bool onlyMp3) {
    if (!onlyMp3) return true;
    return platform::EqualsIgnoringAsciiCase(platform::Extension(name), ".mp3");
}

}  // namespace trekvoz
