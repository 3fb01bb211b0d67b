#pragma once

#include <string>

namespace trekvoz::testing {

// An existing folder mounted a second time on another existing folder (mount --bind) for the
// life of the object: the same files under another path, on the same device. Mounting needs
// privileges: check mounted() and skip.
class BindMount final {
  public:
    BindMount(const std::string& folder, std::string mountPoint);
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    ~BindMount();

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }  // why mounting failed

  private:
    std::string mountPoint_;
    std::string error_;
    bool mounted_ = false;
};

}  // namespace trekvoz::testing
