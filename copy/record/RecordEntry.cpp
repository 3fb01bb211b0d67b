#include "copy/record/RecordEntry.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace trekvoz {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Above any MP3 bit rate: a quality beyond it is damage.
constexpr std::uint64_t kMaxKbps = 640;
// Loudness is kept in hundredths of a dB, as integers: JSON's numbers with a fraction would
// have to be written digit for digit as Qt writes them. Beyond ±200 dB is damage.
constexpr double kHundredths = 100;
constexpr std::int64_t kMaxHundredths = 20'000;

std::string Utf8(const QJsonValue& value) {
    return value.toString().toStdString();
}

// The bytes JSON escapes: the control characters, '"' and '\\'.
constexpr std::string_view kEscaped{
    "\x01\x02\x03\x04\x05\x06\x07\b\t\n\x0b\f\r\x0e\x0f"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
    "\"\\\0",
    34};

void AppendEscaped(std::string& line, char byte) {
    line += '\\';
    switch (byte) {
        case '"':
        case '\\':
            line += byte;
            break;
        case '\b':
            line += 'b';
            break;
        case '\f':
            line += 'f';
            break;
        case '\n':
            line += 'n';
            break;
        case '\r':
            line += 'r';
            break;
        case '\t':
            line += 't';
            break;
        default:
            line += 'u';
            AppendHex(line, static_cast<unsigned char>(byte), 4);
    }
}

void AppendString(std::string& line, std::string_view text) {
    if (!platform::IsValidUtf8(text)) {
        AppendString(
            line,
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString());
        return;
    }
    line += '"';
    for (std::size_t at = text.find_first_of(kEscaped); at != std::string_view::npos;
         at = text.find_first_of(kEscaped)) {
        line.append(text.substr(0, at));
        AppendEscaped(line, text[at]);
        text.remove_prefix(at + 1);
    }
    line.append(text);
    line += '"';
}

void AppendNumber(std::string& line, std::int64_t number) {
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    line.append(digits.data(), end);
}

void AppendTime(std::string& line, const timespec& time) {
    line += R"({"ns":)";
    AppendNumber(line, time.tv_nsec);
    line += R"(,"s":)";
    AppendNumber(line, time.tv_sec);
    line += '}';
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

std::optional<std::int64_t> Hundredths(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    const auto whole = static_cast<std::int64_t>(number);
    if (static_cast<double>(whole) != number || whole < -kMaxHundredths || whole > kMaxHundredths)
        return std::nullopt;
    return whole;
}

std::int64_t HundredthsOf(double db) {
    return std::clamp<std::int64_t>(std::llround(db * kHundredths), -kMaxHundredths,
                                    kMaxHundredths);
}

// What shaped a file, from its "shaped" object: {"lufs":-2310,"peak":-120,"settings":"..."},
// the loudness in hundredths of a dB and only where it was measured. A file made as before the
// player's settings has none. False when the field is there but not one.
bool ShapedOf(const QJsonObject& object, RecordedFile& file) {
    const QJsonValue shaped = object.value(QStringLiteral("shaped"));
    if (shaped.isUndefined()) return true;
    const QJsonObject fields = shaped.toObject();
    const QJsonValue settings = fields.value(QStringLiteral("settings"));
    if (!shaped.isObject() || !settings.isString()) return false;
    file.shaped = Utf8(settings);
    const auto fingerprints = [](char c) {
        return platform::IsAsciiAlphanumeric(c) || c == '.' || c == '+';
    };
    if (file.shaped.size() > RecordedFile::kMaxShapedBytes ||
        !std::ranges::all_of(file.shaped, fingerprints))
        return false;
    const bool measured = fields.contains(QStringLiteral("lufs"));
    if (measured != fields.contains(QStringLiteral("peak"))) return false;
    if (!measured) return true;
    const std::optional<std::int64_t> lufs = Hundredths(fields.value(QStringLiteral("lufs")));
    const std::optional<std::int64_t> peak = Hundredths(fields.value(QStringLiteral("peak")));
    if (!lufs || !peak) return false;
    file.loudness = media::loudness::Loudness{static_cast<double>(*lufs) / kHundredths,
                                              static_cast<double>(*peak) / kHundredths};
    return true;
}

void AppendShaped(std::string& line, const RecordedFile& file) {
    if (file.shaped.empty() && !file.loudness) return;
    line += R"(,"shaped":{)";
    if (file.loudness) {
        line += R"("lufs":)";
        AppendNumber(line, HundredthsOf(file.loudness->lufs));
        line += R"(,"peak":)";
        AppendNumber(line, HundredthsOf(file.loudness->truePeakDb));
        line += ',';
    }
    line += R"("settings":)";
    AppendString(line, file.shaped);
    line += '}';
}

// The quality a file was converted at, nothing for a copy; false when the entry says neither.
// A record written before files were converted has no "made": they were all copied.
bool MadeOf(const QJsonObject& object, std::optional<int>& convertedAt) {
    const QJsonValue made = object.value(QStringLiteral("made"));
    if (made.isUndefined() || made.toString() == QStringLiteral("copied")) return true;
    const std::optional<std::uint64_t> kbps = Count(object.value(QStringLiteral("kbps")));
    if (made.toString() != QStringLiteral("converted") || !kbps || *kbps == 0 || *kbps > kMaxKbps)
        return false;
    convertedAt = static_cast<int>(*kbps);
    return true;
}

}  // namespace

