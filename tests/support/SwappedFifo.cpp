#include "tests/support/SwappedFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace trekvoz::testing {

SwappedFifo::SwappedFifo(std::string path) : path_(std::move(path)) {
    std::remove(path_.c_str());
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
}

void SwappedFifo::Release() const {
    // A writer that comes and goes: a reader waiting in its open gets the file, then its end.
    const int writer = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
}

}  // namespace trekvoz::testing
