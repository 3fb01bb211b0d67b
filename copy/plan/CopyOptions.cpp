#include "copy/plan/CopyOptions.h"

#include "copy/plan/CardNames.h"
#include "copy/plan/M3u8Playlist.h"
#include "copy/plan/Naming.h"
#include "copy/plan/SiemensPlaylist.h"

namespace trekvoz {

namespace {

// DestFolder with the "/" a run adds to it.
std::string DestinationFolder(const ProgramState& state) {
    std::string folder = state.DestFolder;
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string SubfolderOf(const ProgramState& state, bool translit) {
    return DestinationFolder(state) + CardSafeName(PlaylistBaseName(state.PlaylistFile, translit));
}

PlanOptions PlanOptionsFor(const ProgramState& state, const CopyOptions& options,
                           std::string folder) {
    const std::string baseName = PlaylistBaseName(state.PlaylistFile, options.translit);
    PlanOptions plan;
    plan.folder = std::move(folder);
    plan.playlistFile = state.PlaylistFile;
    plan.prefix = NamePrefix(baseName);
    plan.naming = {options.translit, options.prefixed};
    plan.onlyMp3 = state.OnlyMp3;
    plan.destination = state.Destination;
    plan.conversion = options.conversion;
    plan.shaping = options.shaping;
    if (options.writeMpl) plan.playlists.push_back(SiemensPlaylist(baseName));
    if (options.writeM3u8) plan.playlists.push_back(M3u8Playlist(baseName));
    return plan;
}

std::string PlanFolder(const ProgramState& state, const CopyOptions& options) {
    return options.makeSubfolder ? SubfolderOf(state, options.translit) + "/"
                                 : DestinationFolder(state);
}

std::optional<CopyPlan> PlanOfNextRun(ProgramState& state, const CopyOptions& options,
                                      const CardRecord* record,
                                      const platform::FolderListing* listing) {
    if (state.DestFolder.empty()) return std::nullopt;
    PlanOptions planOptions = PlanOptionsFor(state, options, PlanFolder(state, options));
    planOptions.record = record;
    planOptions.listing = listing;
    return MakeCopyPlan(state.tracks(), planOptions);
}

}  // namespace trekvoz
