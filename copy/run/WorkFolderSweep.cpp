#include "copy/run/WorkFolderSweep.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "copy/record/CardRecord.h"
#include "copy/record/FileAgainstRecord.h"
#include "platform/system/DirHandle.h"
#include "platform/system/FileSystem.h"
#include "platform/write/NoReplaceRename.h"
#include "platform/write/ReplacingFile.h"
#include "platform/write/TargetFile.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz {

namespace {

// What the record says of a file found in the work folder.
enum class Recorded {
    Same,     // listed, with its size and the hash of its bytes
    Differs,  // listed, with another size, other bytes or bytes that cannot be read
    Unknown,  // not listed, or listed with no hash to tell
};

Recorded AsRecorded(const CardRecord& record, const std::string& name, const std::string& path) {
    const RecordedFile* listed = record.Find(name);
    if (listed == nullptr) return Recorded::Unknown;
    const AgainstRecord now = CompareWithRecord(path, listed->size, listed->hash);
    if (now == AgainstRecord::Same) return Recorded::Same;
    return now == AgainstRecord::SameSize ? Recorded::Unknown : Recorded::Differs;
}

// Whether `name` is free in `folder`, as the card compares names (ignoring case).
bool NameFree(const std::string& folder, const std::string& name) {
    return platform::PathResolver().FindInFolder(folder, name).kind == platform::EntryKind::Missing;
}

// The whole files in the work folder: regular files under names of their own, none of those
// `keep` gives, asked for only when there is one.
std::vector<std::string> WholeFilesIn(const std::string& work,
                                      const std::function<platform::FileIds()>& keep) {
    std::vector<std::string> names;
    const platform::DirHandle dir(opendir(work.c_str()));
    if (!dir) return names;
    while (const dirent* item = readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == ".." || platform::IsTempFileName(name)) continue;
        if (RegularFileSize(work + name)) names.push_back(name);
    }
    if (names.empty() || !keep) return names;
    const platform::FileIds kept = keep();
    std::erase_if(names, [&](const std::string& name) {
        const std::optional<platform::FileId> id = platform::FileIdAt(work + name);
        return !id || kept.contains(*id);
    });
    return names;
}

}  // namespace

void PutBackWhatACutOffRunLeft(const std::string& folder, platform::DestinationTraits& destination,
                               const std::function<platform::FileIds()>& keep) {
    const std::string work = platform::TempFolderFor(folder);
    if (work == folder) return;  // no work folder
    bool moved = false;
    const auto moveBack = [&](const std::string& name) {
        moved =
            platform::RenameWithoutReplacing(work + name, folder + name, destination) == 0 || moved;
    };
    const std::vector<std::string> whole = WholeFilesIn(work, keep);
    if (whole.empty()) return;
    const std::string recordName(CardRecord::kFileName);
    if (std::ranges::find(whole, recordName) != whole.end() && NameFree(folder, recordName))
        moveBack(recordName);
    const CardRecord record = ReadCardRecord(folder);
    for (const std::string& name : whole) {
        if (name == recordName) continue;  // the folder has a record of its own
        switch (AsRecorded(record, name, work + name)) {
            case Recorded::Same:
                if (NameFree(folder, name))
                    moveBack(name);
                else if (AsRecorded(record, name, folder + name) == Recorded::Same)
                    (void)unlink((work + name).c_str());  // the same bytes are under the name
                break;
            case Recorded::Unknown:
                if (NameFree(folder, name)) moveBack(name);
                break;
            case Recorded::Differs:
                break;  // not what the program wrote: it doesn't take the name
        }
    }
    if (moved) (void)platform::SyncFolderOf(folder + ".");
}

}  // namespace trekvoz
