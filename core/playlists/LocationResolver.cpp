#include "core/playlists/LocationResolver.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/system/PathParts.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace trekvoz::playlists {

namespace {

Resolution Missing(MissingReason reason, std::string lookedUp = {}) {
    return {std::nullopt, 0, reason, std::move(lookedUp), false};
}

// Only text that starts like "scheme:" goes to QUrl: a cheap test that spares every plain
// path the parse. QUrl decides.
bool MayHaveScheme(std::string_view text) {
    // Not find_first_of: it searches the set once for every character.
    const auto end = std::find_if(text.begin(), text.end(), [](char c) {
        return c == ':' || c == '/' || c == '\\' || c == '?' || c == '#';
    });
    return end != text.end() && end - text.begin() >= 2 && *end == ':' &&
           platform::IsAsciiLetter(text.front());
}

QUrl ToUrl(std::string_view text) {
    return QUrl(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::TolerantMode);
}

// The URL a location is, when it starts with a scheme; one letter is a drive, not a scheme.
std::optional<QUrl> SchemeUrl(std::string_view text) {
    if (!MayHaveScheme(text)) return std::nullopt;
    QUrl url = ToUrl(text);
    if (url.scheme().size() < 2) return std::nullopt;
    return url;
}

// The path a URL holds, percent-decoded as UTF-8, or why it holds none.
struct UrlPath {
    std::optional<std::string> path;
    MissingReason reason = MissingReason::None;
};

// The bytes that a path's %XX escapes stand for, when it holds any and they give UTF-8.
// QUrl reads the escapes (a "%" that starts none stands for itself); its decoded text would
// hide bytes that are no UTF-8 behind U+FFFD, so they are taken from its encoded form.
std::optional<std::string> PercentDecoded(std::string_view text) {
    if (text.find('%') == std::string_view::npos) return std::nullopt;
    QUrl reading;
    reading.setPath(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::TolerantMode);
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(reading.path(QUrl::FullyEncoded).toLatin1());
    const std::string_view decoded(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (decoded == text || !platform::IsValidUtf8(decoded)) return std::nullopt;
    return std::string(decoded);
}

// The path of a "file:" URL as a local one: QUrl keeps the "/" before a drive ("/C:/Music",
// "/C|/Music"), and "|" stands for ":".
std::string LocalPath(std::string path) {
    if (path.size() >= 3 && path[0] == '/' && platform::IsAsciiLetter(path[1]) &&
        (path[2] == ':' || path[2] == '|'))
        path.erase(0, 1);
    if (path.size() >= 2 && platform::IsAsciiLetter(path[0]) && path[1] == '|') path[1] = ':';
    return path;
}

UrlPath PathOfUrl(const QUrl& url) {
    if (!url.isValid()) return {std::nullopt, MissingReason::Unreadable};
    if (url.scheme() != u"file") return {std::nullopt, MissingReason::Stream};
    // Another host is a share this program can't reach; a query or a fragment is no part of
    // a file's name.
    if (!(url.host().isEmpty() || url.host() == u"localhost") || url.hasQuery() ||
        url.hasFragment())
        return {std::nullopt, MissingReason::Unreadable};
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return {std::nullopt, MissingReason::Unreadable};
    return {LocalPath(path.toStdString()), MissingReason::None};
}

// Characters that a URL's path holds as they are: nothing there for QUrl to decode ("%"),
// take apart ("?", "#") or encode (a blank, a non-ASCII byte).
constexpr auto kPlainUrlCharacters = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c)
        plain[static_cast<std::size_t>(c)] =
            platform::IsAsciiAlphanumeric(static_cast<char>(c)) ||
            std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
                std::string_view::npos;
    return plain;
}();

bool IsPlainUrlCharacter(char c) {
    return kPlainUrlCharacters[static_cast<unsigned char>(c)];
}

// A "file:///" URL of plain characters alone names the path after "file://", as QUrl reads
// it: the URLs most players write need no parse. ("|" is none of them, so of LocalPath's
// changes only the "/" before a drive can apply.)
std::optional<std::string_view> PathOfPlainFileUrl(std::string_view text) {
    constexpr std::string_view kPrefix = "file://";
    if (!text.starts_with(kPrefix) || !text.substr(kPrefix.size()).starts_with('/'))
        return std::nullopt;
    std::string_view path = text.substr(kPrefix.size());
    if (!std::all_of(path.begin(), path.end(), IsPlainUrlCharacter)) return std::nullopt;
    if (path.size() >= 3 && platform::IsAsciiLetter(path[1]) && path[2] == ':')
        path.remove_prefix(1);
    return path;
}

}  // namespace

