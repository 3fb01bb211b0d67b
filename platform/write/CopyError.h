#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/system/Expected.h"

namespace trekvoz::platform {

// Which end of a copy failed.
enum class CopySide { Source, Target };

// Why a copy or a write failed.
enum class CopyCause {
    NoSpace,           // the medium is full
    MediumGone,        // that side's medium was pulled out, vanished or fails
    MediumReadOnly,    // the medium is write-protected
    TargetReadOnly,    // the file at the target is read-only
    TargetIsFolder,    // a folder holds the target's name
    SourceUnreadable,  // the source can't be opened or read
    SourceGone,        // the source is no longer there
    NameRefused,       // the file system refuses the target's name
    NameTaken,         // a file or a symbolic link holds the name of a folder to be made
    TargetIsSource,    // the file at the target is one the run reads: it is never written
    NoAccess,          // the folder lets no new file in
    TooLarge,          // larger than the target's file system can hold
    WritesRefused,     // the device lets no file be written at that path (a phone over MTP)
    CantRename,        // a rename was refused or kept the old name: write in place instead
    NotKept,           // a time or mode was not set: never a failure, nothing to report
    DeviceFails,       // the device answers an I/O error that is neither a full nor a gone one
    ReadBackWrong,     // read back from the medium, the copy is not what was written
    CardLostData,      // a file written earlier no longer reads back: the card holds less
    GivenUp,           // the user's stop cut the copy short, or discarded it before its rename
    SoundUnreadable,   // a song to convert whose sound can't be read (`error`: which way)
    StagingFailed,     // the computer's cache folder takes no conversion (`error`: the errno)
    Other,
};

struct CopyError {
    CopyCause cause = CopyCause::Other;
    CopySide side = CopySide::Target;
    int error = 0;               // the errno behind it; 0 for a refusal of our own
    bool oldTargetGone = false;  // the file that was at the target has been deleted
};

// The call on the target side that failed: the same errno means other things for each.
enum class TargetCall {
    Write,            // a write, flush or close, or anything not below
    OpenForWriting,   // a file created, or opened for writing
    Rename,           // a file put in place by rename()
    KeepTimesOrMode,  // futimens or fchmod
    MakeFolder,       // mkdir
};

// The one place that turns errno into a cause. On the target side ENOENT is a refused name
// while `folder` (the target's folder) exists, a vanished medium when it doesn't: a FUSE
// exFAT driver answers a name it can't store with ENOENT. ENOTSUP (on Linux the same value as
// EOPNOTSUPP) from a rename means the destination can't rename; from a time or mode, that it
// doesn't keep them; from an open for writing, that it takes no file there. EEXIST from mkdir
// is a name taken by something that is not a folder.
CopyError TargetError(int error, const std::string& folder, TargetCall call = TargetCall::Write);
// `device` is the source's st_dev when known: a source whose mount has vanished is a medium
// gone, not a file gone.
CopyError SourceError(int error, std::optional<std::uint64_t> device);

// The failure of a copy given up for the user's stop.
CopyError GivenUpCopy();

// Success, or why not. Asking a success for its error is a fault of the caller.
class [[nodiscard]] CopyResult {
  public:
    CopyResult() = default;
    CopyResult(CopyError error) : error_(error) {}  // a failure converts implicitly

    bool ok() const { return !error_; }
    const CopyError& error() const {
        assert(error_);
        return *error_;
    }
    CopyError& error() {
        assert(error_);
        return *error_;
    }

  private:
    std::optional<CopyError> error_;
};

// A value, or why a copy or a write gave none.
template <typename T>
using CopyExpected = Expected<T, CopyError>;

}  // namespace trekvoz::platform
