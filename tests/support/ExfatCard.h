#pragma once

#include <cstdint>
#include <string>

namespace trekvoz::testing {

// A real exFAT memory card for the tests: an image formatted with mkfs.exfat, attached to a
// loop device and mounted with the exFAT driver over FUSE, as this kernel has no exFAT of its
// own. Needs root, a loop device and /dev/fuse: check mounted() and skip with error(). The
// mount, the loop device and the image go with the object.
class ExfatCard final {
  public:
    // The image and the mount point go into `folder`.
    ExfatCard(const std::string& folder, std::uint64_t bytes);
    ExfatCard(const ExfatCard&) = delete;
    ExfatCard& operator=(const ExfatCard&) = delete;
    ~ExfatCard();

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return mountPoint_; }
    // The loop device it is on.
    const std::string& device() const { return device_; }
    // The card's bytes, to be read while it is unmounted.
    const std::string& image() const { return image_; }

    // Unmounts the card, its driver's last writes in the image; whether it went.
    bool Unmount();
    // Mounts it again on the same place; whether it came.
    bool Mount();

  private:
    std::string image_;
    std::string mountPoint_;
    std::string device_;
    std::string error_;
    bool mounted_ = false;
};

}  // namespace trekvoz::testing
