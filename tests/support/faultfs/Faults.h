#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::testing {

// The faults the fault file system shows, as the tests command them and the file system
// reads them from its control file (one "key=value" line each). Byte counts start when the
// faults are set.
struct Faults {
    // Writes that make a file longer fail with this errno once `writeAfter` bytes have been
    // added: a card that fills up (ENOSPC) or fails (EIO). Writes within a file's old length
    // still succeed, as on a full card.
    int writeErrno = 0;
    std::uint64_t writeAfter = 0;
    // The file system's process kills itself once this many bytes have been written: a card
    // pulled out in the middle of a file.
    std::optional<std::uint64_t> pullAfter;
    // Killed as well on the rename after this many: a card pulled while files are renamed.
    std::optional<std::uint64_t> pullAfterRenames;
    // And on the deletion after this many: a card pulled while files are deleted.
    std::optional<std::uint64_t> pullAfterDeletes;
    bool readOnly = false;  // every change fails with EROFS: a write-protected card
    bool gone = false;      // every call fails with ENOTCONN
    int renameErrno = 0;    // every rename fails with it
    // Rename flags (RENAME_NOREPLACE) are passed on to the backing folder, as a driver on
    // libfuse 3 passes them; off, each one is answered EINVAL, as drivers on libfuse 2 answer.
    bool renameFlags = false;
    // Reads of this byte range of this file ("/name" in the mount) fail with EIO: a bad block.
    std::string badFile;
    std::uint64_t badOffset = 0;
    std::uint64_t badLength = 0;
    bool roundTimes = false;      // times are stored rounded down to 2 s, as FAT stores them
    std::uint64_t writeRate = 0;  // bytes per second that writes take; 0: no delay
    std::uint64_t readRate = 0;   // bytes per second that reads take; 0: no delay
    // A phone as the desktop's MTP mount shows it (gvfs): times and modes refused, a write
    // only at a file's end, no truncation, an existing file opened for writing only with
    // O_TRUNC, no seek for data or holes (all ENOTSUP), fsync doing nothing, and a rename
    // answered as renameKeepsName does.
    bool phone = false;
    // A rename answers success and moves the file to the new name's folder under its old name.
    bool renameKeepsName = false;
    bool refuseWrites = false;  // every create or open for writing fails with EOPNOTSUPP
    bool noSize = false;        // statfs reports 0 total and 0 available blocks
    int statfsErrno = 0;        // statfs fails with it
    bool timesIgnored = false;  // times set are answered with success and not stored
    // A file that gets a line for every name created ("create\t/a") or renamed
    // ("rename\t/a\t/b"), paths in the mount.
    std::string nameLog;
    // Files keep the kernel's cache of their pages from one open to the next, so only a read
    // that drops them or reads with O_DIRECT reaches the file system.
    bool keepCache = false;
    // A card that stores only wrapCapacity bytes (WrappingCard) and tells statfs it has
    // advertisedBytes. 0: the backing folder's own room.
    std::uint64_t wrapCapacity = 0;
    std::uint64_t advertisedBytes = 0;
    // Reads of this byte range of the lyingFile-th file created since the faults were set
    // (from 1) give its bytes flipped, with no error: a worn card. 0: no file lies.
    std::uint64_t lyingFile = 0;
    std::uint64_t lieOffset = 0;
    std::uint64_t lieLength = 0;
    // Every look-up (getattr, readdir, statfs) takes this long: a phone over MTP, where each
    // one is a round trip over USB.
    std::uint64_t lookupDelayUs = 0;
    // Every look-up waits until the faults are set again: a folder that doesn't answer (a
    // network mount whose server is gone). Unmounting ends the wait too.
    bool stallLookups = false;
};

std::string FormatFaults(const Faults& faults);
Faults ParseFaults(std::string_view text);

// What reached the card since the file system was mounted, as it writes it beside its
// control file after every write: a test asks the card what a run did, not the clock.
struct WriteCounts {
    std::uint64_t written = 0;  // bytes, every file's
    // Bytes by file, each under the name ("/name" in the mount) it had when it was opened.
    std::map<std::string, std::uint64_t> writtenTo;
};

std::string FormatWriteCounts(const WriteCounts& counts);
WriteCounts ParseWriteCounts(std::string_view text);

}  // namespace trekvoz::testing
