#include "media/convert/StagingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/system/UserAccount.h"

namespace trekvoz::convert {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const std::optional<platform::UserAccount> user = platform::AccountOf(getuid()))
        return user->home;
    return "/tmp";
}

}  // namespace

std::string StagingFolder() {
    // A relative XDG_CACHE_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/trekvoz";
    return HomeFolder() + "/.cache/trekvoz";
}

ConvertExpected<platform::UniqueFd> MakeStagingFile(const std::string& folder) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) return ConvertError{ConvertCause::StagingFailed, failed.value(), folder};
    platform::UniqueFd file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.valid()) return ConvertError{ConvertCause::StagingFailed, errno, folder};
    return file;
}

}  // namespace trekvoz::convert
