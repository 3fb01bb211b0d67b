#pragma once

#include <string>
#include <string_view>

#include "platform/system/FileSystem.h"

namespace trekvoz::platform {

// The hidden folder of a destination folder in which a run writes its files before each is
// renamed into the folder. A card's folder gives a new name the first free entries big enough
// for it, so the files renamed in one after another are stored in that order, which is the order
// many players play a folder in; made before anything else is written into the folder, the
// work folder takes back its own place on each run.
inline constexpr std::string_view kWorkFolderName = ".trekvoz-work";

// The work folder of `folder`.
std::string WorkFolderPath(const std::string& folder);

// Where the temporary files of files in `folder` go: its work folder while it has one, else
// `folder` itself.
std::string TempFolderFor(const std::string& folder);

// A run's work folder, from its start to its end.
class WorkFolder final {
  public:
    // Makes the work folder of `folder` (an existing one is kept) and removes the temporary
    // files of cut-off copies from both, but none of `keep` (files the run reads); the whole
    // files a cut-off run left in it are the card's record's to put back, before. Best effort:
    // without a work folder, temporary files go beside their targets.
    explicit WorkFolder(const std::string& folder, const FileIds& keep = {});
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // Removes the work folder when nothing is left in it.
    ~WorkFolder();

  private:
    std::string path_;
};

}  // namespace trekvoz::platform
