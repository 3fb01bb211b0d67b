#pragma once

namespace trekvoz::media {

// How a song is made for the card: its source's bytes; a new tag around the source's MPEG
// audio; or converted to MP3 and tagged. Levelling is a step of the last two.
enum class SongMaking { AsItIs, Tagged, Converted };

}  // namespace trekvoz::media
