#include "platform/system/FolderMemory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/system/UserAccount.h"

namespace trekvoz::platform {

namespace {

// These strings are what stands in the user's file, so changing one loses what was remembered
// under it. The return after the switch covers a value outside the enum.
QString Key(StartOf dialog) {
    switch (dialog) {
        case StartOf::OpenPlaylist:
            return QStringLiteral("Folders/LastPlaylist");
        case StartOf::AddMusicFile:
            return QStringLiteral("Folders/LastAddedFile");
        case StartOf::ChooseDestination:
            return QStringLiteral("Folders/LastDestination");
    }
    return {};
}

bool IsFolder(const std::string& path) {
    // An unset key arrives here as an empty path, which is not absolute and so is refused before
    // the disk is asked. The error_code overload makes a missing or unreadable path give false
    // instead of throwing.
    std::error_code ignored;
    return std::filesystem::path(path).is_absolute() &&
           std::filesystem::is_directory(path, ignored);
}

std::string ParentFolder(const std::string& file) {
    // /music/a.m3u gives /music. A bare file name has an empty parent, which IsFolder refuses when
    // it is read back.
    return std::filesystem::path(file).parent_path().string();
}

const QString kMp3QualityKey = QStringLiteral("Options/Mp3Quality");
const QString kWindowGeometryKey = QStringLiteral("Window/Geometry");

QString Latin1(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool IsRegularOrAbsent(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    return errno == ENOENT;
}

// What QSettings opens itself, the settings file and the lock file it keeps beside it while
// writing, and on a pipe would wait for a writer for good: the one of them that is no regular
// file, or empty when both are files or not there yet (QSettings makes them).
std::string IrregularSettingsPath(const std::string& settingsFile) {
    for (std::string path : {settingsFile, settingsFile + ".lock"})
        if (!IsRegularOrAbsent(path)) return path;
    return {};
}

// Asked before every use, since something else may take the files' place while the program
// runs.
bool IsUsableSettingsFile(const std::string& settingsFile) {
    return !settingsFile.empty() && IrregularSettingsPath(settingsFile).empty();
}

QString OptionKey(std::string_view name) {
    return QStringLiteral("Options/") + Latin1(name);
}

// Keeps the values in one write; a file that can't be written keeps what it had, and the
// defaults come back next time.
void Keep(const std::string& settingsFile,
          const std::vector<std::pair<QString, QVariant>>& values) {
    if (!IsUsableSettingsFile(settingsFile)) return;
    QSettings settings(QString::fromStdString(settingsFile), QSettings::IniFormat);
    for (const auto& [key, value] : values) settings.setValue(key, value);
    settings.sync();
}

void Keep(const std::string& settingsFile, const QString& key, const QVariant& value) {
    Keep(settingsFile, {{key, value}});
}

std::string UserName() {
    // The environment wins; the account of the effective user id is looked up only when USER is
    // unset or empty. An empty result means that the name is unknown.
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty()) return user.toStdString();
    const std::optional<UserAccount> account = AccountOf(geteuid());
    return account ? account->name : std::string();
}

}  // namespace

FolderFallbacks FolderFallbacks::OfThisUser() {
    const std::string user = UserName();
    FolderFallbacks fallbacks;
    // Without a name the two paths would be the parents shared by all users, so the list stays
    // empty then.
    if (!user.empty()) fallbacks.removableMedia = {"/run/media/" + user, "/media/" + user};
    fallbacks.music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString();
    fallbacks.home = QDir::homePath().toStdString();
    return fallbacks;
}

FolderMemory::FolderMemory(std::string settingsFile, FolderFallbacks fallbacks)
    : settingsFile_(std::move(settingsFile)), fallbacks_(std::move(fallbacks)) {
    if (!settingsFile_.empty()) setAside_ = IrregularSettingsPath(settingsFile_);
    if (!setAside_.empty()) settingsFile_.clear();
}

FolderMemory FolderMemory::OfThisUser() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no config location the path must stay empty, or it would become /trekvoz/trekvoz.conf
    // at the root of the file system.
    return FolderMemory(config.isEmpty()
                            ? std::string()
                            : (config + QStringLiteral("/trekvoz/trekvoz.conf")).toStdString(),
                        FolderFallbacks::OfThisUser());
}

