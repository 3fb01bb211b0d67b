#pragma once

// The main window. Its members are spread over files by what they serve:
//   TForm1.cpp            construction, the controls' texts and states, FormCreate,
//                         FormDestroy, closeEvent, Button7Click ("О программе ..."), and the
//                         playlist and folder lines
//   WindowLayout.cpp      LayOutControls: the rows and columns the controls stand in, and
//                         their tab order
//   KeptOptions.cpp       the options and the window's place, kept from one start to the next
//   ListCommands.cpp      Button1Click ("Открыть плейлист") with OpenPlaylist and LoadPlaylist,
//                         Button4Click ("Добавить файл в список") with AddMusicFile,
//                         Button3Click ("Удалить файл из списка"), Button2Click ("Очистить
//                         список"), CheckBox3Click ("Работать только с mp3"), RefreshTrackView,
//                         ClearTrackList and StringGrid1SelectCell
//   DestinationCommand.cpp  Button5Click ("Выберите папку назначения"), the planning
//                         worker's answers about the folder, and the looks at it again
//   CopyCommand.cpp       Button6Click ("Копировать"), Options, what the copy run shows,
//                         StopButtonClick («Остановить»), ApplyCopyEnableRule with the plan it
//                         asks for and shows, and NamingOptionClick
//   ConvertCommand.cpp    ConvertToMp3BoxClick («Преобразовать в MP3 то, что плеер не
//                         играет»), Mp3QualityBoxChange («Качество MP3»), the looks at the
//                         listed songs and the conversion a run is given
//   EjectCommand.cpp      HoldForRemoval and ForgetDestination: what the window holds while
//                         the card is taken out, and forgets after
//   OpenFromOutside.cpp   OpenFiles (the command line's files) and the drag-and-drop events
//   PlayerCommand.cpp     PlayerButtonClick («Настроить для плеера…»), PlayerBoxChange
//                         («Плеер»), the player's settings kept and the line that sums them up
// and the parts it delegates to:
//   TrackListView.cpp     TrackListView (listView_): the grid's rows and the entry each shows,
//                         the size line Label2 and ToWriteLabel beside it
//   CopyPhase.cpp         CopyPhase (copyPhase_): the controls held during the copy phase,
//                         the focus given back, the question on closing while files are copied
//   CardRemoval.cpp       CardRemoval (cardRemoval_): «Извлечь карту» below the report, and
//                         taking the card out
//   CopyPlanning.cpp      CopyPlanning (planning_): the planning worker that reads the folder
//                         and plans the next run off the window's thread
// The progress area is CopyProgressArea (CopyProgressArea.cpp); the About box is TAboutBox
// (TAboutBox.cpp).

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "copy/CopyPlanner.h"
#include "copy/CopyRun.h"
#include "copy/plan/PlayerSettings.h"
#include "copy/record/CardRecord.h"
#include "copy/texts/ProgressText.h"
#include "core/FileKinds.h"
#include "core/ProgramState.h"
#include "media/convert/SongLooks.h"
#include "platform/gui/ElidedLabel.h"
#include "platform/gui/StringGrid.h"
#include "platform/system/Dialogs.h"
#include "platform/system/FolderMemory.h"
#include "platform/text/NumberFormat.h"
#include "ui/CardRemoval.h"
#include "ui/CopyPhase.h"
#include "ui/CopyPlanning.h"
#include "ui/CopyProgressArea.h"
#include "ui/PlayerSettingsEditor.h"
#include "ui/TrackListView.h"

namespace trekvoz {

class TAboutBox;
struct PlaylistBytes;

// The main window: every control the user works with, their handlers, and the program's
// state. Controls carry their member names as object names.
class TForm1 final : public QWidget, private CopyRunWindow {
    Q_OBJECT

  public:
    // `numbers`: the user's regional settings, for every figure the window shows.
    TForm1(platform::Dialogs& dialogs, PlayerSettingsEditor& playerDialog,
           platform::FolderMemory& folders, platform::NumberFormat numbers);
    ~TForm1() override;

