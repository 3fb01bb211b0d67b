#include "platform/text/Windows1251.h"

#include <iconv.h>

#include <QList>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/text/Utf8.h"

namespace trekvoz::platform {

namespace {

struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own failure value
    return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Runs the converter over the whole input. An input sequence the target can't hold is
// replaced by `replacement` and `skip(sequence)` bytes of input are passed over.
template <typename SkipLength>
std::string Convert(const Converter& converter, std::string_view input,
                    std::string_view replacement, SkipLength skip) {
    std::string output;
    if (!converter) return output;
    output.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.data());  // iconv's signature; input is not written
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        output.append(buffer, out);
        if (result != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        output.append(replacement);
        const std::size_t step = std::min(inLeft, skip(*in));
        in += step;
        inLeft -= step;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return output;
}

// A single-byte code page to UTF-8; a byte the code page leaves undefined becomes U+FFFD.
std::string DecodeSingleByte(const char* codePage, std::string_view bytes) {
    static const auto one = [](char) -> std::size_t { return 1; };
    return Convert(OpenConverter("UTF-8", codePage), bytes, "\xEF\xBF\xBD", one);
}

// glibc's iconv passes over the tag characters (U+E0000 to U+E007F: F3 A0 80..81 xx) without
// a word where the target lacks them, rather than failing as on any other code point: they
// become "?" here first, like every code point that Windows-1251 lacks.
std::string TagsAsQuestionMarks(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (;;) {
        const std::size_t at = utf8.find("\xF3\xA0");
        if (at == std::string_view::npos || at + 3 >= utf8.size()) break;
        const char third = utf8[at + 2];
        const bool tag = (third == '\x80' || third == '\x81') && IsUtf8Continuation(utf8[at + 3]);
        text.append(utf8.substr(0, at));
        if (tag) {
            text.push_back('?');
            utf8.remove_prefix(at + 4);
        } else {
            text.append(utf8.substr(at, 2));
            utf8.remove_prefix(at + 2);
        }
    }
    text.append(utf8);
    return text;
}

// The code points of the upper half, sorted, as the converter decodes them; the one byte it
// leaves undefined decodes to U+FFFD, which the code page does not have.
std::vector<char32_t> UpperHalfCodePoints() {
    std::string bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) bytes.push_back(static_cast<char>(byte));
    const QList<uint> decoded = QString::fromStdString(DecodeWindows1251(bytes)).toUcs4();
    std::vector<char32_t> codePoints(decoded.begin(), decoded.end());
    std::erase(codePoints, U'\uFFFD');
    std::ranges::sort(codePoints);
    return codePoints;
}

}  // namespace

std::string DecodeWindows1251(std::string_view bytes) {
    return DecodeSingleByte("CP1251", bytes);
}

std::string DecodeWindows1252(std::string_view bytes) {
    return DecodeSingleByte("CP1252", bytes);
}

std::string EncodeWindows1251(std::string_view utf8) {
    const Converter converter = OpenConverter("CP1251", "UTF-8");
    if (utf8.find("\xF3\xA0") == std::string_view::npos)
        return Convert(converter, utf8, "?", Utf8SequenceLength);
    return Convert(converter, TagsAsQuestionMarks(utf8), "?", Utf8SequenceLength);
}

bool Windows1251Has(char32_t codePoint) {
    if (codePoint < 0x80) return true;
    static const std::vector<char32_t> upperHalf = UpperHalfCodePoints();
    return std::ranges::binary_search(upperHalf, codePoint);
}

}  // namespace trekvoz::platform
