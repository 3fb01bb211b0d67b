#pragma once

#include <string>
#include <string_view>

#include "platform/system/FileSystem.h"
#include "platform/system/UniqueFd.h"
#include "platform/write/CopyError.h"

namespace trekvoz::platform {

// The new content of a file, written to a temporary file in the work folder of the target's
// folder (WorkFolder; beside the target when there is none) and renamed over the target by
// Commit(). Left uncommitted, it removes the temporary file, so a failure
// leaves no partial file and whatever was at the target untouched.
//
// The temporary file is locked (flock) from its creation until it has its name and is
// closed, so the start of a later run can tell a leftover of a cut-off copy from a file
// that another copy is still writing.
class ReplacingFile final {
  public:
    // `target` as spelt on disk (PathResolver::ResolveTarget). Refuses what CheckTarget
    // refuses.
    static CopyExpected<ReplacingFile> Create(std::string target);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Where the new content goes.
    int fd() const { return fd_.get(); }
    // Where it is until Commit(): the temporary file.
    const std::string& path() const { return tempPath_; }
    // Where Commit() puts it.
    const std::string& target() const { return target_; }
    // Never: the old file stays until the new one replaces it.
    bool oldTargetGone() const { return false; }

    // Flushes the data to the medium, so that Commit() has the rename left to do.
    CopyResult Flush();
    // Flushes the data to the medium (unless Flush() did), renames it over the target, closes
    // it and flushes the folder.
    CopyResult Commit();

  private:
    ReplacingFile(std::string target, std::string tempPath, UniqueFd fd);

    std::string target_;
    std::string tempPath_;  // empty once renamed
    UniqueFd fd_;
    bool flushed_ = false;
};

// Whether `name` is one of the temporary files' names.
bool IsTempFileName(std::string_view name);

// Removes the temporary files of cut-off copies from `folder`: ours by their name, and
// unlocked, so no copy is writing them; never one of `keep` (files a run reads). Best effort:
// what can't be removed stays.
void RemoveLeftoverTempFiles(const std::string& folder, const FileIds& keep = {});

}  // namespace trekvoz::platform
