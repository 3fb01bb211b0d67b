#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/gui/ElidedLabel.h"
#include "platform/gui/StringGrid.h"
#include "platform/text/NumberFormat.h"

namespace trekvoz {

// How the track list is shown: the grid's columns, its rows and the track-list entry each one
// shows, the size line with the total, and beside it what a run would write. It writes into
// the window's controls and keeps what it needs to rewrite them.
class TrackListView final {
  public:
    // `numbers`: how the sizes are written; the window's, which outlives the view.
    TrackListView(ProgramState& state, const platform::NumberFormat& numbers,
                  platform::StringGrid& grid, platform::ElidedLabel& sizeLine,
                  platform::ElidedLabel& toWriteLine);

    // The header and one blank row, both lines empty.
    void Clear();
    // One row for each entry that passes the mp3 filter, their bytes summed into the total,
    // and the total line; false, with the empty-list text, when the list has no entries. The
    // selection goes: the rows may show other entries now.
    bool Rebuild();
    // A row, below the shown ones, for the entry appended last; the total line with it.
    void ShowAppended();
    // The track-list position (1-based) of the entry that grid row `row` shows.
    std::optional<std::int32_t> EntryAt(std::int32_t row) const;
    // Those of the entries the selected rows show, top to bottom.
    std::vector<std::int32_t> SelectedEntries() const;
    // After `removedRows` (grid rows, top to bottom) went and the view was rebuilt: the row
    // after the last of them is selected, or the new last row; none in an empty list.
    void SelectAfterRemoval(const std::vector<int>& removedRows);
    // The row that shows `source` becomes the current one, for the song being copied. Songs
    // are copied in list order, so the search goes on from the row found last.
    void ShowCurrentSource(const std::string& source);
    // What "Копировать" would write, shown beside the total line while that is shown;
    // nothing without a destination. `estimating`: a song's size on the card is not known
    // yet, so there is no figure to show.
    void ShowBytesToWrite(std::optional<std::uint64_t> bytes, bool estimating = false);
    // The same while the plan of the run is being made for a folder just chosen.
    void ShowBytesBeingCounted();

  private:
    void ShowTotalLine();
    void ShowOnlyBlankRow();  // the header and one empty row
    void EmptyFirstRow();
    // The number column as wide as the last row's number.
    void FitNumberColumn();

    // What a grid row shows: the track-list entry (1-based position) and its source.
    struct Row {
        std::int32_t entry;
        std::string source;
    };

    ProgramState& state_;
    const platform::NumberFormat& numbers_;
    platform::StringGrid& grid_;
    platform::ElidedLabel& sizeLine_;
    platform::ElidedLabel& toWriteLine_;
    // What each grid row shows; row 1 is element 0.
    std::vector<Row> rows_;
    std::size_t copiedRow_ = 0;  // where ShowCurrentSource found the last song (an index of rows_)
    std::optional<std::uint64_t> toWriteBytes_;
    bool estimating_ = false;
    bool counting_ = false;
    bool totalLineShown_ = false;  // the size line shows the total
};

}  // namespace trekvoz
