#include "copy/plan/CardNames.h"

#include <algorithm>
#include <array>

#include "platform/system/PathParts.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace trekvoz {

namespace {

constexpr std::string_view kRefused = "\"*/:<>?\\|";
constexpr std::array<std::string_view, 22> kDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsRefused(char c) {
    return static_cast<unsigned char>(c) < 32 || kRefused.find(c) != std::string_view::npos;
}

bool IsTrailingJunk(char c) {
    return c == '.' || c == ' ';
}

void DropTrailingJunk(std::string& name) {
    while (!name.empty() && IsTrailingJunk(name.back())) name.pop_back();
}

// The characters a name may have: the limit, within the card's own.
std::size_t Characters(NameLimit limit) {
    if (limit == 0) return kMaxNameLength;
    return std::clamp(limit, kShortestNameLimit, kMaxNameLength);
}

// A name's measure in every unit a card or a player counts it in.
struct NameSize {
    std::size_t bytes = 0;
    std::size_t units = 0;  // UTF-16
    std::size_t characters = 0;

    static NameSize Of(std::string_view text) {
        return {text.size(), platform::Utf16Length(text), platform::CodePointCount(text)};
    }
    NameSize operator+(const NameSize& other) const {
        return {bytes + other.bytes, units + other.units, characters + other.characters};
    }
    bool Within(std::size_t characterLimit) const {
        return bytes <= kMaxNameLength && units <= kMaxNameLength && characters <= characterLimit;
    }
};

// The device names are ASCII: no other letter can match one in another case.
bool IsDeviceName(std::string_view stem) {
    return std::ranges::any_of(kDeviceNames, [stem](std::string_view device) {
        return platform::EqualsIgnoringAsciiCase(stem, device);
    });
}

// Windows takes "con.mp3", and "con .mp3" too, for the device: the part before the first
// dot, blanks after it ignored. Says whether the name was marked.
bool MarkDeviceName(std::string& name) {
    std::size_t end = std::min(name.find('.'), name.size());
    while (end > 0 && name[end - 1] == ' ') --end;
    if (!IsDeviceName(std::string_view(name).substr(0, end))) return false;
    name.insert(name.begin() + static_cast<std::ptrdiff_t>(end), '_');
    return true;
}

// The name cut in two before its extension. An extension that takes more than half of the
// room is not worth keeping whole: such a name is shortened at its end.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name,
                                                             std::size_t characters) {
    const std::string_view extension = platform::Extension(name);
    if (extension.size() > kMaxNameLength / 2 ||
        platform::CodePointCount(extension) > characters / 2)
        return {name, {}};
    return {name.substr(0, name.size() - extension.size()), extension};
}

// `stem` followed by `tail`, the stem cut at a code point boundary so that the whole fits; a
// stem that is cut loses its trailing dots and blanks, which would end a name badly.
std::string JoinFitting(std::string_view stem, std::string_view tail, std::size_t characters) {
    NameSize size = NameSize::Of(tail);
    std::size_t kept = 0;
    while (kept < stem.size()) {
        const std::size_t next = platform::NextCodePoint(stem, kept);
        const NameSize longer = size + NameSize::Of(stem.substr(kept, next - kept));
        if (!longer.Within(characters)) break;
        size = longer;
        kept = next;
    }
    std::string joined(stem.substr(0, kept));
    if (kept < stem.size()) DropTrailingJunk(joined);
    return joined.append(tail);
}

// Trailing dots and blanks dropped, then the name shortened to the limits if it is longer.
void FitToLimits(std::string& name, std::size_t characters) {
    DropTrailingJunk(name);
    if (NameSize::Of(name).Within(characters)) return;
    const auto [stem, extension] = SplitExtension(name, characters);
    name = JoinFitting(stem, extension, characters);
    DropTrailingJunk(name);
}

}  // namespace

std::string CardSafeName(std::string_view name, NameLimit limit) {
    if (name.empty()) return {};
    const std::size_t characters = Characters(limit);
    std::string safe(name);
    for (char& c : safe)
        if (IsRefused(c)) c = '_';
    FitToLimits(safe, characters);
    // Marked after the cut, which can leave a bare device name ("COM7" and blanks); the mark's
    // one byte may need one more cut, which never reaches the mark.
    if (MarkDeviceName(safe)) FitToLimits(safe, characters);
    return safe.empty() ? std::string("_") : safe;
}

std::string NumberedName(std::string_view name, int number, bool translit, NameLimit limit) {
    const std::size_t characters = Characters(limit);
    const auto [stem, extension] = SplitExtension(name, characters);
    const std::string tail =
        (translit ? "_(" : " (") + std::to_string(number) + ")" + std::string(extension);
    return JoinFitting(stem, tail, characters);
}

}  // namespace trekvoz
