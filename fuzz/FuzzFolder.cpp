/*
 * Lays out a temporary tree of small files on the first call of Get() and returns the same folder
 * afterwards. The constructor keeps the root path twice: in the object, and in a separate string
 * from which RemoveRoot deletes the tree at normal exit.
 */
#include "fuzz/FuzzFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace trekvoz::fuzz {

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string& RootToRemove() {
    static std::string root;
    return root;
}

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(RootToRemove(), ignored);
}

}  // namespace

const FuzzFolder& FuzzFolder::Get() {
    static const FuzzFolder folder;
    return folder;
}

FuzzFolder::FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trekvoz-fuzz-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    // This first call constructs the static string before atexit registers RemoveRoot, so at exit
    // the handler runs before the string is destroyed; the folder object itself is already gone by
    // then.
    RootToRemove() = root_;
    std::atexit(RemoveRoot);

    const std::filesystem::path root(root_);
    WriteFile(root / "a.mp3", "ID3 a");
    WriteFile(root / "Песня.mp3", "ID3 песня");
    WriteFile(root / "Motörhead.mp3", "ID3 western");  // named in Windows-1252 or a URL
    WriteFile(root / "a b.mp3", "ID3 blank");          // %20 in a URL
    WriteFile(root / "Music" / "Track 01.MP3", "ID3 track");
    WriteFile(root / "Кино" / "Группа крови.mp3", "ID3 кино");
    WriteFile(root / "Кино" / "cover.jpg", "JFIF");
    std::filesystem::create_directories(root / "empty folder");
    // Only the path is set here; the nested playlist below is also written.
    playlist_ = (root / "list.m3u").string();
    nestedPlaylist_ = (root / "Кино" / "list.m3u").string();
    WriteFile(nestedPlaylist_, "#EXTM3U\n");
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace trekvoz::fuzz
