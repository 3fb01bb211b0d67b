#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/gui/ElidedLabel.h"
#include "platform/gui/StringGrid.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ScriptedPlayerDialog.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

namespace trekvoz::testing {

// The real main window and About box, shown offscreen, driven through their controls.
class WindowFixture : public ::testing::Test {
  protected:
    // `format`: the user's regional settings, as the window is handed them at start-up.
    explicit WindowFixture(platform::NumberFormat format = kPointNumbers)
        : folders(temp.at("config/trekvoz.conf"),
                  {{temp.at("media/user")}, temp.at("home/Music"), temp.at("home")}),
          numbers(std::move(format)),
          form(dialogs, playerDialog, folders, numbers),
          about(form) {
        form.SetAboutBox(about);
        form.show();
    }

    template <typename Control>
    Control& Find(const char* name) {
        auto* control = form.findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) ADD_FAILURE() << "no control " << name;
        return *control;
    }

    QPushButton& Button(const char* name) { return Find<QPushButton>(name); }
    QCheckBox& CheckBox(const char* name) { return Find<QCheckBox>(name); }
    platform::StringGrid& Grid() { return Find<platform::StringGrid>("StringGrid1"); }
    std::string Label(const char* name) {
        return Find<platform::ElidedLabel>(name).Caption().toStdString();
    }
    // The text of the window's label that says `what`, empty when none does.
    std::string LabelSaying(const std::string& what) {
        for (const auto* label : form.findChildren<platform::ElidedLabel*>()) {
            std::string caption = label->Caption().toStdString();
            if (caption.find(what) != std::string::npos) return caption;
        }
        return {};
    }
    std::string Cell(int column, int row) { return Grid().Cell(column, row).toStdString(); }

    // Where a control lies, in the window's coordinates.
    QRect Placed(const char* name) {
        const auto& control = Find<QWidget>(name);
        return {control.mapTo(&form, QPoint(0, 0)), control.size()};
    }
    // How two controls stand to each other: side by side (sharing some height), one wholly
    // left of the other, one wholly above.
    static bool SameRow(const QRect& a, const QRect& b) {
        return a.top() <= b.bottom() && b.top() <= a.bottom();
    }
    static bool LeftOf(const QRect& a, const QRect& b) { return a.right() < b.left(); }
    static bool Above(const QRect& a, const QRect& b) { return a.bottom() < b.top(); }
    // Figures written with "." as this window writes them: with the user's decimal separator.
    std::string Figure(std::string text) const {
        for (auto point = text.find('.'); point != std::string::npos;
             point = text.find('.', point + numbers.decimalPoint.size()))
            text.replace(point, 1, numbers.decimalPoint);
        return text;
    }

    // The event loop until the planning worker has answered all that was asked of it and the
    // window shows the answers: the enable rule and «Будет записано» are the newest plan's.
    // A worker that never answers fails.
    void WaitForPlans() {
        if (!QTest::qWaitFor([this] { return !form.Planning(); }, 60000))
            ADD_FAILURE() << "the planning worker did not answer";
    }
    // The looks the window takes at the chosen folder every few seconds, made often until the
    // window shows what `until` wants; false when it never does.
    bool LookedAgainUntil(const std::function<bool()>& until) {
        form.SetLookPeriod(std::chrono::milliseconds(20));
        const bool shown = QTest::qWaitFor(until, 10000);
        form.SetLookPeriod(CopyPlanning::kLookPeriod);
        return shown;
    }
    // A user's click, and the window's answer to it: does nothing on a disabled button.
    void Click(const char* name) {
        QTest::mouseClick(&Button(name), Qt::LeftButton);
        WaitForPlans();
    }
    // "Копировать", then the event loop until the run has ended and the window has the new
    // plan of what is on the card; a run that hangs fails.
    void PressCopy() {
        Click("Button6");
        if (!QTest::qWaitFor([this] { return !form.CopyRunning(); }, 60000))
            ADD_FAILURE() << "the copy run did not end";
        WaitForPlans();
    }
    void Toggle(const char* name) {
        QTest::mouseClick(&CheckBox(name), Qt::LeftButton);
        WaitForPlans();
    }
    void ClickCell(int column, int row) {
        platform::StringGrid& grid = Grid();
        const QModelIndex index = grid.model()->index(row - 1, column);
        grid.scrollTo(index);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }

    // A drag of `data` over the grid and, when the window takes it, its drop, sent through
    // the window's own drag handling (which finds the widget under the cursor).
    struct DragAnswer {
        bool entered = false;
        bool moved = false;
        bool dropped = false;
    };
    DragAnswer Drag(const QMimeData& data,
                    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
        QWindow* window = form.windowHandle();
        const QPointF over(300, 150);
        DragAnswer answer;
        QDragEnterEvent enter(over.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        answer.entered = enter.isAccepted();
        // Qt sends a move at once, already accepted when the enter was.
        QDragMoveEvent move(over.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(answer.entered);
        QCoreApplication::sendEvent(window, &move);
        answer.moved = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        if (answer.moved) {
            QDropEvent drop(over, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
            answer.dropped = drop.isAccepted();
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        return answer;
    }
    static std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data->setUrls(urls);
        return data;
    }

    // The controls of the window that take input, but those of the progress area.
    static constexpr const char* kHeldControls[] = {
        "Button1",          "StringGrid1",     "Button2",   "Button3",      "Button4",
        "Button5",          "CheckBox1",       "Button6",   "CheckBox2",    "CheckBox3",
        "CheckBox4",        "CheckBox5",       "Button7",   "WriteM3u8Box", "CheckOnCardBox",
        "DeleteRemovedBox", "ConvertToMp3Box", "PlayerBox", "PlayerButton", "Mp3QualityBox"};
    // Every one of them disabled: how the copy phase holds them.
    bool ControlsHeld() {
        for (const char* name : kHeldControls)
            if (Find<QWidget>(name).isEnabled()) return false;
        return true;
    }

    // The grid's entry rows, as (number, name, size) per row.
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        for (int row = 1; row < Grid().RowCount(); ++row)
            rows.push_back({Cell(0, row), Cell(1, row), Cell(2, row)});
        return rows;
    }

    ScriptedDialogs dialogs;
    ScriptedPlayerDialog playerDialog;
    TempDir temp;
    platform::FolderMemory folders;  // in the temporary folder; none of its folders exists
    const platform::NumberFormat numbers;
    TForm1 form;
    TAboutBox about;
};

}  // namespace trekvoz::testing