void AppendHex(std::string& text, std::uint64_t value, std::size_t digits) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    for (std::size_t shift = digits * 4; shift > 0; shift -= 4)
        text += kDigits[(value >> (shift - 4)) & 0xf];
}

std::optional<std::uint64_t> ParseHex(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != kRecordHexDigits || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void AppendRecordEntry(std::string& line, const RecordedFile& file) {
    // How it was made: "copied", or "converted" with its "kbps".
    if (file.convertedAt) {
        line += R"({"kbps":)";
        AppendNumber(line, *file.convertedAt);
        line += R"(,"made":"converted")";
    } else {
        line += R"({"made":"copied")";
    }
    line += R"(,"name":)";
    AppendString(line, file.name);
    line += R"(,"playlists":[)";
    for (std::size_t index = 0; index < file.playlists.size(); ++index) {
        if (index > 0) line += ',';
        AppendString(line, file.playlists[index]);
    }
    line += ']';
    AppendShaped(line, file);
    line += R"(,"size":)";
    AppendNumber(line, static_cast<std::int64_t>(file.size));
    line += R"(,"source":{"path":)";
    AppendString(line, file.source.path);
    line += R"(,"size":)";
    AppendNumber(line, static_cast<std::int64_t>(file.source.size));
    line += R"(,"time":)";
    AppendTime(line, file.source.modified);
    line += R"(},"time":)";
    AppendTime(line, file.stored);
    if (file.hash) {
        line += R"(,"xxh3":")";
        AppendHex(line, *file.hash);
        line += '"';
    }
    line += '}';
}

std::optional<RecordedFile> ParseRecordEntry(std::string_view json) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())));
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonObject source = object.value(QStringLiteral("source")).toObject();
    const std::optional<std::uint64_t> size = Count(object.value(QStringLiteral("size")));
    const std::optional<timespec> stored = TimeOf(object.value(QStringLiteral("time")));
    // No hash is one not known; a hash that is not one is damage.
    const bool hashed = object.contains(QStringLiteral("xxh3"));
    const std::optional<std::uint64_t> hash =
        hashed ? ParseHex(Utf8(object.value(QStringLiteral("xxh3")))) : std::nullopt;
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
    if (!ShapedOf(object, file)) return std::nullopt;
    return file;
}

}  // namespace trekvoz
