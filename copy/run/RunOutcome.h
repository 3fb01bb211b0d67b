#pragma once

// How a copy run ended. Three words, each with one meaning wherever it is used:
// - stop: the user's, by «Остановить», Escape or the close question; a run so ended was
//   stopped by the user (`stoppedByUser`), and only its report says «Остановлено».
// - ending failure: one that every further file would meet (the card full, gone, failing,
//   write-protected or closed to us, a device that takes no file there, the source's disk gone); it
//   ends the run at its file (`EndsTheRun`, `endingFailure`). The card's refusal of the sub-folder
//   or a playlist ends it the same way, before the first file.
// - given up: a file whose copy the user's stop cut short or discarded before it took its
//   name (`CopyCause::GivenUp`).
// A card that loses data it had taken (CopyCause::CardLostData) is an ending failure too.
// Any other failure is one file's alone, and the run goes on. A run with neither a stop nor an
// ending failure is completed; any other run is unfinished.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "copy/plan/ItemOutcome.h"
#include "copy/record/CardRecord.h"
#include "copy/record/RecordPair.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// Playlists that could not be brought in line with the card, by name, and why the first
// one could not.
struct PlaylistsNotUpdated {
    std::vector<std::string> names;
    platform::CopyError error;
};

// What the run's check of the card found.
struct ReadBackOutcome {
    bool on = false;  // every file was read back from the card
    // A read-back may have read this computer's memory, not the card.
    bool mayHaveReadTheCache = false;
    // The card lost data it had taken (it stores less than it claims): the bytes the run had
    // put on it before the file whose writing spoiled an earlier one.
    std::optional<std::uint64_t> lostDataAfter;
};

// The failure that ended the run, and the item it came with.
struct EndingFailure {
    std::size_t item = 0;
    platform::CopyError error;
};

// What a song converted in spite of damage lost on the way.
struct ConversionDamage {
    double lostSeconds = 0;           // of the length it should have, not decoded
    std::int64_t refusedPackets = 0;  // that the decoder refused
    // The source ends well before its headers' length: how long it came out, of how long.
    bool cutShort = false;
    double seconds = 0;
    double headerSeconds = 0;
};

struct RunOutcome {
    std::vector<ItemOutcome> items;  // one per plan item
    // The failures of single items, in the order they came, with their causes; a file given up
    // is one only when the file it was to replace went before it.
    std::vector<std::pair<std::size_t, platform::CopyError>> failures;
    std::optional<EndingFailure> endingFailure;
    // The songs converted with damage, in the order they came.
    std::vector<std::pair<std::size_t, ConversionDamage>> damaged;
    // Some files were left uncopied, or given up, for the user's stop.
    bool stoppedByUser = false;
    // The playlists that could not be brought in line with the card, when they needed it.
    std::optional<PlaylistsNotUpdated> playlistsNotUpdated;
    std::uint64_t copiedBytes = 0;  // of the files copied, as read
    // Of every file begun, those given up too: what the card took meanwhile.
    std::uint64_t writtenBytes = 0;
    double seconds = 0;        // from the worker's start to its end
    double waitedSeconds = 0;  // of those, while the user read a failure's message
    ReadBackOutcome readBack;  // what reading the files back from the card found
    // Why the card's record could not be written, when it could not.
    std::optional<platform::CopyError> recordNotWritten;
    // The bound that left files out of the record written.
    RecordCut recordCut = RecordCut::None;
    // What the record file on the card now holds, when the run wrote it whole.
    std::optional<CardRecord> recordWritten;

    bool Completed() const { return !endingFailure && !stoppedByUser; }
};

// Whether a failure ends the run. Every cause is placed here, on purpose without a default.
inline bool EndsTheRun(const platform::CopyError& error) {
    using platform::CopyCause;
    switch (error.cause) {
        // Every further file would meet it.
        case CopyCause::NoSpace:
        case CopyCause::MediumGone:
        case CopyCause::MediumReadOnly:
        case CopyCause::NoAccess:
        case CopyCause::WritesRefused:
        case CopyCause::DeviceFails:
        // The card lost what it had taken: it is not to be written any more.
        case CopyCause::CardLostData:
        case CopyCause::StagingFailed:
            return true;
        // That one file's.
        case CopyCause::TargetReadOnly:
        case CopyCause::TargetIsFolder:
        case CopyCause::SourceUnreadable:
        case CopyCause::SourceGone:
        case CopyCause::NameRefused:
        case CopyCause::NameTaken:
        case CopyCause::TargetIsSource:
        case CopyCause::TooLarge:
        case CopyCause::ReadBackWrong:
        case CopyCause::SoundUnreadable:
        case CopyCause::Other:
        // Learned by the writer, which writes the file in place then: never the run's end.
        case CopyCause::CantRename:
        case CopyCause::NotKept:
        // The user's stop ends the run, not the file it gave up.
        case CopyCause::GivenUp:
            return false;
    }
    return false;  // not a cause: no more than one file's
}

}  // namespace trekvoz
