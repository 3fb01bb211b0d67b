#pragma once

#include <span>
#include <string>
#include <vector>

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
// for the file dialogs. Nothing but these folders, whether the files are checked on the card
// and the conversion's choice is kept, and failing to keep one is silent.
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

    // "Проверять файлы на карте после записи" as the user left it; on until then.
    bool CheckOnCard() const;
    void RememberCheckOnCard(bool check);
    // "Преобразовать в MP3 то, что плеер не играет" as the user left it; off until then.
    bool ConvertToMp3() const;
    void RememberConvertToMp3(bool convert);
    // The MP3 quality in kbit/s as the user left it; `fallback` until then, or when what is
    // kept is not one of `offered`.
    int Mp3Quality(std::span<const int> offered, int fallback) const;
    void RememberMp3Quality(int kbps);

    const std::string& settingsFile() const { return settingsFile_; }
    // What was found to be no regular file when the settings were set aside at the start;
    // empty when they were not.
    const std::string& setAside() const { return setAside_; }

  private:
    void Remember(StartOf dialog, const std::string& folder);
    // What the settings file keeps under `key`; `fallback` when nothing is kept.
    QVariant Kept(const QString& key, const QVariant& fallback) const;

    std::string settingsFile_;
    std::string setAside_;
    FolderFallbacks fallbacks_;
};

}  // namespace trekvoz::platform
