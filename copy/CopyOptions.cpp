#include "copy/CopyOptions.h"

#include "copy/CardNames.h"
#include "copy/M3u8Playlist.h"
#include "copy/Naming.h"
#include "copy/SiemensPlaylist.h"

namespace trekvoz {

std::string SubfolderOf(const std::string& folder, const ProgramState& state, bool translit) {
    return folder + CardSafeName(PlaylistBaseName(state.PlaylistFile, translit));
}

PlanOptions PlanOptionsFor(const ProgramState& state, const CopyOptions& options,
                           std::string folder) {
    const std::string baseName = PlaylistBaseName(state.PlaylistFile, options.translit);
    PlanOptions plan;
    plan.folder = std::move(folder);
    plan.prefix = NamePrefix(baseName);
    plan.naming = {options.translit, options.prefixed};
    plan.onlyMp3 = state.OnlyMp3;
    if (options.writeMpl) plan.playlists.push_back(SiemensPlaylist(baseName));
    if (options.writeM3u8) plan.playlists.push_back(M3u8Playlist(baseName));
    return plan;
}

std::optional<CopyPlan> PlanOfNextRun(ProgramState& state, const CopyOptions& options) {
    if (state.DestFolder.empty()) return std::nullopt;
    std::string folder = state.DestFolder;
    if (folder.back() != '/') folder += '/';
    if (options.makeSubfolder) folder = SubfolderOf(folder, state, options.translit) + "/";
    return MakeCopyPlan(state.tracks(), PlanOptionsFor(state, options, std::move(folder)));
}

}  // namespace trekvoz
