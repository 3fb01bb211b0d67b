/*
 * Opens first and checks the type with fstat on the descriptor, so the check concerns the very
 * file that was opened, whatever happens to its name meanwhile.
 */
#include "platform/system/RegularFile.h"

#include <fcntl.h>

#include <cerrno>

namespace trekvoz::platform {

OpenedFile OpenRegularFile(const std::string& path, int extraFlags) {
    OpenedFile opened;
    opened.fd =
        UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags));
    if (!opened.fd.valid() || fstat(opened.fd.get(), &opened.info) != 0) {
        opened.error = errno;
    } else if (!S_ISREG(opened.info.st_mode)) {
        opened.error = S_ISDIR(opened.info.st_mode) ? EISDIR : EINVAL;
    }
    // Closes a descriptor that opened but failed the checks.
    if (opened.error != 0) opened.fd = UniqueFd();
    return opened;
}

}  // namespace trekvoz::platform
