#include "tests/support/ExfatCard.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/system/UniqueFd.h"
#include "tests/support/MountPoint.h"
#include "tests/support/Subprocess.h"

namespace trekvoz::testing {

namespace {

bool Run(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    const std::optional<int> status = RunProgram(argv, &output);
    return status && *status == 0;
}

}  // namespace

ExfatCard::ExfatCard(const std::string& folder, std::uint64_t bytes)
    : image_(folder + "/card.img"), mountPoint_(folder + "/card") {
    if (geteuid() != 0) {
        error_ = "an exFAT card image needs root for its loop device";
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        error_ = "no /dev/fuse for the exFAT driver";
        return;
    }
    {
        const platform::UniqueFd image(
            open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!image.valid() || ftruncate(image.get(), static_cast<off_t>(bytes)) != 0) {
            error_ = "cannot make the card image " + image_;
            return;
        }
    }
    mkdir(mountPoint_.c_str(), 0755);
    std::string output;
    const auto step = [&](const std::vector<std::string>& argv) {
        if (Run(argv, output)) return true;
        error_ = argv.front() + " failed or is not installed: " + output;
        return false;
    };
    if (!step({"mkfs.exfat", image_})) return;
    // The exFAT driver over FUSE takes a block device, not an image file.
    if (!step({"losetup", "--find", "--show", image_})) return;
    device_ = output.substr(0, output.find('\n'));
    (void)Mount();
}

bool ExfatCard::Mount() {
    std::string output;
    if (!Run({"mount.exfat-fuse", device_, mountPoint_}, output)) {
        error_ = "mount.exfat-fuse failed or is not installed: " + output;
        return false;
    }
    // The driver goes to the background once it has mounted, or soon after.
    mounted_ = WaitForMount(mountPoint_, [] { return true; });
    if (!mounted_) error_ = "the exFAT card did not mount on " + mountPoint_;
    return mounted_;
}

bool ExfatCard::Unmount() {
    // The driver writes what it holds before the unmount returns (a FUSE mount of a block
    // device waits for it); the loop device's cache then goes to the image.
    mounted_ = false;
    if (umount2(mountPoint_.c_str(), 0) != 0) return false;
    const platform::UniqueFd device(open(device_.c_str(), O_RDONLY | O_CLOEXEC));
    return device.valid() && fsync(device.get()) == 0;
}

ExfatCard::~ExfatCard() {
    if (IsMountedOn(mountPoint_) && umount2(mountPoint_.c_str(), 0) != 0)
        umount2(mountPoint_.c_str(), MNT_DETACH);
    // Still held by a driver on its way out, the device detaches as soon as it lets go.
    std::string output;
    if (!device_.empty()) (void)Run({"losetup", "--detach", device_}, output);
    std::remove(image_.c_str());
}

}  // namespace trekvoz::testing
