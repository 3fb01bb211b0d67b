#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "core/TrackList.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// Why nothing is deleted although deleting was asked for.
enum class NothingDeleted {
    NotFromPlaylist,  // the list was not read from a playlist
    MissingEntries,  // an entry of the list is «Не найден!»: its disk may not be plugged in
};

// What a run that keeps the card in step with `playlist` does to the files the playlist no
// longer lists: their entries in the card's record, as the record had them.
struct Deletions {
    std::vector<RecordedFile> files;           // no other playlist left: the file goes
    std::vector<RecordedFile> otherPlaylists;  // this playlist taken off, the file kept
    std::optional<NothingDeleted> nothingDeleted;
    std::uint64_t FreedBytes(std::uint64_t allocationUnit = 1) const;
};

// A recorded file is deleted only when all of these hold: it lists `playlist` among its
// playlists; the plan puts no file under its name (as the card compares names, ignoring
// case); its source is no entry of the list, whatever the mp3 filter shows; it is still on the
// card with the record's size; it is no file the run reads; and the record has the hash of its
// bytes, to be checked before the delete (an older record may not). A file that serves another
// playlist too only loses this one. Nothing at all while the list was not read from the
// playlist or while any entry is missing.
Deletions ChooseDeletions(const std::vector<const RecordedFile*>& recorded, const CopyPlan& plan,
                          TrackList& tracks, const std::string& playlist, bool listFromPlaylist);

// What deleting did: the names deleted, in order, those kept because their bytes are no longer
// the record's, and the failure that ended it, if any.
struct DeletionResult {
    std::vector<std::string> deleted;
    // Changed by hand since the program wrote them: the user's files now, not the program's.
    std::vector<std::string> changed;
    std::optional<platform::CopyError> failure;
    bool stopped = false;  // the songs after a stop were left alone
};

// Deletes `files` from `folder`, each only while it is still on the card with the record's
// size and hash, its bytes read just before (a file changed since stays, and so does one with no
// hash on record), then flushes the folder. Stops at the first failure, and on `stop` before
// the next file: the one being checked is deleted or kept whole.
DeletionResult DeleteChosen(const std::string& folder, const std::vector<RecordedFile>& files,
                            const std::stop_token& stop = {});

inline constexpr std::string_view kNothingDeletedNotFromPlaylist =
    "Ничего не удалено: список не из плейлиста.";
inline constexpr std::string_view kNothingDeletedMissingEntries =
    "Ничего не удалено: в списке есть ненайденные файлы.";
inline constexpr std::string_view kNoRoomWithoutDeleting =
    "Места на карте не хватит без удаления: ничего не записано.";

}  // namespace trekvoz
