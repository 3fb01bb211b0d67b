#include "copy/KnownCard.h"

#include "copy/record/RecordPair.h"

namespace trekvoz {

const KnownCard::Folder* KnownCard::FolderAt(const std::string& path, const std::stop_token& stop) {
    if (const auto known = folders_.find(path); known != folders_.end()) return &known->second;
    std::optional<platform::FolderListing> listing = platform::FolderListing::Read(path, stop);
    if (!listing) return nullptr;
    // The listing tells whether there is a record to read at all.
    const bool recorded = listing->contains(std::string(CardRecord::kFileName)) ||
                          listing->contains(std::string(kSecondRecordName));
    CardRecord record = recorded ? ReadCardRecord(path) : CardRecord();
    return &folders_.insert_or_assign(path, Folder{std::move(*listing), std::move(record)})
                .first->second;
}

bool KnownCard::ForgetChanged() {
    const std::size_t before = folders_.size();
    std::erase_if(folders_, [](const auto& known) {
        const platform::FolderListing& listing = known.second.listing;
        // A folder absent then and absent now is unchanged.
        return listing.exists() ? !platform::FolderUnchanged(listing.diskPath(), listing.stamp())
                                : platform::DirectoryExists(known.first);
    });
    return folders_.size() != before;
}

}  // namespace trekvoz
