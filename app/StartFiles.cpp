/*
 * Sorts the given files by kind, writes a line for each one it leaves out, and hands the rest to
 * the window in a single call.
 */
#include "app/StartFiles.h"

#include <algorithm>

#include "core/FileKinds.h"
#include "platform/system/FileSystem.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

void ReportLeftOut(std::ostream& errors, const char* why, const std::string& file) {
    errors << "trekvoz: " << why << "; пропущен: " << file << '\n';
}

}  // namespace

void OpenStartFiles(TForm1& form, const std::vector<std::string>& files, std::ostream& errors) {
    FileSelection selection = SortFiles(files);
    for (const std::string& file : selection.extraPlaylists)
        ReportLeftOut(errors, "открывается только первый плейлист", file);
    for (const std::string& file : selection.others)
        ReportLeftOut(errors, "не плейлист и не музыкальный файл", file);
    // The predicate reports a missing file as it removes it; the others keep their order. Only the
    // music files are checked for existence here.
    std::erase_if(selection.musicFiles, [&](const std::string& file) {
        if (platform::FileExists(file)) return false;
        ReportLeftOut(errors, "файл не найден", file);
        return true;
    });
    form.OpenFiles(selection);
}

}  // namespace trekvoz
