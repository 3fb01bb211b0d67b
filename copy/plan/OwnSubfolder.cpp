#include "copy/plan/OwnSubfolder.h"

#include <algorithm>

#include "copy/record/CardRecord.h"
#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"

namespace trekvoz {

namespace {

bool IsOwnSubfolder(const ProgramState& state, const std::string& folder,
                    const std::string& onDisk) {
    if (platform::NamePart(folder).empty()) return false;
    if (state.UnfinishedRunFolders.contains(folder)) return true;
    const std::string playlist(platform::NamePart(state.PlaylistFile));
    const CardRecord record = ReadCardRecord(onDisk + "/");
    return std::ranges::any_of(record.Files(), [&](const RecordedFile* file) {
        return std::ranges::find(file->playlists, playlist) != file->playlists.end();
    });
}

}  // namespace

std::optional<std::string> SubfolderRefusal(const ProgramState& state, const std::string& folder) {
    const platform::PathStatus there = platform::ProbePath(folder);
    if (there.kind != platform::EntryKind::Directory) return std::nullopt;
    if (IsOwnSubfolder(state, folder, there.diskPath)) return std::nullopt;
    return there.diskPath +
           "\nЭту папку создала не программа trekvoz для этого плейлиста. Чтобы копировать в "
           "неё, выберите её папкой назначения и снимите флажок «Создать папку с именем "
           "плейлиста». Чтобы программа создала новую папку, переименуйте или удалите эту.";
}

}  // namespace trekvoz
