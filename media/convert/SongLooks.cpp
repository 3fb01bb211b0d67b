#include "media/convert/SongLooks.h"

#include <utility>

namespace trekvoz::convert {
namespace {

std::optional<SongLooks::Look> LookAt(const std::string& path, const std::stop_token& stop) {
    SongLooks::Look look = ProbeSong(path, stop);
    if (!look.ok() && look.error().cause == ConvertCause::Stopped) return std::nullopt;
    return look;
}

}  // namespace

SongLooks::SongLooks(std::function<void()> looked) : FileLooks(&LookAt, std::move(looked)) {}

}  // namespace trekvoz::convert
