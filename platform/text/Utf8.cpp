#include "platform/text/Utf8.h"

#include <QString>
#include <QStringDecoder>

namespace trekvoz::platform {

namespace {

// Byte offset of each code point start, walking lead bytes only.
std::size_t OffsetOfCodePoint(std::string_view text, std::size_t index) {
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size(); ++offset) {
        if (IsUtf8Continuation(text[offset])) continue;
        if (seen++ == index) return offset;
    }
    return text.size();
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded =
        decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += IsUtf8Continuation(byte) ? 0 : 1;
    return count;
}

std::string_view CodePointAt(std::string_view text, std::size_t index) {
    const std::size_t begin = OffsetOfCodePoint(text, index);
    if (begin == text.size()) return {};
    return text.substr(begin, OffsetOfCodePoint(text, index + 1) - begin);
}

std::size_t Utf16Length(std::string_view text) {
    // A code point beyond the BMP takes two units; its UTF-8 form is the one led by F0-F4.
    std::size_t units = CodePointCount(text);
    for (const char byte : text) units += static_cast<unsigned char>(byte) >= 0xF0 ? 1 : 0;
    return units;
}

std::optional<std::string> FoldCase(std::string_view text) {
    if (!IsValidUtf8(text)) return std::nullopt;
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toStdString();
}

}  // namespace trekvoz::platform
