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
    bool readOnly = false;  // every change fails with EROFS: a write-protected card
    bool gone = false;      // every call fails with ENOTCONN
    int renameErrno = 0;    // every rename fails with it
    // Reads of this byte range of this file ("/name" in the mount) fail with EIO: a bad block.
    std::string badFile;
    std::uint64_t badOffset = 0;
    std::uint64_t badLength = 0;
    bool roundTimes = false;      // times are stored rounded down to 2 s, as FAT stores them
    std::uint64_t writeRate = 0;  // bytes per second that writes take; 0: no delay
    std::uint64_t readRate = 0;   // bytes per second that reads take; 0: no delay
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