    void SetAboutBox(TAboutBox& aboutBox) { aboutBox_ = &aboutBox; }
    const ProgramState& State() const { return state_; }
    // From "Копировать" until the run has ended: the files are copied while the window's
    // event loop goes on.
    bool CopyRunning() const { return run_ && run_->Running(); }
    // Called while each file of a copy run is named in the window, as it is copied.
    void SetCopyHook(std::function<void(const std::string& source)> hook) {
        copyHook_ = std::move(hook);
    }
    // While the planning worker has not answered everything asked of it.
    bool Planning() const { return !planning_.Idle(); }
    // How often the chosen folder is looked at again.
    void SetLookPeriod(std::chrono::milliseconds period) { planning_.SetLookPeriod(period); }

    // Files handed over from outside (the command line, a drop): the playlist is opened as
    // "Открыть плейлист" opens a chosen one, then the music files are added as
    // "Добавить файл в список" adds a chosen one.
    void OpenFiles(const FileSelection& files);

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A new font or style fits the buttons to it; back in the user's hands after another
    // program, the window looks at the folder's free space again.
    void changeEvent(QEvent* event) override;
    // A drop of a playlist and music files is taken like the command line's files; anything
    // else, and any drop during the copy phase or while the About box is up, is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // A check box kept from one start to the next under `name`, and its state at the first.
    struct KeptBox {
        QCheckBox* box;
        const char* name;
        bool atFirstStart;
    };

    void BuildControls();
    void LayOutControls();
    // Buttons that stand in one column are as wide as the widest of them.
    void MatchButtonWidths();
    void ConnectHandlers();
    // The controls of the window that take input but those of the progress area, in their
    // tab order, which is the order they stand in: row by row, left to right.
    std::vector<QWidget*> DesignedControls();
    // Every option as the user left it (the first start's state until then), each kept from
    // now on whenever it changes; «Удалить с карты песни, которых нет в плейлисте» is off at
    // every start.
    std::vector<KeptBox> KeptBoxes();
    void RestoreOptions();
    void KeepOptions();
    // Where the user left the window, else its first size on the primary screen.
    void PlaceOnScreen();

    // Handlers.
    void Button1Click();
    void FormCreate();
    void FormDestroy();
    void Button2Click();
    void Button4Click();
    void Button3Click();
    void StringGrid1SelectCell(int column, int row, bool& canSelect);
    void Button5Click();
    void Button6Click();
    void CheckBox3Click();
    void Button7Click();
    void StopButtonClick();  // «Остановить», and Escape
    // A check box whose state changes the target names or where they go.
    void NamingOptionClick();
    void ConvertToMp3BoxClick();
    void Mp3QualityBoxChange();
    void PlayerButtonClick();
    void PlayerBoxChange();

    // The player's settings from now on, `chosenSet` the key of the set last chosen: kept,
    // shown, and planned with.
    void UsePlayerSettings(const PlayerSettings& settings, std::string_view chosenSet);
    void RestorePlayerSettings();
    // «Плеер» at the set the settings are, «Свой набор» when they are none, and the line
    // that sums them up.
    void ShowPlayerSettings();

    // With conversion on, the listed songs not looked at yet are looked at off the window's
    // thread; with it off, or no song listed, nothing is.
    void LookAtListedSongs();
    // The found entries that pass the mp3 filter: what a run would copy or convert.
    std::vector<std::string> ListedSources();
    // With conversion on, a listed song not looked at yet: no copy may begin.
    bool LooksPending();
    // The conversion a run is given, nothing while the box is off.
    std::optional<Conversion> ChosenConversion() const;

    // What the list commands do with a chosen file, whoever chose it. AddMusicFile leaves
    // the copy-enable rule and the remembered folder to its caller, so that many files cost
    // one plan and one write of the settings file.
    void OpenPlaylist(const std::string& path);
    void AddMusicFile(const std::string& path);
    // Accepts or refuses a drag (and says so to the cursor); the files it carries when
    // accepted.
    std::optional<FileSelection> AnswerDrag(QDropEvent& event) const;

