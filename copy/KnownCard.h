#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>

#include "copy/record/CardRecord.h"
#include "platform/system/FolderListing.h"

namespace trekvoz {

// What the planning worker knows of the chosen card: each folder a plan looks at, listed with
// its record when it is first needed, and the unit in which the card hands out space. A tick
// plans from it without asking the card; a folder is read again once forgotten, or when its
// time says an entry was added, removed or renamed there.
class KnownCard final {
  public:
    struct Folder {
        platform::FolderListing listing;
        CardRecord record;
    };

    explicit KnownCard(std::uint64_t allocationUnit = 1) : allocationUnit_(allocationUnit) {}

    std::uint64_t allocationUnit() const { return allocationUnit_; }
    // The folder `path` (ending in "/"), read now unless known; nothing when `stop` came first.
    const Folder* FolderAt(const std::string& path, const std::stop_token& stop = {});
    void Forget() { folders_.clear(); }
    // Forgets the folders that changed since they were read; true when one had.
    bool ForgetChanged();

  private:
    std::uint64_t allocationUnit_;
    std::map<std::string, Folder, std::less<>> folders_;
};

}  // namespace trekvoz
