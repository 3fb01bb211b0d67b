#pragma once

#include <functional>

#include "media/convert/AudioProbe.h"
#include "media/convert/FileLooks.h"

namespace trekvoz::convert {

// Looks at songs off the window's thread (ProbeSong), each file once: asking again after a
// change of options or of the list looks only at files not seen yet (or changed since).
class SongLooks final : public FileLooks<ConvertExpected<AudioFacts>> {
  public:
    using Look = ConvertExpected<AudioFacts>;

    // `looked` is told on the looking thread after each look.
    explicit SongLooks(std::function<void()> looked = {});
};

}  // namespace trekvoz::convert
