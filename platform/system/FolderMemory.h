#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/KeptTexts.h"

class QString;
class QVariant;

namespace trekvoz::platform {

// Where the dialogs start while nothing is remembered.
struct FolderFallbacks {
    std::vector<std::string> removableMedia;  // where the desktop mounts cards, best first
    std::string music;                        // the user's music folder
    std::string home;

    // /run/media/$USER and /media/$USER, the XDG music folder and the home folder.
    static FolderFallbacks OfThisUser();
};

enum class StartOf { OpenPlaylist, AddMusicFile, ChooseDestination };

// The folders the dialogs start in: where the user last was, kept in a small settings file.
// A remembered folder that is gone, or a settings file that can't be read, gives the
// fallback: the card folder (else home) for the destination, the music folder (else home)
// for the file dialogs. Nothing but these folders, the window's options and the window's
// place is kept, and failing to keep one is silent.
class FolderMemory final {
  public:
    // An empty file name keeps nothing: every dialog starts at its fallback. So does a file
    // name where something other than a regular file is (a folder, a pipe), there or where
    // its lock file goes: the settings are set aside, and it is left as it is.
    FolderMemory(std::string settingsFile, FolderFallbacks fallbacks);

    // $XDG_CONFIG_HOME/trekvoz/trekvoz.conf and this user's fallbacks, as the environment
    // says when it is called.
    static FolderMemory OfThisUser();

    std::string StartFolder(StartOf dialog) const;
    void RememberPlaylist(const std::string& playlistPath);
    void RememberAddedFile(const std::string& filePath);
    void RememberDestination(const std::string& folder);

    // An option that is on or off, as the user left it, kept under its `name` (letters
    // only); `fallback` until then.
    bool Option(std::string_view name, bool fallback) const;
    void RememberOption(std::string_view name, bool on);
    // The MP3 quality in kbit/s as the user left it; `fallback` until then, or when what is
    // kept is not one of `offered`.
    int Mp3Quality(std::span<const int> offered, int fallback) const;
    void RememberMp3Quality(int kbps);
    // Settings kept together in their own group of the file ([player]), `group` and names
    // letters only: each text as the user left it, none until then. Remembering a group
    // writes the file once.
    KeptTexts Texts(std::string_view group) const;
    void RememberTexts(std::string_view group, const KeptTexts& texts);
    // The window's size and place as the user left them (the bytes QWidget::saveGeometry
    // gives); empty until then.
    std::string WindowGeometry() const;
    void RememberWindowGeometry(const std::string& geometry);

    const std::string& settingsFile() const { return settingsFile_; }
    // What was found to be no regular file when the settings were set aside at the start;
    // empty when they were not.
    const std::string& setAside() const { return setAside_; }

  private:
    void Remember(StartOf dialog, const std::string& folder);
    // Whether there is a settings file to read: every read asks, before QSettings opens it.
    bool Readable() const;
    // What the settings file keeps under `key`; `fallback` when nothing is kept.
    QVariant Kept(const QString& key, const QVariant& fallback) const;

    std::string settingsFile_;
    std::string setAside_;
    FolderFallbacks fallbacks_;
};

}  // namespace trekvoz::platform
