#pragma once

#include <cstdlib>

namespace trekvoz::fuzz {

// A broken property is a finding: abort, so libFuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace trekvoz::fuzz
