#pragma once

#include <string>

#include "platform/system/CopyError.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

// The new content of a file, written once, front to back, under its final name: for a
// destination that can't rename (a phone reached over MTP), where a temporary name would stay
// behind as a file of its own. Nothing is done that such a device refuses: no truncation, no
// write at an earlier offset, no time or mode set, no open of an existing file without
// O_TRUNC, no flush (the device takes the file when it is closed). Whatever was at the target
// is deleted just before; left uncommitted, the partial file is deleted again.
class InPlaceFile final {
  public:
    // `target` as spelt on disk. Refuses what CheckTarget refuses.
    static Expected<InPlaceFile> Create(std::string target);

    InPlaceFile(InPlaceFile&& other) noexcept;
    InPlaceFile& operator=(InPlaceFile&&) = delete;
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;
    ~InPlaceFile();

    int fd() const { return fd_.get(); }
    const std::string& path() const { return target_; }
    bool oldTargetGone() const { return oldTargetGone_; }

    // Closes the file, which hands it to the device (a flush does nothing there): what is read
    // from it after comes from the device.
    CopyResult Flush();
    // Closes the file unless Flush() did, then opens it for reading once: gvfs commits an
    // upload only then, and an error it kept for that shows.
    CopyResult Commit();

  private:
    InPlaceFile(std::string target, UniqueFd fd, bool oldTargetGone);

    std::string target_;
    UniqueFd fd_;
    bool oldTargetGone_ = false;
    bool committed_ = false;
};

}  // namespace trekvoz::platform