    // Routines that update the track list's controls; the grid and the size line are
    // listView_'s.
    void LoadPlaylist(const PlaylistBytes& playlist);
    void ClearTrackList();
    void RefreshTrackView();
    void ShowNoPlaylist();
    // "Папка назначения: " and the folder, empty when none is shown.
    void ShowDestinationLine(const QString& folder);
    // Asks the planning worker for the plan of the next run (the window shows what it showed
    // until the answer), and with conversion on looks at the listed songs not seen yet.
    void ApplyCopyEnableRule();
    // The window's state as a plan reads it; the list is copied only when it has changed.
    PlanSnapshot Snapshot();
    // DestFolder newly chosen by the user (`chosen`), or written to: everything about it is
    // read again, and until the answer nothing may be copied.
    void AskAboutDestination(bool chosen);
    // What the planning worker found, and the free space, the enable rule and «Будет
    // записано» from it.
    void PlanAnswered(const PlanAnswer& answer);
    void ShowFolderNotFound();
    void ShowFreeSpace();
    void FolderSilent();
    void WindowActivated();
    // The copy-enable rule on the newest plan, and beside the total what the run would write.
    void ShowNextRun();
    // While the card is taken out, neither a copy nor another folder can begin.
    void HoldForRemoval(bool held);
    // The card is out: no destination any more, the list stays.
    void ForgetDestination();
    // The ended run let go, from the event loop.
    void LetTheRunGo();

    // CopyRunWindow.
    CopyOptions Options() const override;
    void BeginCopyPhase() override;
    void BeginPreparing() override;
    void EndPreparing() override;
    void ShowCopying(const std::string& source) override;
    void EndCopyPhase(bool completed) override;
    void ShowReport(const CopyReport& report) override;
    void Post(std::function<void()> call) override;

    platform::Dialogs& dialogs_;
    PlayerSettingsEditor& playerDialog_;
    platform::FolderMemory& folders_;
    const platform::NumberFormat numbers_;
    TAboutBox* aboutBox_ = nullptr;
    ProgramState state_;
    std::function<void(const std::string&)> copyHook_;
    KeptCardRecord cardRecords_;     // the card's record of the destination, kept between runs
    std::unique_ptr<CopyRun> run_;   // the copy run, until it has ended
    PlayerSettings playerSettings_;  // «Настройки для плеера»
    std::string chosenPlayerSet_;    // the key of the set last chosen, empty for one's own
    bool copyEnabledBeforeRemoval_ = false;
    std::shared_ptr<const ListedTracks> listed_;  // the list as last handed to the planner
    std::optional<NextRunTotals> nextRun_;        // the newest plan's; nothing while counting
    // A completed run copied the list and cleared it: nothing is copied before another list.
    bool listCopied_ = false;

    QPushButton Button1;
    platform::ElidedLabel Label1;
    platform::StringGrid StringGrid1;
    platform::ElidedLabel Label2;
    QPushButton Button2;
    QPushButton Button3;
    QPushButton Button4;
    QPushButton Button5;
    platform::ElidedLabel Label3;
    platform::ElidedLabel Label4;
    QCheckBox CheckBox1;
    QPushButton Button6;
    QCheckBox CheckBox2;
    QCheckBox CheckBox3;
    QCheckBox CheckBox4;
    platform::ElidedLabel Label5;
    platform::ElidedLabel Label6;
    QCheckBox CheckBox5;
    QPushButton Button7;
    QCheckBox WriteM3u8Box;
    QCheckBox CheckOnCardBox;  // "Проверять файлы на карте после записи"
    QCheckBox DeleteRemovedBox;  // "Удалить с карты песни, которых нет в плейлисте"
    platform::ElidedLabel ToWriteLabel;
    QCheckBox ConvertToMp3Box;  // «Преобразовать в MP3 то, что плеер не играет»
    platform::ElidedLabel Mp3QualityLabel;
    QComboBox Mp3QualityBox;  // kbit/s, each item's data
    platform::ElidedLabel PlayerLabel;
    QComboBox PlayerBox;  // «Плеер»: the ready sets, and «Свой набор» while none is chosen
    QPushButton PlayerButton;  // «Настроить для плеера…»
    platform::ElidedLabel PlayerSummaryLabel;
    CopyProgressArea ProgressArea;
    // Ctrl+O is "Открыть плейлист"; Delete in the list is "Удалить файл из списка".
    QShortcut openShortcut_{QKeySequence::Open, this};
    QShortcut deleteShortcut_{QKeySequence(Qt::Key_Delete), &StringGrid1};

    // After the controls they write into.
    TrackListView listView_;
    CopyPhase copyPhase_;
    CardRemoval cardRemoval_;  // «Извлечь карту» below the report
    CopyPlanning planning_;
    // Its news goes to the planner; shared with the plans, which read the looks.
    std::shared_ptr<convert::SongLooks> songLooks_;
};

}  // namespace trekvoz
