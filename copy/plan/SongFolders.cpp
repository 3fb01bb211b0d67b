#include "copy/plan/SongFolders.h"

#include <algorithm>

namespace trekvoz {

std::string_view SongFolders::FolderOf(std::size_t song) const {
    if (perFolder == 0) return {};
    return names[song / perFolder];
}

SongFolders SplitIntoFolders(std::size_t songs, std::size_t perFolder) {
    SongFolders folders{perFolder, {}};
    if (perFolder == 0) return folders;
    const std::size_t count = (songs + perFolder - 1) / perFolder;
    const std::size_t width = std::max<std::size_t>(2, std::to_string(count).size());
    folders.names.reserve(count);
    for (std::size_t number = 1; number <= count; ++number) {
        std::string name = std::to_string(number);
        name.insert(0, width - name.size(), '0');
        folders.names.push_back(std::move(name));
    }
    return folders;
}

bool IsSongFolderName(std::string_view name) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return name.size() >= 2 && std::ranges::all_of(name, digit) &&
           name.find_first_not_of('0') != std::string_view::npos;
}

}  // namespace trekvoz
