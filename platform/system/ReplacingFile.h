#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

// The new content of a file, written to a temporary file in the target's folder and renamed
// over the target by Commit(). Left uncommitted, it removes the temporary file, so a failure
// leaves no partial file and whatever was at the target untouched.
class ReplacingFile final {
  public:
    // Nothing when the target can't be replaced: its folder is missing, a directory is there,
    // or a file there has no write permission at all (refused for root too, like Windows'
    // read-only attribute). A symbolic link at the target is replaced, never followed. The
    // target is resolved with Windows rules, so a file of that name in other letter case is
    // replaced under its name on disk.
    static std::optional<ReplacingFile> Open(std::string_view target);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Where the new content goes.
    int fd() const { return fd_.get(); }

    // Flushes the data to the medium, renames it over the target and flushes the folder.
    bool Commit();

  private:
    ReplacingFile(std::string target, std::string tempPath, UniqueFd fd);

    std::string target_;    // as spelt on disk
    std::string tempPath_;  // empty once renamed
    UniqueFd fd_;
};

// Writes all of `bytes` to `fd`, resuming after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace trekvoz::platform
