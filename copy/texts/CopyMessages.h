#pragma once

#include <string>
#include <vector>

#include "copy/run/PlanPlaylists.h"
#include "platform/write/CopyError.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// The cause of a failure in plain Russian, as the messages end with it: the one place an errno
// becomes words, never a bare number. On a phone, a refusal to take files adds what the user
// can do instead.
std::string CauseText(const platform::CopyError& error,
                      platform::DestinationKind destination = platform::DestinationKind::Card);

// "Произошла ошибка при копировании файла <source>: <cause>".
std::string CopyFailureMessage(
    const std::string& source, const platform::CopyError& error,
    platform::DestinationKind destination = platform::DestinationKind::Card);

// "Ошибка. Неудаётся создать файл <path>: <cause>.", for a playlist the run writes.
std::string CreateFailureMessage(
    const std::string& path, const platform::CopyError& error,
    platform::DestinationKind destination = platform::DestinationKind::Card);

// CreateFailureMessage for the playlist the card refused before the first copy, and
// NotUpdatedText after it for those written before it that could not be brought back in line.
std::string PlaylistRefusedMessage(
    const PlaylistRefused& refused,
    platform::DestinationKind destination = platform::DestinationKind::Card);

// "Не удалось создать папку <folder>: <cause>", for the sub-folder a run makes.
std::string FolderFailureMessage(
    const std::string& folder, const platform::CopyError& error,
    platform::DestinationKind destination = platform::DestinationKind::Card);

// What the report's first line calls a destination that is not a plain card; empty for one.
std::string DestinationName(platform::DestinationKind destination);

// Added to the message of a run whose playlists could not be brought in line with the card:
// "Плейлист <name> не обновлён", or for several "Плейлисты <a> и <b> не обновлены".
std::string NotUpdatedText(const std::vector<std::string>& names);

}  // namespace trekvoz
