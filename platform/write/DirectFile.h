#pragma once

#include <string>
#include <utility>

#include "platform/write/CopyError.h"
#include "platform/write/FreshTargetFile.h"

namespace trekvoz::platform {

// The new content of a file, written straight to the target: for cards that refuse a
// temporary file or a rename into place (some phones' connections). Whatever was at the
// target is deleted just before; left uncommitted, the new file is removed again, so there is
// never a partial file under the name, but the old file is gone then.
class DirectFile final {
  public:
    // `target` as spelt on disk. Refuses what CheckTarget refuses.
    static CopyExpected<DirectFile> Create(std::string target);

    int fd() const { return file_.fd().get(); }
    // Where the data is: the target itself.
    const std::string& path() const { return file_.path(); }
    bool oldTargetGone() const { return file_.oldTargetGone(); }

    // Flushes the data to the medium.
    CopyResult Flush();
    // Flushes the data to the medium, closes the file and flushes the folder.
    CopyResult Commit();

  private:
    explicit DirectFile(FreshTargetFile file) : file_(std::move(file)) {}

    FreshTargetFile file_;
};

}  // namespace trekvoz::platform
