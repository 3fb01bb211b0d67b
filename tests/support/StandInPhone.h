#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

// A phone as the desktop's MTP mount shows it, stood in by the fault file system in its phone
// mode: mounted as gvfs mounts (type fuse.gvfsd-fuse, at a folder named gvfs) with the phone's
// folder "mtp:host=Stand-in" below it, so that the mount table tells what it is. Every name
// it creates or renames is logged. Needs what FaultFileSystem needs: check mounted().
class StandInPhone final {
  public:
    // In `dir`: the phone's data in "phone-data", the mount at "gvfs"; `folder` is the
    // destination below the phone's own folder ("Music").
    StandInPhone(const TempDir& dir, const std::string& folder);

    bool mounted() const { return mount_->mounted(); }
    const std::string& error() const { return mount_->error(); }

    // The destination as the desktop offers it, below the mount.
    const std::string& folder() const { return folder_; }
    // The same folder in the data behind the mount, to look at without the phone's rules.
    const std::string& data() const { return data_; }

    // Faults on top of the phone's own ways; `phone` off leaves a plain card's ways.
    void Set(Faults faults, bool phone = true);
    void Pull() { mount_->Pull(); }
    // Mounted afresh, as a phone plugged in again: with the phone's own ways and no faults.
    void Remount();

    // The log's lines since the start: "create\t/path", "rename\t/from\t/to".
    std::vector<std::string> Log() const;
    // Whether any name the log holds begins with `prefix` in its last component.
    bool LoggedNameStartingWith(const std::string& prefix) const;

  private:
    std::string backing_;
    std::string mountPoint_;
    std::string log_;
    std::string folder_;
    std::string data_;
    std::optional<FaultFileSystem> mount_;
};

}  // namespace trekvoz::testing
