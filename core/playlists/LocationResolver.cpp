#include "core/playlists/LocationResolver.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/system/Ascii.h"
#include "platform/system/PathParts.h"
#include "platform/system/Utf8.h"

namespace trekvoz::playlists {

namespace {

Resolution Missing(MissingReason reason, std::string lookedUp = {}) {
    return {std::nullopt, 0, reason, std::move(lookedUp), false};
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Only text that starts like "scheme:" goes to QUrl: a cheap test that spares every plain
// path the parse. QUrl decides.
bool MayHaveScheme(std::string_view text) {
    const std::size_t end = text.find_first_of(":/\\?#");
    return end != std::string_view::npos && end >= 2 && text[end] == ':' &&
           platform::IsAsciiLetter(text.front());
}

QUrl ToUrl(std::string_view text) {
    return QUrl(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::TolerantMode);
}

// The path a URL holds, percent-decoded as UTF-8, or why it holds none.
struct UrlPath {
    std::optional<std::string> path;
    MissingReason reason = MissingReason::None;
};

UrlPath PathOfUrl(const QUrl& url) {
    if (!url.isValid()) return {std::nullopt, MissingReason::Unreadable};
    if (url.scheme() != u"file") return {std::nullopt, MissingReason::Stream};
    // Another host is a share this program can't reach; a query or a fragment is no part of
    // a file's name.
    if (!(url.host().isEmpty() || url.host() == u"localhost") || url.hasQuery() ||
        url.hasFragment())
        return {std::nullopt, MissingReason::Unreadable};
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return {std::nullopt, MissingReason::Unreadable};
    // QUrl keeps the "/" before a drive ("/C:/Music", "/C|/Music"), and "|" stands for ":".
    if (path.size() >= 3 && path[0] == u'/' && IsAsciiLetter(path[1]) &&
        (path[2] == u':' || path[2] == u'|'))
        path.remove(0, 1);
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u'|') path[1] = u':';
    return {path.toStdString(), MissingReason::None};
}

}  // namespace

LocationResolver::LocationResolver(const std::string& playlistPath)
    : playlistPath_(playlistPath), folder_(platform::PathPart(playlistPath)) {}

Resolution LocationResolver::Resolve(const PlaylistEntry& entry, LocationForm form) {
    const std::string_view trimmed = TrimBlanks(entry.location);
    const std::array<std::string_view, 4> readings = {entry.location, trimmed, entry.western,
                                                      TrimBlanks(entry.western)};
    std::optional<Resolution> reported;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const std::string_view text = readings[i];
        if ((i > 0 && text.empty()) ||
            std::find(readings.begin(), readings.begin() + i, text) != readings.begin() + i)
            continue;
        Resolution resolution = ResolveText(text, form);
        if (resolution.path) {
            resolution.western = i >= 2;
            return resolution;
        }
        if (!reported || text == trimmed) reported = std::move(resolution);
    }
    return std::move(*reported);
}

Resolution LocationResolver::ResolveText(std::string_view location, LocationForm form) {
    // A NUL would cut the name short in every system call.
    if (location.find('\0') != std::string_view::npos) return Missing(MissingReason::Unreadable);
    // "C:\Music\a.mp3": a drive letter, not a one-letter URL scheme.
    if (platform::CodePointAt(location, 1) == ":") return ResolvePath(location);
    std::optional<QUrl> url;
    if (MayHaveScheme(location)) {
        url = ToUrl(location);
        if (url->scheme().size() < 2) url.reset();
    }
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

Resolution LocationResolver::ResolvePath(std::string_view text) {
    std::string path(text);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (platform::CodePointAt(text, 1) == ":") {
        // "C:\Music\a.mp3": the drive is the playlist's own volume.
        path = OnVolume(std::string_view(path).substr(platform::CodePointAt(text, 0).size() + 1));
    } else if (text.starts_with('\\')) {
        path = OnVolume(path);
    } else if (!text.starts_with('/')) {
        path.insert(0, folder_);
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
