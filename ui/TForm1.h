#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "copy/CopyRun.h"
#include "core/ProgramState.h"
#include "platform/gui/ElidedLabel.h"
#include "platform/gui/StringGrid.h"
#include "platform/system/Dialogs.h"

namespace trekvoz {

class TAboutBox;

// The main window: every control the user works with, their handlers, and the program's
// state. Controls carry their designer names as object names.
class TForm1 final : public QWidget, private CopyRunWindow {
    Q_OBJECT

  public:
    TForm1(platform::Dialogs& dialogs, char decimalSeparator);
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

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();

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

    // Routines that update the track list's controls.
    void LoadPlaylist(const std::string& playlistPath);
    void ClearTrackList();
    void RefreshTrackView();
    void ShowTotalLine();
    void EmptyFirstRow();
    void ShowOnlyBlankRow();  // the header and one empty row
    // Lets the folder line run up to `rightEdge`, less the gap kept before a neighbour.
    void FitFolderLine(int rightEdge);
    void ShowNoPlaylist();
    // "Папка назначения: " and the folder, empty when none is shown.
    void ShowDestinationLine(const QString& folder);
    void ApplyCopyEnableRule();

    // CopyRunWindow.
    bool WriteMplChecked() const override { return CheckBox1.isChecked(); }
    bool MakeSubfolderChecked() const override { return CheckBox2.isChecked(); }
    bool TranslitChecked() const override { return CheckBox4.isChecked(); }
    bool PrefixChecked() const override { return CheckBox5.isChecked(); }
    void UncheckMakeSubfolder() override { CheckBox2.setChecked(false); }
    void BeginCopyPhase() override;
    void ShowCopying(const std::string& source) override;
    void EndCopyPhase(bool completed) override;
    void Post(std::function<void()> call) override;

    platform::Dialogs& dialogs_;
    TAboutBox* aboutBox_ = nullptr;
    ProgramState state_;
    // Which track-list entry (1-based position) each grid row shows; row 1 is element 0.
    std::vector<std::int32_t> rowEntries_;
    std::function<void(const std::string&)> copyHook_;
    std::unique_ptr<CopyRun> run_;  // the last copy run; replaced by the next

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
};

}  // namespace trekvoz
