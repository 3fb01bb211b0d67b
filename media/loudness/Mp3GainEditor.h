#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/loudness/LevelError.h"
#include "media/mp3/Mp3Frame.h"

namespace trekvoz::media::loudness {

// What a walk over an MP3's audio found.
struct Mp3Facts {
    std::int64_t frames = 0;  // frames of sound: the Info frame is not one
    // Of the granules that carry sound (part2_3_length above 0): the lowest and highest
    // global_gain. Without any, the range is empty (lowest above highest).
    int lowestGain = 255;
    int highestGain = 0;
    bool infoFrame = false;  // the first frame is a Xing, Info or VBRI frame
    bool lameTag = false;    // and carries LAME's tag
    // The CRC of the frames after the Info frame as they left the editor: LAME's music CRC.
    std::uint16_t musicCrc = 0;

    // The steps of 1.5 dB that keep every global_gain within 0–255.
    int fewestSteps() const { return highestGain < lowestGain ? -255 : -lowestGain; }
    int mostSteps() const { return highestGain < lowestGain ? 255 : 255 - highestGain; }
};

// Levels an MP3 without decoding it: adds `steps` to the global_gain of every granule and
// channel that carries sound, each step 1.5 dB (2^(1/4) in amplitude), as MP3Gain does. Frame
// headers and sizes and every other bit stay as they were, so no quality is lost and another
// editor can take the change back. A protected frame gets its CRC recomputed; the Info frame
// is left alone, all but LAME's tag, whose ReplayGain fields are zeroed and its CRCs made anew.
//
// The audio (an MP3's bytes without its tags) comes in stretches, edited in place. Leading
// zeros and what follows the last frame pass unchanged, as long as no further frame follows.
// With 0 steps nothing is written: the walk checks the frames and gathers what levelling needs
// to know first, the facts.
class Mp3GainEditor final {
  public:
    // `musicCrc` is the music CRC of the levelled audio, for LAME's tag; a walk with the same
    // steps over the same audio learns it (Mp3Facts::musicCrc).
    explicit Mp3GainEditor(int steps, std::optional<std::uint16_t> musicCrc = std::nullopt)
        : steps_(steps), musicCrc_(musicCrc) {}

    // Edits the next stretch in place. Returns how many bytes from its front are done: the
    // rest starts a frame the stretch cuts, and must come again at the front of the next
    // stretch. Every stretch but the last must hold at least kMinStretch bytes.
    LevelExpected<std::size_t> Edit(std::span<std::uint8_t> stretch);
    // Edits the last stretch, all of it, and tells what the walk found.
    LevelExpected<Mp3Facts> Finish(std::span<std::uint8_t> last);

    const Mp3Facts& facts() const { return facts_; }

  private:
    enum class Phase { Start, Frames, Lost };
    LevelExpected<std::size_t> NextFrame(std::span<std::uint8_t> rest);
    // False for a frame that fails its CRC or whose gains the steps would push out of range.
    bool EditFrame(std::span<std::uint8_t> head, const Mp3Header& header);
    LevelExpected<std::size_t> Unsynced(const HeaderRead& read);
    void EditInfoFrame(std::span<std::uint8_t> frame, std::optional<std::size_t> lameTag);
    // The part of a frame that must be at hand to edit it.
    std::size_t Needed(const Mp3Header& header) const;
    void Pass(std::span<const std::uint8_t> bytes);

    int steps_;
    std::optional<std::uint16_t> musicCrc_;
    Phase phase_ = Phase::Start;
    Mp3Header first_;
    std::size_t rest_ = 0;  // of the current frame, still to pass
    Mp3Facts facts_;
};

// The first frame is needed whole, to tell an Info frame.
inline constexpr std::size_t kMinStretch = 4096;
static_assert(kMinStretch > kMaxFrameBytes);

}  // namespace trekvoz::media::loudness