std::string FolderMemory::StartFolder(StartOf dialog) const {
    std::string remembered = Kept(Key(dialog), QVariant()).toString().toStdString();
    if (IsFolder(remembered)) return remembered;
    if (dialog == StartOf::ChooseDestination) {
        for (const std::string& media : fallbacks_.removableMedia)
            if (IsFolder(media)) return media;
    } else if (IsFolder(fallbacks_.music)) {
        return fallbacks_.music;
    }
    return fallbacks_.home;
}

void FolderMemory::RememberPlaylist(const std::string& playlistPath) {
    Remember(StartOf::OpenPlaylist, ParentFolder(playlistPath));
}

void FolderMemory::RememberAddedFile(const std::string& filePath) {
    Remember(StartOf::AddMusicFile, ParentFolder(filePath));
}

void FolderMemory::RememberDestination(const std::string& folder) {
    Remember(StartOf::ChooseDestination, folder);
}

void FolderMemory::Remember(StartOf dialog, const std::string& folder) {
    Keep(settingsFile_, Key(dialog), QString::fromStdString(folder));
}

bool FolderMemory::Readable() const {
    return IsUsableSettingsFile(settingsFile_);
}

QVariant FolderMemory::Kept(const QString& key, const QVariant& fallback) const {
    if (!Readable()) return fallback;
    const QSettings settings(QString::fromStdString(settingsFile_), QSettings::IniFormat);
    return settings.value(key, fallback);
}

bool FolderMemory::Option(std::string_view name, bool fallback) const {
    return Kept(OptionKey(name), fallback).toBool();
}

void FolderMemory::RememberOption(std::string_view name, bool on) {
    Keep(settingsFile_, OptionKey(name), on);
}

int FolderMemory::Mp3Quality(std::span<const int> offered, int fallback) const {
    bool isNumber = false;
    const int kept = Kept(kMp3QualityKey, fallback).toInt(&isNumber);
    // toInt gives 0 for text that is no number, so isNumber is needed to tell that from a kept 0.
    // With 128, 192 and 320 offered and a fallback of 192, a kept 320 is returned and a kept 100
    // gives 192. The fallback is returned even when it is not among those offered.
    return isNumber && std::ranges::find(offered, kept) != offered.end() ? kept : fallback;
}

void FolderMemory::RememberMp3Quality(int kbps) {
    Keep(settingsFile_, kMp3QualityKey, kbps);
}

KeptTexts FolderMemory::Texts(std::string_view group) const {
    KeptTexts texts;
    if (!Readable()) return texts;
    QSettings settings(QString::fromStdString(settingsFile_), QSettings::IniFormat);
    settings.beginGroup(Latin1(group));
    for (const QString& name : settings.childKeys())
        texts.emplace(name.toStdString(), settings.value(name).toString().toStdString());
    return texts;
}

void FolderMemory::RememberTexts(std::string_view group, const KeptTexts& texts) {
    const QString prefix = Latin1(group) + QLatin1Char('/');
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto& [name, text] : texts)
        values.emplace_back(prefix + QString::fromStdString(name), QString::fromStdString(text));
    Keep(settingsFile_, values);
}

std::string FolderMemory::WindowGeometry() const {
    return Kept(kWindowGeometryKey, QByteArray()).toByteArray().toStdString();
}

void FolderMemory::RememberWindowGeometry(const std::string& geometry) {
    Keep(settingsFile_, kWindowGeometryKey, QByteArray::fromStdString(geometry));
}

}  // namespace trekvoz::platform