LocationResolver::LocationResolver(const std::string& playlistPath)
    : playlistPath_(playlistPath), folder_(platform::PathPart(playlistPath)) {}

Resolution LocationResolver::Resolve(const PlaylistEntry& entry, LocationForm form) {
    const std::string_view trimmed = TrimBlanks(entry.location);
    const std::array<std::string_view, 4> readings = {entry.location, trimmed, entry.western,
                                                      TrimBlanks(entry.western)};
    std::optional<Resolution> reported;
    // Every reading as written comes first; an M3U line's decoded readings only after them.
    for (const bool decoded : {false, true}) {
        if (decoded && form != LocationForm::M3uLine) break;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            const std::string_view text = readings[i];
            if ((i > 0 && text.empty()) ||
                std::find(readings.begin(), readings.begin() + i, text) != readings.begin() + i)
                continue;
            Resolution resolution = decoded ? ResolveDecoded(text) : ResolveText(text, form);
            if (resolution.path) {
                resolution.western = i >= 2;
                return resolution;
            }
            if (!decoded && (!reported || text == trimmed)) reported = std::move(resolution);
        }
    }
    return std::move(*reported);
}

Resolution LocationResolver::ResolveText(std::string_view location, LocationForm form) {
    // A NUL would cut the name short in every system call.
    if (location.find('\0') != std::string_view::npos) return Missing(MissingReason::Unreadable);
    // "C:\Music\a.mp3": a drive letter, not a one-letter URL scheme.
    if (platform::CodePointAt(location, 1) == ":") return ResolvePath(location);
    if (const std::optional<std::string_view> path = PathOfPlainFileUrl(location))
        return ResolvePath(*path);
    std::optional<QUrl> url = SchemeUrl(location);
    if (!url && form == LocationForm::Uri && !location.starts_with('\\')) {
        // A relative reference, against the playlist's own location.
        const QUrl reference = ToUrl(location);
        if (!reference.isValid()) return Missing(MissingReason::Unreadable);
        url =
            QUrl::fromLocalFile(QString::fromStdString(AbsolutePlaylistPath())).resolved(reference);
    }
    if (!url) return ResolvePath(location);
    const UrlPath path = PathOfUrl(*url);
    return path.path ? ResolvePath(*path.path) : Missing(path.reason);
}

Resolution LocationResolver::ResolveDecoded(std::string_view location) {
    // A URL has its own escapes, already read; only a path is decoded here.
    if (location.find('\0') != std::string_view::npos ||
        (platform::CodePointAt(location, 1) != ":" && SchemeUrl(location)))
        return Missing(MissingReason::Unreadable);
    const std::optional<std::string> decoded = PercentDecoded(location);
    return decoded ? ResolvePath(*decoded) : Missing(MissingReason::NoSuchFile);
}

Resolution LocationResolver::ResolvePath(std::string_view text) {
    const bool drive = platform::CodePointAt(text, 1) == ":";
    const bool relative = !drive && !text.starts_with('\\') && !text.starts_with('/');
    // Built once: this runs for every entry.
    std::string path;
    path.reserve((relative ? folder_.size() : 0) + text.size());
    if (relative) path = folder_;
    const std::size_t start = path.size();
    path.append(text);
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), '\\', '/');
    if (drive) {
        // "C:\Music\a.mp3": the drive is the playlist's own volume.
        path = OnVolume(std::string_view(path).substr(platform::CodePointAt(text, 0).size() + 1));
    } else if (text.starts_with('\\')) {
        path = OnVolume(path);
    }
    const platform::PathStatus status = files_.Probe(path);
    switch (status.kind) {
        case platform::EntryKind::File:
            return {std::move(path), status.size, MissingReason::None, {}, false};
        case platform::EntryKind::Directory:
            return Missing(MissingReason::Folder, std::move(path));
        case platform::EntryKind::Other:
            return Missing(MissingReason::NotAFile, std::move(path));
        case platform::EntryKind::Missing:
            break;
    }
    return Missing(MissingReason::NoSuchFile, std::move(path));
}

const std::string& LocationResolver::AbsolutePlaylistPath() {
    if (!absolutePlaylistPath_) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(playlistPath_, error);
        absolutePlaylistPath_ = error ? playlistPath_ : absolute.string();
    }
    return *absolutePlaylistPath_;
}

std::string LocationResolver::OnVolume(std::string_view rest) {
    if (!volumeRoot_) volumeRoot_ = platform::VolumeRoot(playlistPath_);
    std::string joined = *volumeRoot_;
    if (joined.ends_with('/')) joined.pop_back();
    if (!rest.starts_with('/')) joined += '/';
    joined += rest;
    return joined;
}

}  // namespace trekvoz::playlists
