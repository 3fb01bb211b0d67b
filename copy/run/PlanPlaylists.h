#pragma once

#include <optional>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunOutcome.h"
#include "platform/write/CardWriter.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// A playlist the card refused before the first copy, and those written before it that could
// not be brought back in line with the card.
struct PlaylistRefused {
    std::string path;
    platform::CopyError error;
    std::optional<PlaylistsNotUpdated> notUpdated;
};

// Writes each of the plan's playlists with every planned file, before the first copy. Each is
// written whole and flushed before it takes its name, so a full card or a failed close is
// reported like a file that could not be created, and leaves nothing of it. Should one fail,
// the ones written before it are brought back in line with the card (nothing will be copied),
// and the result says which failed and how (PlaylistRefusedMessage); nothing when all are
// written. A playlist whose place a file of the run holds is never written, here or at the end.
std::optional<PlaylistRefused> WritePlanPlaylists(const CopyPlan& plan,
                                                  platform::CardWriter& writer);

// At the end of a run: when the files on the card differ from the plan, rewrites every
// playlist of the plan to list only those. Says which could not be rewritten.
std::optional<PlaylistsNotUpdated> BringPlaylistsInLine(const CopyPlan& plan,
                                                        const std::vector<ItemOutcome>& outcomes,
                                                        platform::CardWriter& writer);

}  // namespace trekvoz
