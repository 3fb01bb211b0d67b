#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/CopyError.h"

namespace trekvoz::platform {

// Writes files into a destination, one at a time, so that nothing is lost: the data goes to
// a temporary file beside the target, is flushed and renamed over it, so a failure leaves no
// partial file and an existing target untouched. A read-only target or a directory at the
// target is refused; a symbolic link there is replaced, never followed. A new file gets 0666
// less the umask, a replaced one keeps its mode, and the source's access and modification
// times are kept, where the file system can hold them (a FAT card can't always: the data
// still counts as copied).
//
// A card that refuses the temporary file or the rename is written directly from then on,
// the old file deleted just before (DirectFile).
class CardWriter final {
  public:
    // Copies `source` (resolved with Windows rules) to `target`, spelt as on disk
    // (PathResolver::ResolveTarget). `sourceDevice`, the source's st_dev when known, tells a
    // source whose medium has gone from one that was deleted.
    CopyResult Copy(std::string_view source, const std::string& target,
                    std::optional<std::uint64_t> sourceDevice = std::nullopt);

    // Writes `bytes` as the whole content of `target` (spelt as on disk) in the same way.
    CopyResult Write(const std::string& target, std::string_view bytes);

    // Writes `bytes` over the existing file at `target` in place and cuts it to their length:
    // for a full card, when `bytes` are no longer than what is there.
    CopyResult Overwrite(const std::string& target, std::string_view bytes);

    bool WritesDirectly() const { return direct_; }

  private:
    bool direct_ = false;  // the card refused a temporary file or a rename
};

// Copies a file, replacing an existing target: CardWriter's copy, the target resolved first.
bool CopyFileA(std::string_view source, std::string_view target);

}  // namespace trekvoz::platform
