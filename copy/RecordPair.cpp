#include "copy/RecordPair.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "copy/CardRecord.h"
#include "platform/system/ContentHash.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TextFile.h"

namespace trekvoz {

namespace {

constexpr int kVersion = 1;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Above any MP3 bit rate: a quality beyond it is damage.
constexpr std::uint64_t kMaxKbps = 640;
constexpr std::size_t kHexDigits = 16;

const QString kChecksum = QStringLiteral("checksum");
const QString kFiles = QStringLiteral("files");
const QString kSequence = QStringLiteral("sequence");
const QString kVersionKey = QStringLiteral("trekvoz");

// The layout this version writes: the keys in order, each entry on a line of its own.
//   {"checksum":"0123456789abcdef","files":[
//   {…},
//   {…}
//   ],"sequence":7,"trekvoz":1}
// Without the checksum's part of the first line and the line breaks, that is the compact form
// of the rest, which the checksum covers: a file is checked as it is read, line by line, and
// an older version, which parses the file whole and renders it compactly, finds the same.
constexpr std::string_view kHeadOpen = R"({"checksum":")";
constexpr std::string_view kHeadClose = "\",\"files\":[\n";
constexpr std::size_t kHeadBytes = kHeadOpen.size() + kHexDigits + kHeadClose.size();
constexpr std::string_view kCompactHead = R"({"files":[)";
constexpr std::string_view kTailOpen = "],";
// What an entry takes beyond its name, source path and playlist names, at most.
constexpr std::size_t kEntryFieldBytes = 320;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QJsonValue& value) {
    return value.toString().toStdString();
}

QByteArray Raw(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The one way the record writes a 64-bit number in hex: 16 lower-case digits.
std::string Hex(std::uint64_t value) {
    std::array<char, kHexDigits> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
    std::string text(kHexDigits, '0');
    std::copy(digits.data(), end, text.end() - (end - digits.data()));
    return text;
}

std::optional<std::uint64_t> FromHex(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != kHexDigits || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A name that stays in its folder: no separator, no step out, no NUL.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

QJsonObject TimeJson(const timespec& time) {
    return {{QStringLiteral("s"), static_cast<qint64>(time.tv_sec)},
            {QStringLiteral("ns"), static_cast<qint64>(time.tv_nsec)}};
}

std::optional<std::uint64_t> Count(const QJsonValue& value) {
    const qint64 number = value.toInteger(-1);
    if (number < 0) return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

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
    if (file.hash) object.insert(QStringLiteral("xxh3"), Text(Hex(*file.hash)));
    return object;
}

// The entry, or nothing when it is not one the program writes.
std::optional<RecordedFile> FileOf(const QJsonObject& object) {
    const QJsonObject source = object.value(QStringLiteral("source")).toObject();
    const std::optional<std::uint64_t> size = Count(object.value(QStringLiteral("size")));
    const std::optional<timespec> stored = TimeOf(object.value(QStringLiteral("time")));
    // No hash is one not known; a hash that is not one is damage.
    const bool hashed = object.contains(QStringLiteral("xxh3"));
    const std::optional<std::uint64_t> hash =
        hashed ? FromHex(Utf8(object.value(QStringLiteral("xxh3")))) : std::nullopt;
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
        file.playlists.push_back(Utf8(playlist));
    }
    return file;
}

// The last line: the sequence number and the version, after the list.
std::string Tail(std::uint64_t sequence) {
    const QJsonObject rest{{kSequence, static_cast<qint64>(sequence)}, {kVersionKey, kVersion}};
    const QByteArray compact = QJsonDocument(rest).toJson(QJsonDocument::Compact);
    return std::string(kTailOpen) + std::string(View(compact).substr(1));
}

// About the length of the file, so that it is not copied while it grows.
std::size_t ExpectedBytes(const std::vector<const RecordedFile*>& files) {
    std::size_t bytes = kHeadBytes + 64;
    for (const RecordedFile* file : files) {
        bytes += kEntryFieldBytes + file->name.size() + file->source.path.size();
        for (const std::string& playlist : file->playlists) bytes += playlist.size() + 3;
    }
    return bytes;
}

// A file of the record whose checksum is right: its sequence number and its entries, not yet
// decoded.
struct CheckedFile {
    std::uint64_t sequence = 0;
    std::vector<std::string_view> lines;  // this version's layout: an entry each
    QJsonArray entries;                   // an older version's, parsed whole
};

// The sequence number and version after the list, and nothing when they are not this version's.
std::optional<std::uint64_t> SequenceOf(const QJsonObject& root) {
    const qint64 sequence = root.value(kSequence).toInteger(-1);
    if (root.value(kVersionKey).toInteger() != kVersion || sequence < 0) return std::nullopt;
    return static_cast<std::uint64_t>(sequence);
}

bool InLineLayout(std::string_view bytes) {
    return bytes.starts_with(kHeadOpen) && bytes.size() >= kHeadBytes &&
           bytes.substr(kHeadOpen.size() + kHexDigits, kHeadClose.size()) == kHeadClose;
}

std::optional<CheckedFile> CheckLines(std::string_view bytes) {
    const std::optional<std::uint64_t> checksum =
        FromHex(bytes.substr(kHeadOpen.size(), kHexDigits));
    std::string_view rest = bytes.substr(kHeadBytes);
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    platform::ContentHasher hasher;
    hasher.Add(kCompactHead);
    CheckedFile file;
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        file.lines.push_back(rest.substr(0, end));
        hasher.Add(file.lines.back());
        rest.remove_prefix(end + 1);
    }
    hasher.Add(rest);
    if (!checksum || hasher.Finish().hash != *checksum || !rest.starts_with(kTailOpen))
        return std::nullopt;
    // A comma ends every entry's line but the last.
    for (std::size_t line = 0; line < file.lines.size(); ++line) {
        const bool last = line + 1 == file.lines.size();
        if (file.lines[line].ends_with(',') == last) return std::nullopt;
        if (!last) file.lines[line].remove_suffix(1);
    }
    const QByteArray tail = "{" + Raw(rest.substr(kTailOpen.size()));
    const std::optional<std::uint64_t> sequence =
        SequenceOf(QJsonDocument::fromJson(tail).object());
    if (!sequence) return std::nullopt;
    file.sequence = *sequence;
    return file;
}

