#include "copy/RecordPair.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <array>

#include "platform/system/FileSystem.h"
#include "platform/system/TextFile.h"
#include "platform/write/ContentHash.h"

namespace trekvoz {

namespace {

const QString kSequence = QStringLiteral("sequence");
const QString kChecksum = QStringLiteral("checksum");

// The checksum covers the object as it stands without it, written compactly: its keys come
// out sorted, so a file read back gives the same bytes.
std::uint64_t ChecksumOf(const QJsonObject& withoutChecksum) {
    const QByteArray compact = QJsonDocument(withoutChecksum).toJson(QJsonDocument::Compact);
    return platform::HashOf(
        std::string_view(compact.constData(), static_cast<std::size_t>(compact.size())));
}

// The fixed width of 16 digits lets checksums be compared as text: 255 becomes "00000000000000ff".
// A string also keeps all 64 bits, which a JSON number may not.
QString Hex(std::uint64_t value) {
    return QString::number(value, 16).rightJustified(16, QLatin1Char('0'));
}

std::array<std::string, 2> PairPaths(const std::string& folder) {
    return {folder + std::string(CardRecord::kFileName), folder + std::string(kSecondRecordName)};
}

std::optional<std::string> ReadRecordFile(const std::string& path) {
    const platform::PathStatus status = platform::ProbePath(path);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (status.kind != platform::EntryKind::File || status.size > CardRecord::kMaxBytes)
        return std::nullopt;
    return platform::ReadFileBytes(status.diskPath);
}

std::optional<SequencedRecord> ReadPairFile(const std::string& path) {
    const std::optional<std::string> bytes = ReadRecordFile(path);
    if (!bytes) return std::nullopt;
    return ParseRecordPairFile(*bytes);
}

}  // namespace

std::string RecordPairFile(const CardRecord& record, std::uint64_t sequence) {
    const std::string json = record.ToJson();
    QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // The number must go in before the checksum is computed, since the reader removes only the
    // checksum before it hashes.
    root.insert(kSequence, static_cast<qint64>(sequence));
    root.insert(kChecksum, Hex(ChecksumOf(root)));
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

std::optional<SequencedRecord> ParseRecordPairFile(std::string_view bytes) {
    if (bytes.size() > CardRecord::kMaxBytes) return std::nullopt;
    QJsonObject root =
        QJsonDocument::fromJson(
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))
            .object();
    // take() removes the checksum from `root`, which leaves the object the writer hashed.
    const QJsonValue checksum = root.take(kChecksum);
    // A missing or non-integer number gives -1 and is refused below. Bytes that aren't JSON give
    // an empty object and end the same way.
    const qint64 sequence = root.value(kSequence).toInteger(-1);
    if (sequence < 0 || !checksum.isString() || checksum.toString() != Hex(ChecksumOf(root)))
        return std::nullopt;
    return SequencedRecord{CardRecord::Parse(bytes), static_cast<std::uint64_t>(sequence)};
}

CardRecord ReadRecordPair(const std::string& folder) {
    const std::array<std::string, 2> paths = PairPaths(folder);
    std::optional<SequencedRecord> newest;
    for (const std::string& path : paths) {
        const std::optional<std::string> bytes = ReadRecordFile(path);
        if (!bytes) continue;
        std::optional<SequencedRecord> read = ParseRecordPairFile(*bytes);
        // A plain record of a destination that renamed until now.
        if (!read && &path == &paths[0]) read = SequencedRecord{CardRecord::Parse(*bytes), 0};
        // The comparison is strict, so on equal numbers the first file stays. A plain record
        // counted as 0 loses to a second file numbered 1.
        if (read && (!newest || read->sequence > newest->sequence)) newest = std::move(read);
    }
    return newest ? std::move(newest->record) : CardRecord();
}

platform::CopyResult WriteRecordPair(platform::CardWriter& writer, const std::string& folder,
                                     const CardRecord& record) {
    const std::array<std::string, 2> paths = PairPaths(folder);
    const std::optional<SequencedRecord> first = ReadPairFile(paths[0]);
    const std::optional<SequencedRecord> second = ReadPairFile(paths[1]);
    // The highest number of both files counts even if only the first is ever replaced: with 3 in
    // the first and 8 in the second, the new record gets 9 and wins the next read.
    std::uint64_t newest = 0;
    if (first) newest = first->sequence;
    if (second) newest = std::max(newest, second->sequence);
    // Where renames work, the one file is replaced whole; else the pair's file that is not the
    // newer valid one is written over.
    const bool overFirst =
        writer.destination().canRename || !first || (second && second->sequence > first->sequence);
    const std::string& path = overFirst ? paths[0] : paths[1];
    const std::optional<std::string> target = platform::ResolveTargetPath(path);
    return writer.Write(target.value_or(path), RecordPairFile(record, newest + 1));
}

}  // namespace trekvoz
