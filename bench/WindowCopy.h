#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trekvoz {
class TForm1;
}

namespace trekvoz::bench {

// Until the planning worker has answered, and with conversion on until every listed song has
// been looked at, «Копировать» waits; fails when it never comes, or «Копировать» stays off.
void WaitForThePlan(const TForm1& form);

// How the window is set up before the timed click on "Копировать".
struct WindowChoices {
    bool readBack = true;  // «Проверять записанное на карте»
    // «Преобразовать в MP3 то, что плеер не играет» ticked at this quality, «Работать только с
    // mp3» unticked; nothing: both as the window starts.
    std::optional<int> convertKbps;
};

struct WindowRun {
    double seconds = 0;
    // Where the run should have put each source, by the options the window starts with.
    std::vector<std::filesystem::path> expected;
    std::vector<std::string> messages;  // shown by the run
};

// Opens the playlist and chooses the folder through the window's own buttons, waits for the
// estimate when converting; the timed part is the click on "Копировать" and the event loop
// until the run is over. Needs a QApplication.
WindowRun CopyWithWindow(const std::string& playlist,
                         const std::vector<std::filesystem::path>& sources,
                         const std::filesystem::path& destination, const WindowChoices& choices);

}  // namespace trekvoz::bench
