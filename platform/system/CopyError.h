#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
    NoAccess,          // the folder lets no new file in
    TooLarge,          // larger than the target's file system can hold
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

// The one place that turns errno into a cause. On the target side ENOENT is a refused name
// while `folder` (the target's folder) exists, a vanished medium when it doesn't: a FUSE
// exFAT driver answers a name it can't store with ENOENT.
CopyError TargetError(int error, const std::string& folder);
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

// A value, or why there is none. Asking for the side that isn't there is a fault of the
// caller.
template <typename T, typename Error = CopyError>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}  // both convert implicitly
    Expected(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    const Error& error() const {
        assert(!value_ && error_);
        return *error_;
    }

  private:
    T& Value() {
        assert(value_);
        return *value_;
    }
    const T& Value() const {
        assert(value_);
        return *value_;
    }

    std::optional<T> value_;
    std::optional<Error> error_;
};

}  // namespace trekvoz::platform
