/*
 * Lays a fault file system over a data folder of the test and hands it phone mode and a name log
 * through Set(), which Remount() calls after each successful mount. The log is then read back as
 * tab-separated lines.
 */
#include "tests/support/StandInPhone.h"

#include <fstream>
#include <sstream>

namespace trekvoz::testing {

namespace {

constexpr const char* kPhoneFolder = "mtp:host=Stand-in";

}  // namespace

StandInPhone::StandInPhone(const TempDir& dir, const std::string& folder)
    : backing_(dir.at("phone-data")),
      mountPoint_(dir.mkdir("gvfs")),
      log_(dir.at("phone.names")),
      folder_(mountPoint_ + "/" + kPhoneFolder + "/" + folder),
      data_(dir.mkdir(std::string("phone-data/") + kPhoneFolder + "/" + folder)) {
    Remount();
}

void StandInPhone::Remount() {
    mount_.reset();
    mount_.emplace(backing_, mountPoint_, "gvfsd-fuse");
    if (mount_->mounted()) Set(Faults());
}

void StandInPhone::Set(Faults faults, bool phone) {
    // Overwrites what the caller put in these two fields, so no set of faults can turn the log
    // off.
    faults.phone = phone;
    faults.nameLog = log_;
    mount_->Set(faults);
}

std::vector<std::string> StandInPhone::Log() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool StandInPhone::LoggedNameStartingWith(const std::string& prefix) const {
    for (const std::string& line : Log()) {
        std::istringstream fields(line);
        std::string verb;
        std::getline(fields, verb, '\t');
        // The verb is already taken off, so "rename\t/Music/a.part\t/Music/b.mp3" tests "a.part"
        // and then "b.mp3".
        for (std::string path; std::getline(fields, path, '\t');)
            if (path.substr(path.rfind('/') + 1).starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace trekvoz::testing
