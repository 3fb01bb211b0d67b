#pragma once

#include <optional>
#include <string>

#include "copy/plan/CopyPlan.h"
#include "copy/plan/PlayerSettings.h"
#include "core/ProgramState.h"

namespace trekvoz {

// The main window's options that a copy run reads.
struct CopyOptions {
    bool writeMpl = false;       // "Создать плейлист для Siemens SL45(i) (*.mpl)"
    bool writeM3u8 = false;      // "Создать плейлист для плеера"
    bool makeSubfolder = false;  // "Создать папку с именем плейлиста"
    bool translit = false;       // "Перевести все названия в транслит"
    bool prefixed = false;  // "Озаглавить группу файлов именем плейлиста"
    bool readBack = true;  // "Проверять файлы на карте после записи"
    bool deleteRemoved = false;  // "Удалить с карты песни, которых нет в плейлисте"
    // "Преобразовать в MP3 то, что плеер не играет", at "Качество MP3", with the looks so far.
    std::optional<Conversion> conversion;
    PlayerSettings player;  // «Настройки для плеера»
    // The songs as made for the player's settings, with the decisions so far; nothing where the
    // settings shape no song.
    std::optional<Shaping> shaping;
};

// How the run names what it puts on the card: the window's boxes, and what the player reads.
NamingOptions NamingOf(const CopyOptions& options);

// The sub-folder a run of the playlist makes in DestFolder (not empty), card-safe.
std::string SubfolderOf(const ProgramState& state, const CopyOptions& options);

// How a run with these options plans the listed entries into `folder` (which ends in "/").
PlanOptions PlanOptionsFor(const ProgramState& state, const CopyOptions& options,
                           std::string folder);

// The folder a press of "Копировать" writes into (ending in "/"); DestFolder not empty.
std::string PlanFolder(const ProgramState& state, const CopyOptions& options);

// The plan a press of "Копировать" would make now, and the one it makes once the sub-folder
// has passed its check; nothing without a destination. `record`: the folder's record, read by
// the caller; `listing`, when given, the folder as listed before (PlanOptions::listing), and
// with it its numbered sub-folders.
std::optional<CopyPlan> PlanOfNextRun(ProgramState& state, const CopyOptions& options,
                                      const CardRecord* record = nullptr,
                                      const platform::FolderListing* listing = nullptr,
                                      SongFolderListings songFolderListings = {});

}  // namespace trekvoz
