#pragma once

#include <string>
#include <utility>

#include "platform/write/CopyError.h"
#include "platform/write/FreshTargetFile.h"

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
    static CopyExpected<InPlaceFile> Create(std::string target);

    int fd() const { return file_.fd().get(); }
    const std::string& path() const { return file_.path(); }
    bool oldTargetGone() const { return file_.oldTargetGone(); }

    // Closes the file, which hands it to the device (a flush does nothing there): what is read
    // from it after comes from the device.
    CopyResult Flush();
    // Closes the file unless Flush() did, then opens it for reading once: gvfs commits an
    // upload only then, and an error it kept for that shows.
    CopyResult Commit();

  private:
    explicit InPlaceFile(FreshTargetFile file) : file_(std::move(file)) {}

    FreshTargetFile file_;
};

}  // namespace trekvoz::platform
