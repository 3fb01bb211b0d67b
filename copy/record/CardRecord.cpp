#include "copy/record/CardRecord.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/system/FileSystem.h"

namespace trekvoz {

CardRecord CardRecord::Parse(std::string_view json) {
    CardRecord record;
    if (!ParseRecordPairFile(json, record)) record.MarkDamaged();
    return record;
}

std::string CardRecord::ToJson() const {
    return RecordPairFile(*this, 0).bytes;
}

const RecordedFile* CardRecord::Find(std::string_view name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &*found;
}

void CardRecord::Put(RecordedFile file) {
    edited_ = true;
    auto place = files_.find(file.name);
    if (place != files_.end()) place = files_.erase(place);
    files_.insert(place, std::move(file));
}

bool CardRecord::Add(RecordedFile file) {
    const std::size_t before = files_.size();
    files_.insert(files_.end(), std::move(file));
    return files_.size() > before;
}

void CardRecord::Remove(std::string_view name) {
    edited_ = true;
    if (const auto found = files_.find(name); found != files_.end()) files_.erase(found);
}

std::vector<const RecordedFile*> CardRecord::Files() const {
    std::vector<const RecordedFile*> files;
    files.reserve(files_.size());
    for (const RecordedFile& file : files_) files.push_back(&file);
    return files;
}

bool CardRecord::operator==(const CardRecord& other) const {
    const auto same = [](const RecordedFile& a, const RecordedFile& b) {
        const auto fields = [](const RecordedFile& file) {
            return std::tie(file.name, file.size, file.stored.tv_sec, file.stored.tv_nsec,
                            file.hash, file.playlists, file.source.path, file.source.size,
                            file.source.modified.tv_sec, file.source.modified.tv_nsec,
                            file.convertedAt);
        };
        return fields(a) == fields(b);
    };
    return damagedIn_ == other.damagedIn_ && std::ranges::equal(files_, other.files_, same);
}

bool IsOwnFile(const CardRecord& record, std::string_view name, std::uint64_t size,
               const timespec& stored, bool cardKeepsTimes) {
    const RecordedFile* file = record.Find(name);
    if (file == nullptr || file->size != size) return false;
    return !cardKeepsTimes || platform::SameInstant(file->stored, stored);
}

CardRecord ReadCardRecord(const std::string& folder) {
    return ReadRecordPair(folder);
}

RecordWritten WriteCardRecord(platform::CardWriter& writer, const std::string& folder,
                              const CardRecord& record, bool keepDamaged) {
    return WriteRecordPair(writer, folder, record, keepDamaged);
}

bool KeptCardRecord::Seen::operator==(const Seen& other) const {
    return there == other.there &&
           (!there || (size == other.size && platform::SameInstant(modified, other.modified) &&
                       inode == other.inode));
}

KeptCardRecord::Seen KeptCardRecord::Look(const std::string& path) {
    const platform::PathStatus status = platform::ProbePath(path);
    if (status.kind != platform::EntryKind::File) return {};
    return {true, status.size, status.stamp.modified, status.stamp.inode};
}

void KeptCardRecord::Adopt(const std::string& folder, CardRecord record) {
    record_ = std::move(record);
    record_.MarkSaved();
    folder_ = folder;
    read_ = true;
    first_ = Look(folder + std::string(CardRecord::kFileName));
    second_ = Look(folder + std::string(kSecondRecordName));
}

const CardRecord& KeptCardRecord::Read(const std::string& folder) {
    const Seen first = Look(folder + std::string(CardRecord::kFileName));
    const Seen second = Look(folder + std::string(kSecondRecordName));
    if (read_ && folder == folder_ && first == first_ && second == second_) return record_;
    record_ = first.there || second.there ? ReadCardRecord(folder) : CardRecord();
    folder_ = folder;
    read_ = true;
    first_ = first;
    second_ = second;
    return record_;
}

}  // namespace trekvoz
