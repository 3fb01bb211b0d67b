/*
 * Makes a uniquely named folder with mkdtemp and deletes it in the destructor, where errors are
 * dropped because cleaning up must not throw. The other methods build paths below that folder or,
 * being static, read any path given.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace trekvoz::testing {

TempDir::TempDir() {
    // mkdtemp replaces the six X in this very string, so path_ is taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "trekvoz-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and folders; give write access back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows links and could reach a file outside the folder. A folder
        // gets its rights back before the iterator steps into it.
        if (!it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::at(std::string_view relative) const {
    // An absolute `relative` would replace path_ instead of being joined to it.
    return (path_ / relative).string();
}

std::string TempDir::write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << file;
    return file.string();
}

std::string TempDir::mkdir(std::string_view relative) const {
    const std::filesystem::path folder = path_ / relative;
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string TempDir::read(const std::string& path) {
    // A file that can't be opened yields an empty string, so a log can be polled before it exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> TempDir::Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator gives names in no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace trekvoz::testing
