#include "copy/record/RecordPair.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "copy/record/CardRecord.h"
#include "copy/record/RecordEntry.h"
#include "platform/system/FileSystem.h"
#include "platform/system/WholeFile.h"
#include "platform/write/ContentHash.h"

namespace trekvoz {

namespace {

constexpr int kVersion = 1;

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
constexpr std::size_t kHeadBytes = kHeadOpen.size() + kRecordHexDigits + kHeadClose.size();
constexpr std::string_view kCompactHead = R"({"files":[)";
constexpr std::string_view kTailOpen = "],";
// About what an entry takes beyond its name, source path and playlist names.
constexpr std::size_t kEntryFieldBytes = 320;

std::string Utf8(const QJsonValue& value) {
    return value.toString().toStdString();
}

QByteArray Raw(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A name that stays in its folder: no separator, no step out, no NUL.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The last line: the sequence number and the version, after the list.
std::string Tail(std::uint64_t sequence) {
    return std::string(kTailOpen) + R"("sequence":)" + std::to_string(sequence) + R"(,"trekvoz":)" +
           std::to_string(kVersion) + "}";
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
           bytes.substr(kHeadOpen.size() + kRecordHexDigits, kHeadClose.size()) == kHeadClose;
}

std::optional<CheckedFile> CheckLines(std::string_view bytes) {
    const std::optional<std::uint64_t> checksum =
        ParseHex(bytes.substr(kHeadOpen.size(), kRecordHexDigits));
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
        if (ParseHex(Utf8(checksum)) != platform::HashOf(View(compact))) return std::nullopt;
    }
    return CheckedFile{*sequence, {}, files.toArray()};
}

std::optional<CheckedFile> Check(std::string_view bytes) {
    if (bytes.size() > CardRecord::kMaxBytes) return std::nullopt;
    return InLineLayout(bytes) ? CheckLines(bytes) : CheckWhole(bytes);
}

// The record of a checked file; nothing when an entry is not one the program writes, a name
// comes twice, or there are more than the record takes. An entry whose name would lead out of
// the folder is left out.
std::optional<CardRecord> Decode(const CheckedFile& file) {
    if (std::max(file.lines.size(), static_cast<std::size_t>(file.entries.size())) >
        CardRecord::kMaxFiles)
        return std::nullopt;
    CardRecord record;
    const auto add = [&record](std::string_view json) {
        std::optional<RecordedFile> entry = ParseRecordEntry(json);
        if (!entry) return false;
        return !IsPlainName(entry->name) || record.Add(std::move(*entry));
    };
    for (const std::string_view line : file.lines)
        if (!add(line)) return std::nullopt;
    // An older version's entries, each as its line would be.
    for (const auto& entry : file.entries)
        if (!entry.isObject() ||
            !add(View(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact))))
            return std::nullopt;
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
    auto bytes = platform::ReadWholeFile(path, CardRecord::kMaxBytes);
    if (bytes.ok()) return {true, std::move(*bytes)};
    switch (bytes.error()) {
        case platform::ReadRefusal::Missing:
        case platform::ReadRefusal::NotAFile:
            return {};
        case platform::ReadRefusal::TooLarge:
        case platform::ReadRefusal::Unreadable:
            break;
    }
    return {true, std::nullopt};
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
    bytes.append(kHeadOpen).append(kRecordHexDigits, '0').append(kHeadClose);
    platform::ContentHasher hasher;
    hasher.Add(kCompactHead);
    std::size_t written = 0;
    std::string line;
    for (const RecordedFile* entry : files) {
        if (written == bounds.files) {
            file.cut = RecordCut::Files;
            break;
        }
        const std::string_view separator = written > 0 ? ",\n" : "";
        line.clear();
        AppendRecordEntry(line, *entry);
        // The entry, the break after it, the last line and its break.
        if (bytes.size() + separator.size() + line.size() + tail.size() + 2 > bounds.bytes) {
            file.cut = RecordCut::Bytes;
            break;
        }
        bytes.append(separator).append(line);
        hasher.Add(separator.substr(0, 1));
        hasher.Add(line);
        ++written;
    }
    if (written > 0) bytes.append("\n");
    bytes.append(tail).append("\n");
    hasher.Add(tail);
    std::string checksum;
    AppendHex(checksum, hasher.Finish().hash);
    bytes.replace(kHeadOpen.size(), kRecordHexDigits, checksum);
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
    // Where renames work, the one file is replaced whole, numbered after a second file left
    // by a phone (the card may go back into one): the first is not read again. Else the pair's
    // file that is not the newer valid one is written over.
    const bool renames = writer.destination().canRename;
    std::optional<std::uint64_t> first;
    if (!renames) first = SequenceAt(paths[0]);
    const std::optional<std::uint64_t> second = SequenceAt(paths[1]);
    const std::uint64_t newest = std::max(first.value_or(0), second.value_or(0));
    const bool overFirst = renames || !first || (second && *second > *first);
    const std::string& path = overFirst ? paths[0] : paths[1];
    const std::optional<std::string> target = platform::ResolveTargetPath(path);
    const RecordFile file = RecordPairFile(record, newest + 1);
    return {writer.Write(target.value_or(path), file.bytes), file.cut};
}

}  // namespace trekvoz
