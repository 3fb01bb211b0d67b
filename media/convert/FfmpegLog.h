#pragma once

#include <string>

namespace trekvoz::convert {

// Collects what FFmpeg logs on this thread while it lives, for the cause of the song at hand.
// FFmpeg's log never reaches standard error: what no capture takes is dropped.
class LogCapture final {
  public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    // The lines logged so far, at most a few kilobytes of them.
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    std::string* outer_;
};

// Routes FFmpeg's log through the captures. Idempotent; every entry point calls it.
void RouteFfmpegLog();

}  // namespace trekvoz::convert
