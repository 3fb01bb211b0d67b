#include "copy/run/PlanPlaylists.h"

#include <span>

namespace trekvoz {

namespace {

std::optional<PlaylistsNotUpdated> BringInLine(std::span<const CardPlaylist> playlists,
                                               const CopyPlan& plan,
                                               const std::vector<ItemOutcome>& outcomes,
                                               platform::CardWriter& writer) {
    if (playlists.empty()) return std::nullopt;
    const std::vector<ListedFile> onCard = FilesOnCard(plan, outcomes);
    if (onCard == PlannedFiles(plan)) return std::nullopt;
    std::optional<PlaylistsNotUpdated> failed;
    for (const CardPlaylist& playlist : playlists) {
        if (playlist.sourceInPlace != SourceInPlace::None) continue;
        const platform::CopyResult rewritten = RewritePlaylist(playlist, onCard, writer);
        if (rewritten.ok()) continue;
        if (!failed) failed = PlaylistsNotUpdated{{}, rewritten.error()};
        failed->names.push_back(playlist.name);
    }
    return failed;
}

}  // namespace

std::optional<PlaylistRefused> WritePlanPlaylists(const CopyPlan& plan,
                                                  platform::CardWriter& writer) {
    const std::vector<ListedFile> files = PlannedFiles(plan);
    for (auto playlist = plan.playlists.begin(); playlist != plan.playlists.end(); ++playlist) {
        if (playlist->sourceInPlace != SourceInPlace::None) continue;
        const platform::CopyResult written = writer.Write(playlist->path, playlist->content(files));
        if (written.ok()) continue;
        const std::vector<ItemOutcome> nothingCopied(plan.items.size(), ItemOutcome::NotReached);
        return PlaylistRefused{
            playlist->path, written.error(),
            BringInLine({plan.playlists.begin(), playlist}, plan, nothingCopied, writer)};
    }
    return std::nullopt;
}

std::optional<PlaylistsNotUpdated> BringPlaylistsInLine(const CopyPlan& plan,
                                                        const std::vector<ItemOutcome>& outcomes,
                                                        platform::CardWriter& writer) {
    return BringInLine(plan.playlists, plan, outcomes, writer);
}

}  // namespace trekvoz
