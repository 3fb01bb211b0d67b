#include "copy/plan/CopyOptions.h"

#include "copy/plan/CardNames.h"
#include "copy/plan/ListedFileText.h"
#include "copy/plan/Naming.h"
#include "copy/plan/PlayerPlaylist.h"
#include "copy/plan/SiemensPlaylist.h"
#include "platform/system/FileSystem.h"

namespace trekvoz {

namespace {

// DestFolder with the "/" a run adds to it.
std::string DestinationFolder(const ProgramState& state) {
    std::string folder = state.DestFolder;
    if (folder.back() != '/') folder += '/';
    return folder;
}

// How the player's playlist in `folder` writes its paths.
PlaylistPaths PathsIn(const std::string& folder, PathStyle style) {
    PlaylistPaths paths{style, {}};
    // The card's root is the mount point; only this style asks for it.
    if (style == PathStyle::FromRootBackslash)
        paths.folderBelowRoot = FolderBelowRoot(folder, platform::VolumeRoot(folder));
    return paths;
}

}  // namespace

NamingOptions NamingOf(const CopyOptions& options) {
    const PlayerSettings& player = options.player;
    const bool m3u =
        options.writeM3u8 && player.playlistFormat == PlayerSettings::PlaylistFormat::M3u;
    return {options.translit, options.prefixed, static_cast<NameLimit>(player.nameLength), m3u};
}

std::string SubfolderOf(const ProgramState& state, const CopyOptions& options) {
    const std::string baseName = PlaylistBaseName(state.PlaylistFile, options.translit);
    return DestinationFolder(state) + CardSafeName(Spelt(baseName, NamingOf(options)));
}

PlanOptions PlanOptionsFor(const ProgramState& state, const CopyOptions& options,
                           std::string folder) {
    const std::string baseName = PlaylistBaseName(state.PlaylistFile, options.translit);
    PlanOptions plan;
    plan.folder = std::move(folder);
    plan.playlistFile = state.PlaylistFile;
    plan.prefix = NamePrefix(baseName);
    plan.naming = NamingOf(options);
    plan.onlyMp3 = state.OnlyMp3;
    plan.destination = state.Destination;
    plan.conversion = options.conversion;
    plan.shaping = options.shaping;
    const PlayerSettings& player = options.player;
    if (player.limitFilesPerFolder)
        plan.songsPerFolder = static_cast<std::size_t>(player.filesPerFolder);
    if (options.writeMpl) plan.playlists.push_back(SiemensPlaylist(baseName));
    if (options.writeM3u8)
        plan.playlists.push_back(PlayerPlaylist(baseName, options.player.playlistFormat,
                                                PathsIn(plan.folder, options.player.pathStyle)));
    return plan;
}

std::string PlanFolder(const ProgramState& state, const CopyOptions& options) {
    return options.makeSubfolder ? SubfolderOf(state, options) + "/" : DestinationFolder(state);
}

std::optional<CopyPlan> PlanOfNextRun(ProgramState& state, const CopyOptions& options,
                                      const CardRecord* record,
                                      const platform::FolderListing* listing,
                                      SongFolderListings songFolderListings) {
    if (state.DestFolder.empty()) return std::nullopt;
    PlanOptions planOptions = PlanOptionsFor(state, options, PlanFolder(state, options));
    planOptions.record = record;
    planOptions.listing = listing;
    planOptions.songFolderListings = std::move(songFolderListings);
    return MakeCopyPlan(state.tracks(), planOptions);
}

}  // namespace trekvoz
