#pragma once

#include <string>

#include "platform/system/UniqueFd.h"
#include "platform/write/CopyError.h"

namespace trekvoz::platform {

// A file made new under its final name with the old file's mode, whatever was at the target
// deleted just before, and deleted again unless kept: what DirectFile and InPlaceFile write
// into.
class FreshTargetFile final {
  public:
    // `target` as spelt on disk; `openCall`: how a refused create is told.
    static CopyExpected<FreshTargetFile> Create(std::string target, TargetCall openCall);

    FreshTargetFile(FreshTargetFile&& other) noexcept;
    FreshTargetFile& operator=(FreshTargetFile&&) = delete;
    FreshTargetFile(const FreshTargetFile&) = delete;
    FreshTargetFile& operator=(const FreshTargetFile&) = delete;
    // Unless kept: closed first (on a phone the close uploads the file, which would bring the
    // name back), then deleted.
    ~FreshTargetFile();

    UniqueFd& fd() { return fd_; }
    const UniqueFd& fd() const { return fd_; }
    const std::string& path() const { return target_; }
    bool oldTargetGone() const { return oldTargetGone_; }

    // A call on the file that failed with `error` (an errno), saying whether the old file is
    // gone.
    CopyError Failed(int error) const;
    // The file stays under its name.
    void Keep() { kept_ = true; }

  private:
    FreshTargetFile(std::string target, UniqueFd fd, bool oldTargetGone);

    std::string target_;
    UniqueFd fd_;
    bool oldTargetGone_ = false;
    bool kept_ = false;
};

}  // namespace trekvoz::platform
