#include "copy/CardRecord.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <charconv>
#include <optional>

#include "copy/RecordPair.h"
#include "platform/system/FileSystem.h"

namespace trekvoz {

namespace {

constexpr int kVersion = 1;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Above any MP3 bit rate: a quality beyond it is damage.
constexpr std::uint64_t kMaxKbps = 640;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A value that is not a string gives an empty string, so a caller that must tell the two apart
// checks isString() first.
std::string Utf8(const QJsonValue& value) {
    return value.toString().toStdString();
}

// A name that stays in its folder: no separator, no step out, no NUL.
bool IsPlainName(std::string_view name) {
    // The length 2 is given because the literal holds a NUL, at which a view made from the bare
    // literal would end, leaving only "/" to be looked for.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Seconds and nanoseconds are stored as two integers, so that a time read back equals the one
// written exactly; a single floating-point number couldn't hold both.
QJsonObject TimeJson(const timespec& time) {
    return {{QStringLiteral("s"), static_cast<qint64>(time.tv_sec)},
            {QStringLiteral("ns"), static_cast<qint64>(time.tv_nsec)}};
}

// The default of -1 sends a missing value, a string or a fraction down the same path as a negative
// number: nothing.
std::optional<std::uint64_t> Count(const QJsonValue& value) {
    const qint64 number = value.toInteger(-1);
    if (number < 0) return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

// Seconds need only be a number, since a time before 1970 is negative; nanoseconds must lie in 0
// to 999999999. A value that is not an object becomes an empty one and fails both checks.
std::optional<timespec> TimeOf(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue seconds = object.value(QStringLiteral("s"));
    const std::optional<std::uint64_t> nanoseconds = Count(object.value(QStringLiteral("ns")));
    if (!seconds.isDouble() || !nanoseconds || *nanoseconds >= kNanosecondsPerSecond)
        return std::nullopt;
    timespec time{};
    time.tv_sec = static_cast<time_t>(seconds.toInteger());
    time.tv_nsec = static_cast<long>(*nanoseconds);
    return time;
}

// Sixteen hex digits hold any 64-bit value, so to_chars can't run out of room. It writes no
// leading zeros, and HashOf takes exactly 16 digits, so they are put in front: 255 gives "ff", two
// digits, and 14 zeros go before it. The hash is text because JSON integers here are signed
// 64-bit, and its upper half wouldn't fit.
std::string HexOf(std::uint64_t hash) {
    char text[16];
    const auto [end, error] = std::to_chars(text, text + sizeof text, hash, 16);
    return std::string(static_cast<std::size_t>(16 - (end - text)), '0') + std::string(text, end);
}

// from_chars stops at the first character that is not a hex digit, so the end is compared as well
// as the error. The length check also refuses a value that was not a string, which Utf8 made
// empty.
std::optional<std::uint64_t> HashOf(const QJsonValue& value) {
    const std::string text = Utf8(value);
    std::uint64_t hash = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hash, 16);
    if (text.size() != 16 || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return hash;
}

// How a file was made: "copied", or "converted" with its "kbps". A record written before
// files were converted has no "made": they were all copied.
void PutMade(QJsonObject& object, const std::optional<int>& convertedAt) {
    if (!convertedAt) {
        object.insert(QStringLiteral("made"), QStringLiteral("copied"));
        return;
    }
    object.insert(QStringLiteral("made"), QStringLiteral("converted"));
    object.insert(QStringLiteral("kbps"), *convertedAt);
}

// The quality a file was converted at, nothing for a copy; false when the entry says neither.
bool MadeOf(const QJsonObject& object, std::optional<int>& convertedAt) {
    const QJsonValue made = object.value(QStringLiteral("made"));
    if (made.isUndefined() || made.toString() == QStringLiteral("copied")) return true;
    const std::optional<std::uint64_t> kbps = Count(object.value(QStringLiteral("kbps")));
    if (made.toString() != QStringLiteral("converted") || !kbps || *kbps == 0 || *kbps > kMaxKbps)
        return false;
    convertedAt = static_cast<int>(*kbps);
    return true;
}

QJsonObject FileJson(const RecordedFile& file) {
    QJsonArray playlists;
    for (const std::string& playlist : file.playlists) playlists.append(Text(playlist));
    const QJsonObject source{{QStringLiteral("path"), Text(file.source.path)},
                             {QStringLiteral("size"), static_cast<qint64>(file.source.size)},
                             {QStringLiteral("time"), TimeJson(file.source.modified)}};
    QJsonObject object{{QStringLiteral("name"), Text(file.name)},
                       {QStringLiteral("size"), static_cast<qint64>(file.size)},
                       {QStringLiteral("time"), TimeJson(file.stored)},
                       {QStringLiteral("playlists"), playlists},
                       {QStringLiteral("source"), source}};
    PutMade(object, file.convertedAt);
    if (file.hash) object.insert(QStringLiteral("xxh3"), Text(HexOf(*file.hash)));
    return object;
}

// The entry, or nothing when it is not one the program writes.
std::optional<RecordedFile> FileOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonObject source = object.value(QStringLiteral("source")).toObject();
    const std::optional<std::uint64_t> size = Count(object.value(QStringLiteral("size")));
    const std::optional<timespec> stored = TimeOf(object.value(QStringLiteral("time")));
    // No hash is one not known; a hash that is not one is damage.
    const bool hashed = object.contains(QStringLiteral("xxh3"));
    const std::optional<std::uint64_t> hash =
        hashed ? HashOf(object.value(QStringLiteral("xxh3"))) : std::nullopt;
    const std::optional<std::uint64_t> sourceSize = Count(source.value(QStringLiteral("size")));
    const std::optional<timespec> sourceTime = TimeOf(source.value(QStringLiteral("time")));
    std::optional<int> convertedAt;
    if (!MadeOf(object, convertedAt) || !object.value(QStringLiteral("name")).isString() || !size ||
        !stored || (hashed && !hash) || !sourceSize || !sourceTime ||
        !source.value(QStringLiteral("path")).isString() ||
        !object.value(QStringLiteral("playlists")).isArray())
        return std::nullopt;
    RecordedFile file{Utf8(object.value(QStringLiteral("name"))),
                      *size,
                      *stored,
                      hash,
                      {},
                      {Utf8(source.value(QStringLiteral("path"))), *sourceSize, *sourceTime},
                      convertedAt};
    const QJsonArray playlists = object.value(QStringLiteral("playlists")).toArray();
    for (const auto& playlist : playlists) {
        if (!playlist.isString()) return std::nullopt;
        file.playlists.push_back(playlist.toString().toStdString());
    }
    return file;
}

}  // namespace

CardRecord CardRecord::Parse(std::string_view json) {
    // Checked before parsing, so that an oversized text costs no memory for its parsed form.
    if (json.size() > kMaxBytes) return {};
    // fromRawData wraps the bytes without copying them; the caller's view has to stay valid during
    // the call.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
    const QJsonObject root = document.object();
    const QJsonValue files = root.value(QStringLiteral("files"));
    // Text that is not JSON gives a document whose object is empty. Its version then reads as 0,
    // not 1, so this check catches parse errors as well.
    if (root.value(QStringLiteral("trekvoz")).toInteger() != kVersion || !files.isArray() ||
        files.toArray().size() > static_cast<qsizetype>(kMaxFiles))
        return {};
    CardRecord record;
    const QJsonArray entries = files.toArray();
    for (const auto& value : entries) {
        std::optional<RecordedFile> file = FileOf(value);
        // A damaged entry empties the record, while one that is well formed but names something
        // outside the folder is only skipped.
        if (!file) return {};
        if (!IsPlainName(file->name)) continue;
        // The key is a copy, as the entry that holds the name is moved from in the next call.
        // try_emplace inserts nothing when the name is there already, and that duplicate empties
        // the record.
        const std::string name = file->name;
        if (!record.files_.try_emplace(name, std::move(*file)).second) return {};
    }
    return record;
}

// The map is walked in byte order of the names, so the same entries give the same text in whatever
// order they were put in.
std::string CardRecord::ToJson() const {
    QJsonArray files;
    for (const auto& [name, file] : files_) files.append(FileJson(file));
    const QJsonObject root{{QStringLiteral("trekvoz"), kVersion}, {QStringLiteral("files"), files}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

// The map's std::less<> lets a view be looked up without making a string. The pointer leads into
// the map: it lasts until that entry is removed or the record is replaced or destroyed, and a Put
// under the same name changes what it shows.
const RecordedFile* CardRecord::Find(std::string_view name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

void CardRecord::Put(RecordedFile file) {
    std::string name = file.name;
    files_.insert_or_assign(std::move(name), std::move(file));
}

void CardRecord::Remove(std::string_view name) {
    // Erased through the iterator, since erasing by key would need a std::string. A name not
    // listed is ignored.
    if (const auto found = files_.find(name); found != files_.end()) files_.erase(found);
}

std::vector<const RecordedFile*> CardRecord::Files() const {
    std::vector<const RecordedFile*> files;
    files.reserve(files_.size());
    for (const auto& [name, file] : files_) files.push_back(&file);
    return files;
}

// Where the card keeps times they must match to the nanosecond; otherwise the size alone decides,
// and `stored` is not looked at.
bool IsOwnFile(const CardRecord& record, std::string_view name, std::uint64_t size,
               const timespec& stored, bool cardKeepsTimes) {
    const RecordedFile* file = record.Find(name);
    if (file == nullptr || file->size != size) return false;
    return !cardKeepsTimes ||
           (file->stored.tv_sec == stored.tv_sec && file->stored.tv_nsec == stored.tv_nsec);
}

CardRecord ReadCardRecord(const std::string& folder) {
    return ReadRecordPair(folder);
}

platform::CopyResult WriteCardRecord(platform::CardWriter& writer, const std::string& folder,
                                     const CardRecord& record) {
    return WriteRecordPair(writer, folder, record);
}

bool KeptCardRecord::Seen::operator==(const Seen& other) const {
    return there == other.there &&
           (!there || (size == other.size && modified.tv_sec == other.modified.tv_sec &&
                       modified.tv_nsec == other.modified.tv_nsec && inode == other.inode));
}

KeptCardRecord::Seen KeptCardRecord::Look(const std::string& path) {
    const platform::PathStatus status = platform::ProbePath(path);
    if (status.kind != platform::EntryKind::File) return {};
    return {true, status.size, status.stamp.modified, status.stamp.inode};
}

// Both files are looked at before the record is read. If one changes in between, the older look is
// what is kept, so the next call sees a difference and reads again; looking afterwards would tie
// old contents to the new time. The reference is to the kept record, which a later call may
// overwrite.
const CardRecord& KeptCardRecord::Read(const std::string& folder) {
    const Seen first = Look(folder + std::string(CardRecord::kFileName));
    const Seen second = Look(folder + std::string(kSecondRecordName));
    if (read_ && folder == folder_ && first == first_ && second == second_) return record_;
    // With neither file there nothing is read, and the empty record is kept like any other.
    record_ = first.there || second.there ? ReadCardRecord(folder) : CardRecord();
    folder_ = folder;
    read_ = true;
    first_ = first;
    second_ = second;
    return record_;
}

}  // namespace trekvoz
