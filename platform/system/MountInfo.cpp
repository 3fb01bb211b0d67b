#include "platform/system/MountInfo.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/system/WholeFile.h"

namespace trekvoz::platform {

namespace {

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes a blank, tab, newline and backslash in a path as \ooo.
std::string Unescape(std::string_view field) {
    // Runs after Field has split the line; the other way round, a blank in a path would cut it in
    // two.
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is copied as it stands, and the size test keeps the look-ahead inside the
        // field.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The n-th blank-separated field of a line (0-based); empty when the line is shorter.
std::string_view Field(std::string_view line, int n) {
    std::size_t begin = 0;
    for (int i = 0;; ++i) {
        // A run of blanks counts as one separator, so a field that exists has at least one
        // character and an empty result can only mean a short line. FieldAfterTheDash relies on
        // this to stop.
        begin = line.find_first_not_of(' ', begin);
        if (begin == std::string_view::npos) return {};
        const std::size_t end = std::min(line.find(' ', begin), line.size());
        if (i == n) return line.substr(begin, end - begin);
        begin = end;
    }
}

bool HoldsPath(std::string_view mountPoint, std::string_view folder) {
    // A prefix counts only up to a whole component: /media/card holds /media/card and
    // /media/card/a, but not /media/card2. A mount point that ends in a slash, such as the root,
    // brings its own boundary.
    if (mountPoint.empty() || !folder.starts_with(mountPoint)) return false;
    return mountPoint.back() == '/' || folder.size() == mountPoint.size() ||
           folder[mountPoint.size()] == '/';
}

// Calls `visit(line)` for every line. Fields: mount id, parent id, major:minor, root, mount
// point, ...
template <typename Visit>
void ForEachLine(std::string_view mountinfo, Visit&& visit) {
    while (!mountinfo.empty()) {
        const std::size_t end = std::min(mountinfo.find('\n'), mountinfo.size());
        visit(mountinfo.substr(0, end));
        // The last line may lack its newline; end is then the size of the text, and end + 1 has to
        // be cut back to it.
        mountinfo.remove_prefix(std::min(end + 1, mountinfo.size()));
    }
}

std::optional<std::uint64_t> ParseDevice(std::string_view field) {
    const std::size_t colon = field.find(':');
    unsigned major = 0, minor = 0;
    const char* end = field.data() + field.size();
    // The colon is tested first because the pointers after it are worked out from its position.
    // 8:17 becomes makedev(8, 17), the packed form that st_dev has too.
    if (colon == std::string_view::npos ||
        std::from_chars(field.data(), field.data() + colon, major).ec != std::errc() ||
        std::from_chars(field.data() + colon + 1, end, minor).ec != std::errc())
        return std::nullopt;
    return makedev(major, minor);
}

// The field `offset` after the "-" that ends the optional fields: the file system type at 1,
// its source at 2.
std::string_view FieldAfterTheDash(std::string_view line, int offset) {
    // The optional fields start at index 6 and vary in number, so the dash has to be searched for.
    // In "41 28 8:17 / /mnt rw shared:9 - vfat /dev/sdb1 rw" it is field 7, the type is field 8
    // and the source field 9.
    for (int i = 6;; ++i) {
        const std::string_view field = Field(line, i);
        if (field.empty()) return {};
        if (field == "-") return Field(line, i + offset);
    }
}

}  // namespace

std::string ReadMountInfo() {
    auto text = ReadWholeFile("/proc/self/mountinfo", kMountTableBound);
    return text.ok() ? std::move(*text) : std::string();
}

std::vector<Mount> ParseMounts(std::string_view mountinfo) {
    std::vector<Mount> mounts;
    ForEachLine(mountinfo, [&](std::string_view line) {
        const std::string_view point = Field(line, 4);
        const std::optional<std::uint64_t> device = ParseDevice(Field(line, 2));
        // A mount without a point or a readable device is dropped; one without a type or source is
        // kept with those empty.
        if (point.empty() || !device) return;
        mounts.push_back({Unescape(point), *device, Unescape(FieldAfterTheDash(line, 2)),
                          Unescape(FieldAfterTheDash(line, 1))});
    });
    return mounts;
}

std::vector<std::string> ParseMountPoints(std::string_view mountinfo) {
    std::vector<std::string> points;
    for (Mount& mount : ParseMounts(mountinfo)) points.push_back(std::move(mount.point));
    return points;
}

std::vector<std::uint64_t> ParseMountDevices(std::string_view mountinfo) {
    std::vector<std::uint64_t> devices;
    for (const Mount& mount : ParseMounts(mountinfo)) devices.push_back(mount.device);
    return devices;
}

std::optional<Mount> MountHolding(const std::vector<Mount>& mounts,
                                  std::string_view canonicalFolder) {
    const Mount* best = nullptr;
    // The longest point wins: for /media/card/a, a mount at /media/card beats one at /media.
    // Matching points of equal length are the same point mounted over, and >= then takes the later
    // line.
    for (const Mount& mount : mounts)
        if (HoldsPath(mount.point, canonicalFolder) &&
            (best == nullptr || mount.point.size() >= best->point.size()))
            best = &mount;
    if (best == nullptr) return std::nullopt;
    return *best;
}

std::optional<Mount> ReadMountHolding(const std::string& folder) {
    std::error_code error;
    // Resolves symbolic links and needs the folder to exist; one that can't be resolved gives
    // nothing, just like one that no mount holds.
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    if (error) return std::nullopt;
    return MountHolding(ParseMounts(ReadMountInfo()), canonical.string());
}

std::string LongestMountPrefix(const std::vector<std::string>& mountPoints,
                               std::string_view canonicalFolder) {
    std::string_view best = "/";
    // Unlike MountHolding this needs no tie rule, as points of equal length that match are the
    // same text. The root stays when nothing longer matches.
    for (const std::string& point : mountPoints)
        if (point.size() > best.size() && HoldsPath(point, canonicalFolder)) best = point;
    return std::string(best);
}

std::string ParseFileSystemType(std::string_view mountinfo, std::string_view canonicalFolder) {
    const std::optional<Mount> mount = MountHolding(ParseMounts(mountinfo), canonicalFolder);
    return mount ? mount->type : std::string();
}

std::vector<std::string> ReadMountPoints() {
    return ParseMountPoints(ReadMountInfo());
}

bool IsDeviceMounted(std::uint64_t device) {
    // The numbers come from makedev, so the device must be in that packed form, as stat gives it.
    const std::vector<std::uint64_t> devices = ParseMountDevices(ReadMountInfo());
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

}  // namespace trekvoz::platform
