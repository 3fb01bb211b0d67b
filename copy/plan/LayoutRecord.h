#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "copy/record/CardRecord.h"
#include "platform/system/FolderListing.h"
#include "platform/write/CardWriter.h"

namespace trekvoz {

// The card's record of a plan's folder and of its numbered sub-folders (SongFolders) held as
// one: each folder keeps a record file of its own, and in the whole a file of a sub-folder goes
// by its path below the plan's folder, "01/Song.mp3".

// The sub-folder a name of the whole is in, and its name there: "01/Song.mp3" is "Song.mp3" in
// "01"; a name of the plan's folder itself is in "".
std::pair<std::string_view, std::string_view> SplitLayoutName(std::string_view name);

// The numbered sub-folders of the listed folder, in order; of `folder` (ending in "/"), as it
// is now.
std::vector<std::string> SongFoldersIn(const platform::FolderListing& listing);
std::vector<std::string> SongFoldersIn(const std::string& folder);

// Adds `record`, the sub-folder's own, to `layout`, each name below the sub-folder; a damaged one
// marks `layout` damaged in that sub-folder.
void AddSongFolderRecord(CardRecord& layout, const std::string& subfolder,
                         const CardRecord& record);

// The part of `layout` that `folder` keeps (a numbered sub-folder; "" for the plan's folder),
// its names in that folder.
CardRecord FolderRecord(const CardRecord& layout, std::string_view folder);

// `own`, the record of `folder` (ending in "/"), with those of the numbered sub-folders there.
CardRecord ReadLayoutRecord(const std::string& folder, CardRecord own);

// Writes the part of `layout` each folder keeps into it (WriteCardRecord), each record that
// `before` (the record read when the run began) found damaged kept beside: the plan's folder, and
// each numbered sub-folder there that has files of `layout` or a record file already (another
// folder of digits is the user's). The result is the first failure, and the cut of any.
RecordWritten WriteLayoutRecord(platform::CardWriter& writer, const std::string& folder,
                                const CardRecord& layout, const CardRecord& before);

}  // namespace trekvoz
