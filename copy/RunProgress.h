#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace trekvoz {

// How far a run has got: read while it copies, and shown in the progress line.
struct RunProgress {
    std::size_t file = 0;     // the number of the file being copied, from 1; 0 before the first
    std::size_t files = 0;    // that the run copies (not those on the card already)
    std::uint64_t bytes = 0;  // of theirs written so far
    std::uint64_t totalBytes = 0;  // of theirs in all, at their size in the plan
    // The rate of the last few seconds, from whoever watches the bytes grow; nothing until it
    // can be told, and nothing from the run itself.
    std::optional<double> bytesPerSecond;
};

}  // namespace trekvoz
