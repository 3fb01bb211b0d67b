#include "copy/plan/LayoutRecord.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "copy/plan/SongFolders.h"
#include "copy/record/RecordPair.h"
#include "platform/system/FileSystem.h"

namespace trekvoz {

std::pair<std::string_view, std::string_view> SplitLayoutName(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) return {{}, name};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

std::vector<std::string> SongFoldersIn(const platform::FolderListing& listing) {
    std::vector<std::string> folders = listing.Folders();
    std::erase_if(folders, [](const std::string& name) { return !IsSongFolderName(name); });
    return folders;
}

std::vector<std::string> SongFoldersIn(const std::string& folder) {
    // Only names of digits are looked at: a folder of many files is read, not looked up.
    std::vector<std::string> folders;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().native();
        if (IsSongFolderName(name) &&
            entry->symlink_status(error).type() == std::filesystem::file_type::directory)
            folders.push_back(std::move(name));
    }
    std::ranges::sort(folders);
    return folders;
}

void AddSongFolderRecord(CardRecord& layout, const std::string& subfolder,
                         const CardRecord& record) {
    if (record.damaged()) layout.MarkDamaged(subfolder);
    for (const RecordedFile* file : record.Files()) {
        RecordedFile below = *file;
        below.name = subfolder + "/" + below.name;
        layout.Add(std::move(below));
    }
}

CardRecord FolderRecord(const CardRecord& layout, std::string_view folder) {
    CardRecord record;
    if (layout.DamagedIn(folder)) record.MarkDamaged();
    for (const RecordedFile* file : layout.Files()) {
        const auto [in, name] = SplitLayoutName(file->name);
        if (in != folder) continue;
        RecordedFile own = *file;
        own.name = std::string(name);
        record.Add(std::move(own));
    }
    return record;
}

CardRecord ReadLayoutRecord(const std::string& folder, CardRecord own) {
    for (const std::string& subfolder : SongFoldersIn(folder))
        AddSongFolderRecord(own, subfolder, ReadCardRecord(folder + subfolder + "/"));
    return own;
}

RecordWritten WriteLayoutRecord(platform::CardWriter& writer, const std::string& folder,
                                const CardRecord& layout, const CardRecord& before) {
    RecordWritten written =
        WriteCardRecord(writer, folder, FolderRecord(layout, {}), before.DamagedIn({}));
    for (const std::string& subfolder : SongFoldersIn(folder)) {
        const std::string path = folder + subfolder + "/";
        const CardRecord part = FolderRecord(layout, subfolder);
        const bool damaged = before.DamagedIn(subfolder);
        // A folder of digits that the program never wrote into is the user's.
        if (part.empty() && !damaged &&
            !platform::FileExists(path + std::string(CardRecord::kFileName)) &&
            !platform::FileExists(path + std::string(kSecondRecordName)))
            continue;
        const RecordWritten own = WriteCardRecord(writer, path, part, damaged);
        if (written.result.ok()) written.result = own.result;
        if (written.cut == RecordCut::None) written.cut = own.cut;
    }
    return written;
}

}  // namespace trekvoz