// A file as an older version wrote it, indented: parsed whole, its checksum over its compact
// form; one from before the pair has neither a checksum nor a sequence number (0).
std::optional<CheckedFile> CheckWhole(std::string_view bytes) {
    QJsonObject root = QJsonDocument::fromJson(Raw(bytes)).object();
    const QJsonValue checksum = root.take(kChecksum);
    const bool checked = !checksum.isUndefined();
    if (!checked) root.insert(kSequence, 0);
    const std::optional<std::uint64_t> sequence = SequenceOf(root);
    const QJsonValue files = root.value(kFiles);
    if (!sequence || !files.isArray()) return std::nullopt;
    if (checked) {
        const QByteArray compact = QJsonDocument(root).toJson(QJsonDocument::Compact);
        if (FromHex(Utf8(checksum)) != platform::HashOf(View(compact))) return std::nullopt;
    }
    return CheckedFile{*sequence, {}, files.toArray()};
}

std::optional<CheckedFile> Check(std::string_view bytes) {
    if (bytes.size() > CardRecord::kMaxBytes) return std::nullopt;
    return InLineLayout(bytes) ? CheckLines(bytes) : CheckWhole(bytes);
}

// The record of a checked file; nothing when an entry is not one the program writes, a name
// comes twice, or there are more than the record takes.
std::optional<CardRecord> Decode(const CheckedFile& file) {
    if (std::max(file.lines.size(), static_cast<std::size_t>(file.entries.size())) >
        CardRecord::kMaxFiles)
        return std::nullopt;
    CardRecord record;
    const auto add = [&record](const QJsonObject& entry) {
        std::optional<RecordedFile> found = FileOf(entry);
        if (!found) return false;
        return !IsPlainName(found->name) || record.Add(std::move(*found));
    };
    for (const std::string_view line : file.lines) {
        const QJsonDocument entry = QJsonDocument::fromJson(Raw(line));
        if (!entry.isObject() || !add(entry.object())) return std::nullopt;
    }
    for (const auto& entry : file.entries)
        if (!entry.isObject() || !add(entry.toObject())) return std::nullopt;
    return record;
}

std::array<std::string, 2> PairPaths(const std::string& folder) {
    return {folder + std::string(CardRecord::kFileName), folder + std::string(kSecondRecordName)};
}

// A file of the record on the card: whether one is there, and its bytes when they could be
// read whole within the bound.
struct FileRead {
    bool there = false;
    std::optional<std::string> bytes;
};

FileRead ReadRecordFile(const std::string& path) {
    const platform::PathStatus status = platform::ProbePath(path);
    if (status.kind != platform::EntryKind::File) return {};
    if (status.size > CardRecord::kMaxBytes) return {true, std::nullopt};
    return {true, platform::ReadFileBytes(status.diskPath)};
}

// The sequence number of the file at `path`, read and checked, its entries not decoded.
std::optional<std::uint64_t> SequenceAt(const std::string& path) {
    const FileRead read = ReadRecordFile(path);
    if (!read.bytes) return std::nullopt;
    const std::optional<CheckedFile> checked = Check(*read.bytes);
    if (!checked) return std::nullopt;
    return checked->sequence;
}

