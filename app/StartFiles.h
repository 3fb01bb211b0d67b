#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trekvoz {

class TForm1;

// Opens the command line's files in the window: the first playlist, then the music files.
// What is left out is said on `errors`: further playlists, files of neither kind, and music
// files that aren't there.
void OpenStartFiles(TForm1& form, const std::vector<std::string>& files, std::ostream& errors);

}  // namespace trekvoz
