#pragma once

#include <string>

#include "platform/system/CopyError.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

// The new content of a file, written straight to the target: for cards that refuse a
// temporary file or a rename into place (some phones' connections). Whatever was at the
// target is deleted just before; left uncommitted, the new file is removed again, so there is
// never a partial file under the name, but the old file is gone then.
class DirectFile final {
  public:
    // `target` as spelt on disk. Refuses what CheckTarget refuses.
    static Expected<DirectFile> Create(std::string target);

    DirectFile(DirectFile&& other) noexcept;
    DirectFile& operator=(DirectFile&&) = delete;
    DirectFile(const DirectFile&) = delete;
    DirectFile& operator=(const DirectFile&) = delete;
    ~DirectFile();

    int fd() const { return fd_.get(); }
    // Where the data is: the target itself.
    const std::string& path() const { return target_; }
    bool oldTargetGone() const { return oldTargetGone_; }

    // Flushes the data to the medium.
    CopyResult Flush();
    // Flushes the data to the medium, closes the file and flushes the folder.
    CopyResult Commit();

  private:
    DirectFile(std::string target, UniqueFd fd, bool oldTargetGone);

    std::string target_;
    UniqueFd fd_;
    bool oldTargetGone_ = false;
    bool committed_ = false;
};

}  // namespace trekvoz::platform
