#pragma once

#include <string>

#include "platform/system/CopyError.h"

namespace trekvoz {

// The cause of a failure in plain Russian, as the messages end with it.
std::string CauseText(const platform::CopyError& error);

// "Произошла ошибка при копировании файла <source>: <cause>".
std::string CopyFailureMessage(const std::string& source, const platform::CopyError& error);

// "Ошибка. Неудаётся создать файл <path>: <cause>.", for a playlist the run writes.
std::string CreateFailureMessage(const std::string& path, const platform::CopyError& error);

// Added to the message of a run whose playlist could not be brought in line with the card.
inline constexpr const char* kPlaylistNotUpdated = "Плейлист .mpl не обновлён";

// Whether a failure ends the run: the card is full, gone, write-protected or closed to us,
// or the source's own medium is gone; every further file would fail the same way. Any other
// failure concerns that one file, and the run goes on.
bool StopsTheRun(const platform::CopyError& error);

}  // namespace trekvoz
