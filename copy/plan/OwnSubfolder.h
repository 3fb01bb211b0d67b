#pragma once

#include <optional>
#include <string>

#include "core/ProgramState.h"

namespace trekvoz {

// The message of a run refused because the playlist's sub-folder exists and is not the
// program's own for the playlist.
inline constexpr const char* kSubfolderExists = "Директория с таким именем уже существует.";

// Whether a run into the sub-folder `folder` (SubfolderOf) is refused, and then what the box
// says below kSubfolderExists: the folder as spelt on disk, and what the user can do. A folder
// not there yet is made by the run; the program's own for the open playlist takes the run as a
// stopped run's resume would: an unfinished run of this session made it, or its card's record
// lists a file for the playlist. The destination itself, named by an empty base name, is never
// the sub-folder.
std::optional<std::string> SubfolderRefusal(const ProgramState& state, const std::string& folder);

}  // namespace trekvoz
