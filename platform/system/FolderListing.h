#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/system/FileSystem.h"

namespace trekvoz::platform {

// A folder's entries, each as lstat saw it when the folder was listed: a card folder read once
// and looked in many times without asking the card again.
class FolderListing final {
  public:
    // Lists `folder` (its path resolved as PathResolver resolves it) through one descriptor of
    // it, each entry looked up relative to that; a folder that isn't there lists as absent.
    // Nothing when `stop` is requested before the last entry.
    static std::optional<FolderListing> Read(std::string_view folder,
                                             const std::stop_token& stop = {});

    bool exists() const { return exists_; }
    // The folder as spelt on disk, and which file it was with its time when it was listed.
    const std::string& diskPath() const { return diskPath_; }
    const FileStamp& stamp() const { return stamp_; }
    bool contains(const std::string& name) const { return entries_.contains(name); }
    // The names of its entries, and of the folders among them (a symbolic link is none), in
    // byte order.
    std::vector<std::string> Names() const;
    std::vector<std::string> Folders() const;

    // The entry `name` as PathResolver::FindInFolder finds it: the exact name, else one that
    // differs in letter case (the first in byte order).
    TargetStatus Find(std::string_view name) const;

  private:
    struct Entry {
        EntryKind kind = EntryKind::Missing;  // of the entry itself: a symbolic link is Other
        std::uint64_t size = 0;
        timespec modified{};
        FileId id;
    };

    bool exists_ = false;
    std::string diskPath_;
    FileStamp stamp_;
    std::unordered_map<std::string, Entry> entries_;
    // Case-folded name -> the first name in byte order that folds to it.
    std::unordered_map<std::string, std::string> folded_;
};

// Whether `folder` is still the folder `stamp` saw, with the same time: no entry was added,
// removed or renamed since.
bool FolderUnchanged(std::string_view folder, const FileStamp& stamp);

}  // namespace trekvoz::platform
