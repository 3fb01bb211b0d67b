#include "media/convert/FfmpegLog.h"

#include <cstdarg>
#include <mutex>

#include "media/convert/Ffmpeg.h"

namespace trekvoz::convert {
namespace {

constexpr std::size_t kMaxLog = 4096;
thread_local std::string* capture = nullptr;

void ToCapture(void* object, int level, const char* format, va_list arguments) {
    if (capture == nullptr || level > AV_LOG_WARNING || capture->size() >= kMaxLog) return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    capture->append(line);
    if (capture->size() > kMaxLog) capture->resize(kMaxLog);
}

}  // namespace

void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ToCapture); });
}

LogCapture::LogCapture() : outer_(capture) {
    RouteFfmpegLog();
    capture = &text_;
}

LogCapture::~LogCapture() {
    capture = outer_;
}

}  // namespace trekvoz::convert