// Keeps each file of the pair beside under its name with kDamagedSuffix.
platform::CopyResult KeepBeside(platform::CardWriter& writer, const std::string& folder,
                                const std::array<std::string, 2>& paths) {
    for (const std::string& path : paths) {
        const platform::PathStatus status = platform::ProbePath(path);
        if (status.kind != platform::EntryKind::File) continue;
        const std::string kept = status.diskPath + std::string(kDamagedSuffix);
        const std::string target = platform::ResolveTargetPath(kept).value_or(kept);
        if (writer.destination().canRename) {
            if (std::rename(status.diskPath.c_str(), target.c_str()) != 0)
                return platform::TargetError(errno, folder, platform::TargetCall::Rename);
            continue;
        }
        const FileRead read = ReadRecordFile(path);
        if (!read.bytes) continue;  // nothing of it can be read: nothing to keep
        if (platform::CopyResult written = writer.Write(target, *read.bytes); !written.ok())
            return written;
    }
    return {};
}

}  // namespace

RecordFile RecordPairFile(const CardRecord& record, std::uint64_t sequence) {
    return RecordPairFile(record, sequence, {CardRecord::kMaxFiles, CardRecord::kMaxBytes});
}

RecordFile RecordPairFile(const CardRecord& record, std::uint64_t sequence,
                          const RecordBounds& bounds) {
    const std::vector<const RecordedFile*> files = record.Files();
    const std::string tail = Tail(sequence);
    RecordFile file;
    std::string& bytes = file.bytes;
    bytes.reserve(ExpectedBytes(files) + tail.size());
    bytes.append(kHeadOpen).append(kHexDigits, '0').append(kHeadClose);
    platform::ContentHasher hasher;
    hasher.Add(kCompactHead);
    std::size_t written = 0;
    for (const RecordedFile* entry : files) {
        if (written == bounds.files) {
            file.cut = RecordCut::Files;
            break;
        }
        const QByteArray json = QJsonDocument(FileJson(*entry)).toJson(QJsonDocument::Compact);
        const std::string_view separator = written > 0 ? ",\n" : "";
        // The entry, the break after it, the last line and its break.
        if (bytes.size() + separator.size() + json.size() + tail.size() + 2 > bounds.bytes) {
            file.cut = RecordCut::Bytes;
            break;
        }
        bytes.append(separator).append(View(json));
        hasher.Add(separator.substr(0, 1));
        hasher.Add(View(json));
        ++written;
    }
    if (written > 0) bytes.append("\n");
    bytes.append(tail).append("\n");
    hasher.Add(tail);
    bytes.replace(kHeadOpen.size(), kHexDigits, Hex(hasher.Finish().hash));
    return file;
}

std::optional<std::uint64_t> ParseRecordPairFile(std::string_view bytes, CardRecord& record) {
    const std::optional<CheckedFile> checked = Check(bytes);
    if (!checked) return std::nullopt;
    std::optional<CardRecord> decoded = Decode(*checked);
    if (!decoded) return std::nullopt;
    record = std::move(*decoded);
    return checked->sequence;
}

CardRecord ReadRecordPair(const std::string& folder) {
    const std::array<std::string, 2> paths = PairPaths(folder);
    const std::array<FileRead, 2> reads = {ReadRecordFile(paths[0]), ReadRecordFile(paths[1])};
    // The valid files, the newer first; of two of one number, .trekvoz.json.
    std::vector<CheckedFile> valid;
    for (const FileRead& read : reads) {
        if (!read.bytes) continue;
        if (std::optional<CheckedFile> checked = Check(*read.bytes))
            valid.push_back(std::move(*checked));
    }
    std::ranges::stable_sort(valid, std::ranges::greater(), &CheckedFile::sequence);
    for (const CheckedFile& file : valid)
        if (std::optional<CardRecord> record = Decode(file)) return std::move(*record);
    CardRecord none;
    if (reads[0].there || reads[1].there) none.MarkDamaged();
    return none;
}

RecordWritten WriteRecordPair(platform::CardWriter& writer, const std::string& folder,
                              const CardRecord& record, bool keepDamaged) {
    const std::array<std::string, 2> paths = PairPaths(folder);
    if (keepDamaged) {
        if (platform::CopyResult kept = KeepBeside(writer, folder, paths); !kept.ok())
            return {kept};
    }
    const std::optional<std::uint64_t> first = SequenceAt(paths[0]);
    const std::optional<std::uint64_t> second = SequenceAt(paths[1]);
    const std::uint64_t newest = std::max(first.value_or(0), second.value_or(0));
    // Where renames work, the one file is replaced whole; else the pair's file that is not the
    // newer valid one is written over.
    const bool overFirst = writer.destination().canRename || !first || (second && *second > *first);
    const std::string& path = overFirst ? paths[0] : paths[1];
    const std::optional<std::string> target = platform::ResolveTargetPath(path);
    const RecordFile file = RecordPairFile(record, newest + 1);
    return {writer.Write(target.value_or(path), file.bytes), file.cut};
}

}  // namespace trekvoz
