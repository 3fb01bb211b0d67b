/*
 * Walks an exFAT image's directory tree by parsing its bytes, without mounting it.
 * ExfatFolderEntries() opens a Volume, takes the layout from the boot sector and reads the root's
 * clusters; for each part of the path, ReadEntries() then turns the current directory's bytes into
 * entries, and the matching folder's extent gives the next bytes to read. ReadBootSector() must
 * succeed before ReadExtent() is called, as the offsets and sizes are zero until then. Failed
 * reads travel up as an empty optional.
 */
#include "tests/support/ExfatDirectory.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

namespace trekvoz::testing {

namespace {

static_assert(std::endian::native == std::endian::little, "exFAT's fields are read as stored");

constexpr std::size_t kEntryBytes = 32;
constexpr unsigned char kEndOfDirectory = 0x00;
constexpr unsigned char kFileEntry = 0x85;
constexpr unsigned char kStreamEntry = 0xC0;
constexpr unsigned char kNameEntry = 0xC1;
constexpr std::size_t kNameUnitsPerEntry = 15;
constexpr std::uint16_t kDirectoryAttribute = 0x10;
constexpr std::uint8_t kNoFatChain = 0x02;
constexpr std::uint32_t kFirstDataCluster = 2;
constexpr std::uint32_t kLastValidCluster = 0xFFFFFFF6;

// Copies the bytes out, as a field may lie at an address not aligned for T. Nothing checks the
// range: the caller makes sure that offset + sizeof(T) fits.
template <typename T>
T Field(std::string_view bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Where a file's data lies: its first cluster, and either its FAT chain or a run of clusters.
struct Extent {
    std::uint32_t firstCluster = 0;
    std::uint64_t bytes = 0;
    bool contiguous = false;
};

struct Entry {
    std::string name;
    bool directory = false;
    Extent data;
};

class Volume final {
  public:
    explicit Volume(const std::string& path) : file_(path, std::ios::binary) {}

    bool ReadBootSector() {
        const std::optional<std::string> boot = Read(0, 512);
        if (!boot || boot->substr(3, 8) != "EXFAT   ") return false;
        // Both sizes are stored as powers of two: 9 here gives 512-byte sectors, and 6 in the next
        // byte gives 64 of them, a 32 KiB cluster. The offsets below are in sectors, so this comes
        // first.
        sectorBytes_ = std::uint64_t{1} << Field<std::uint8_t>(*boot, 0x6C);
        clusterBytes_ = sectorBytes_ << Field<std::uint8_t>(*boot, 0x6D);
        fatOffset_ = Field<std::uint32_t>(*boot, 0x50) * sectorBytes_;
        heapOffset_ = Field<std::uint32_t>(*boot, 0x58) * sectorBytes_;
        clusterCount_ = Field<std::uint32_t>(*boot, 0x5C);
        // The boot sector gives only the root's first cluster, so the root is read along its FAT
        // chain and its length of 0 goes unused.
        root_ = Extent{Field<std::uint32_t>(*boot, 0x60), 0, false};
        return true;
    }

    const Extent& root() const { return root_; }

    // A directory's bytes: its clusters in order.
    std::optional<std::string> ReadExtent(const Extent& extent) {
        std::string bytes;
        std::uint32_t cluster = extent.firstCluster;
        // No chain can be longer than the volume's cluster count, so this bound ends one that
        // loops back on itself.
        for (std::uint32_t step = 0; step < clusterCount_; ++step) {
            // Whole clusters are read: 40,000 bytes in 32 KiB clusters take two, and the result is
            // 65,536 bytes long.
            if (extent.contiguous && bytes.size() >= extent.bytes) break;
            // A contiguous run that leaves the volume is an error, while a chain ends here with
            // what it has; one that starts at cluster 0 gives no bytes.
            if (cluster < kFirstDataCluster || cluster - kFirstDataCluster >= clusterCount_)
                return extent.contiguous ? std::nullopt : std::optional(bytes);
            const std::optional<std::string> data =
                Read(heapOffset_ + (cluster - kFirstDataCluster) * clusterBytes_, clusterBytes_);
            if (!data) return std::nullopt;
            bytes += *data;
            if (extent.contiguous) {
                ++cluster;
                continue;
            }
            // The FAT holds four bytes per cluster, and the number found there is the next
            // cluster. The ULL keeps the product in 64 bits.
            const std::optional<std::string> next = Read(fatOffset_ + cluster * 4ULL, 4);
            if (!next) return std::nullopt;
            cluster = Field<std::uint32_t>(*next, 0);
            if (cluster > kLastValidCluster) return bytes;  // the end of the chain
        }
        return bytes;
    }

  private:
    // A short read counts as a failure. It also leaves the stream failed, so later reads fail too;
    // callers give up at the first one.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t length) {
        std::string bytes(length, '\0');
        file_.seekg(static_cast<std::streamoff>(offset));
        if (!file_.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
        return bytes;
    }

    std::ifstream file_;
    std::uint64_t sectorBytes_ = 0;
    std::uint64_t clusterBytes_ = 0;
    std::uint64_t fatOffset_ = 0;
    std::uint64_t heapOffset_ = 0;
    std::uint32_t clusterCount_ = 0;
    Extent root_;
};

// A file's entry set: the file entry, its stream extension, then its name in 15 UTF-16 code
// units per name entry.
std::optional<Entry> ReadEntrySet(std::string_view set) {
    if (set.size() < 2 * kEntryBytes ||
        static_cast<unsigned char>(set[kEntryBytes]) != kStreamEntry)
        return std::nullopt;
    Entry entry;
    entry.directory = (Field<std::uint16_t>(set, 4) & kDirectoryAttribute) != 0;
    const std::string_view stream = set.substr(kEntryBytes, kEntryBytes);
    entry.data = Extent{Field<std::uint32_t>(stream, 20), Field<std::uint64_t>(stream, 24),
                        (Field<std::uint8_t>(stream, 1) & kNoFatChain) != 0};
    const std::size_t nameUnits = Field<std::uint8_t>(stream, 3);
    std::u16string name;
    for (std::size_t offset = 2 * kEntryBytes; offset < set.size(); offset += kEntryBytes) {
        if (static_cast<unsigned char>(set[offset]) != kNameEntry) continue;
        for (std::size_t unit = 0; unit < kNameUnitsPerEntry; ++unit)
            name.push_back(Field<char16_t>(set, offset + 2 + 2 * unit));
    }
    // Name entries are padded to 15 units: a name of 20 fills two entries, 30 units are collected
    // and the last 10 cut off. Fewer units than announced make the set invalid.
    if (name.size() < nameUnits) return std::nullopt;
    name.resize(nameUnits);
    entry.name = QString::fromStdU16String(name).toStdString();
    return entry;
}

// The files a directory's bytes list, in their order; deleted ones and the volume's own
// entries (bitmap, up-case table, label) left out.
std::vector<Entry> ReadEntries(std::string_view directory) {
    std::vector<Entry> entries;
    std::size_t offset = 0;
    while (offset + kEntryBytes <= directory.size()) {
        const auto type = static_cast<unsigned char>(directory[offset]);
        if (type == kEndOfDirectory) break;
        if (type != kFileEntry) {
            offset += kEntryBytes;
            continue;
        }
        // The second byte counts the entries that follow the file entry: 3 makes a set of 4 * 32 =
        // 128 bytes. A set that doesn't parse is skipped whole.
        const std::size_t setBytes = (1 + Field<std::uint8_t>(directory, offset + 1)) * kEntryBytes;
        if (const std::optional<Entry> entry = ReadEntrySet(directory.substr(offset, setBytes)))
            entries.push_back(*entry);
        offset += setBytes;
    }
    return entries;
}

}  // namespace

std::optional<std::vector<std::string>> ExfatFolderEntries(const std::string& image,
                                                           const std::string& folder) {
    Volume volume(image);
    if (!volume.ReadBootSector()) return std::nullopt;
    std::optional<std::string> directory = volume.ReadExtent(volume.root());
    std::string_view rest = folder;
    while (directory && !rest.empty()) {
        // For "a/b" this takes "a" and leaves "b". The min() covers the last part, which has no
        // slash after it; empty parts from doubled or outer slashes are skipped.
        const std::string_view name = rest.substr(0, rest.find('/'));
        rest.remove_prefix(std::min(rest.size(), name.size() + 1));
        if (name.empty()) continue;
        const std::vector<Entry> entries = ReadEntries(*directory);
        const auto found = std::ranges::find_if(
            entries, [&](const Entry& entry) { return entry.directory && entry.name == name; });
        if (found == entries.end()) return std::nullopt;
        // The entries own their names, so found stays valid while the directory's bytes are
        // replaced. A failed read ends the loop.
        directory = volume.ReadExtent(found->data);
    }
    if (!directory) return std::nullopt;
    std::vector<std::string> names;
    for (Entry& entry : ReadEntries(*directory)) names.push_back(std::move(entry.name));
    return names;
}

}  // namespace trekvoz::testing
