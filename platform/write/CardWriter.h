#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/UniqueFd.h"
#include "platform/write/ContentHash.h"
#include "platform/write/CopyError.h"
#include "platform/write/DestinationTraits.h"
#include "platform/write/ReadBack.h"
#include "platform/write/ReplacingFile.h"

namespace trekvoz::platform {

struct OpenedFile;

// What a copy does after a chunk it has written.
enum class PaceStep {
    Go,      // on with the next chunk
    Settle,  // first wait until the oldest chunk not known to be on the medium is there
    GiveUp,  // for the user's stop: the copy fails as GivenUp and leaves nothing of itself
};

// Takes the sources of copies whose hash is made off the copy's path: a descriptor of the
// source's own, to be read from its start.
class LaterHashes {
  public:
    virtual ~LaterHashes() = default;
    virtual void Hash(UniqueFd source) = 0;
};

// Told of every chunk a copy writes, a pace counts the bytes, holds the copy back to what
// the medium takes, or gives it up; it also says how large the chunks are, so that a slow medium
// takes each in a short while (the copy looks at the pace only between them).
class CopyPace {
  public:
    virtual ~CopyPace() = default;
    // The copy starts at the source's first byte: once, and again where a card that refused
    // the rename is then written directly. What the pace heard of it before is not there.
    virtual void Began() {}
    // The bytes of the next chunk, at most a megabyte.
    virtual std::uint64_t ChunkBytes() = 0;
    // `written` more bytes are in the target; `unsettled` of the file's bytes may still be on
    // their way to the medium.
    virtual PaceStep Wrote(std::uint64_t written, std::uint64_t unsettled) = 0;
    // `bytes` more of the file have been read back from the medium (GiveUp gives the copy up;
    // Settle means Go here).
    virtual PaceStep ReadBack(std::uint64_t bytes) {
        (void)bytes;
        return PaceStep::Go;
    }
};

// Writes files into a destination, one at a time, so that nothing is lost: the data goes to
// a temporary file beside the target, is flushed and renamed over it, so a failure leaves no
// partial file and an existing target untouched. A read-only target or a directory at the
// target is refused; a symbolic link there is replaced, never followed. A new file gets 0666
// less the umask, a replaced one keeps its mode, and the source's access and modification
// times are kept, where the file system can hold them (a FAT card can't always: the data
// still counts as copied). The copy is of what was read: a source that grows or shrinks
// meanwhile is copied up to where its reading ended.
//
// A card that refuses the temporary file or the rename is written directly from then on,
// the old file deleted just before (DirectFile). A destination that can't rename (a phone), or
// whose rename is found to keep the old name, gets each file written once under its final
// name (InPlaceFile): no temporary name, no time or mode set.
//
// Reading back, every copy and every file written goes through the program's own buffer,
// hashed, and is read back from the medium after its flush and before it takes its name: one
// that reads back wrong fails as ReadBackWrong and leaves nothing of itself. Where the
// destination can't rename, the file is read back once it is closed, the upload then done.
class CardWriter final {
  public:
    explicit CardWriter(DestinationTraits destination = {}) : destination_(destination) {}

    // Copies `source` (resolved with Windows rules) to `target`, spelt as on disk
    // (PathResolver::ResolveTarget). `sourceDevice`, the source's st_dev when known, tells a
    // source whose medium has gone from one that was deleted. `pace`, when given, hears of
    // every chunk.
    CopyResult Copy(std::string_view source, const std::string& target,
                    std::optional<std::uint64_t> sourceDevice = std::nullopt,
                    CopyPace* pace = nullptr);

    // The same copy up to its flush: the data written to the temporary file, which Commit()
    // then puts in place (after a read-back against lastWritten(), when reading back). Only once
    // the card has renamed a file of ours into place (RenamesProven): a card that can't would need
    // the copy done again, directly.
    CopyExpected<ReplacingFile> CopyUncommitted(std::string_view source, const std::string& target,
                                                std::optional<std::uint64_t> sourceDevice,
                                                CopyPace& pace);

    // The same two copies from a file the program holds open already, a conversion's staging
    // file: read from its start through its own descriptor, never by a path.
    CopyResult Copy(const UniqueFd& staged, const std::string& target, CopyPace* pace);
    CopyExpected<ReplacingFile> CopyUncommitted(const UniqueFd& staged, const std::string& target,
                                                CopyPace& pace);

    // Writes `bytes` as the whole content of `target` (spelt as on disk) in the same way.
    CopyResult Write(const std::string& target, std::string_view bytes);

    // Writes `bytes` over the existing file at `target` in place and cuts it to their length:
    // for a full card, when `bytes` are no longer than what is there.
    CopyResult Overwrite(const std::string& target, std::string_view bytes);

    void ReadBackEachFile(bool readBack) { readBack_ = readBack; }
    bool readsBack() const { return readBack_; }
    // Hashing, every copy's bytes are hashed: as they pass through the program's own buffer
    // when read back, else from the source after the kernel's copy (its pages still cached),
    // which keeps a slow source and the card busy at once.
    void HashEachFile(bool hash) { hash_ = hash; }
    bool hashes() const { return hash_ || readBack_; }
    // Hashing without reading back, each copy's source goes to `later` once copied, so that
    // the copy waits for no hash; lastWritten() then holds the source's size alone.
    void HashLater(LaterHashes* later) { later_ = later; }
    // What the last copy or write put in its file, while hashing.
    const ContentDigest& lastWritten() const { return lastWritten_; }
    // Whether a read-back of this writer may have read this computer's memory, not the medium.
    bool mayHaveReadTheCache() const { return mayHaveReadTheCache_; }

    // Files go straight under their names: the card refused a temporary file, or can't rename.
    bool WritesDirectly() const { return direct_ || !destination_.canRename; }
    // A temporary file of ours has taken its name on this card, and none was refused.
    bool RenamesProven() const { return renamed_ && !direct_ && destination_.canRename; }
    // What the destination can do, as corrected by what the writes met.
    const DestinationTraits& destination() const { return destination_; }

  private:
    CopyResult CopyOpened(const OpenedFile& in, const std::string& target, CopyPace* pace);
    CopyExpected<ReplacingFile> CopyOpenedUncommitted(const OpenedFile& in,
                                                      const std::string& target, CopyPace& pace);
    // Writes through the file the destination takes; `fill` may be called twice.
    // `check` looks at the written file before it is committed.
    template <typename Fill, typename Check>
    CopyResult WriteSafely(const std::string& target, std::uint64_t size, Fill&& fill,
                           Check&& check);
    // Copies `in` into `out`, keeping lastWritten_ while hashing.
    CopyResult CopyContent(const OpenedFile& in, int out, const std::string& folder,
                           CopyPace* pace);
    // After the first copy: whether the time set on it stayed (some FUSE drivers store "now").
    void LearnTimes(const std::string& target, const struct timespec& sourceTime);

    DestinationTraits destination_;
    bool direct_ = false;   // the card refused a temporary file or a rename
    bool renamed_ = false;  // a rename into place went through
    bool timesLearned_ = false;
    bool readBack_ = false;
    bool hash_ = false;
    bool mayHaveReadTheCache_ = false;
    LaterHashes* later_ = nullptr;
    ContentDigest lastWritten_;
};

// Copies a file, replacing an existing target: CardWriter's copy, the target resolved first.
bool CopyFileA(std::string_view source, std::string_view target);

}  // namespace trekvoz::platform
