#pragma once

#include <string>

namespace trekvoz::testing {

// A small tmpfs mounted on an existing empty folder for the life of the object, for tests
// that need a file system to run full. Mounting needs privileges: check mounted() and skip.
class TmpfsMount final {
  public:
    TmpfsMount(std::string folder, const std::string& size);  // size as mount takes it: "64k", "1m"
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    ~TmpfsMount();

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }  // why mounting failed

  private:
    std::string folder_;
    std::string error_;
    bool mounted_ = false;
};

}  // namespace trekvoz::testing
