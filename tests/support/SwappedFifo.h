#pragma once

#include <string>

namespace trekvoz::testing {

// A FIFO put in a file's place, as if swapped in after a list naming the file was read.
// Opening it for reading waits for a writer: Release() frees whoever waits so (it then reads
// the end of the file), so that a test of code that must never wait there fails by its own
// deadline rather than hanging. Released once more when it goes.
class SwappedFifo final {
  public:
    // Removes what is at `path` and makes the FIFO there; check made().
    explicit SwappedFifo(std::string path);
    SwappedFifo(const SwappedFifo&) = delete;
    SwappedFifo& operator=(const SwappedFifo&) = delete;
    ~SwappedFifo() { Release(); }

    bool made() const { return made_; }
    const std::string& path() const { return path_; }
    void Release() const;

  private:
    std::string path_;
    bool made_ = false;
};

}  // namespace trekvoz::testing
