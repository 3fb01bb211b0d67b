#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "platform/gui/ElidedLabel.h"
#include "platform/gui/StringGrid.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"

namespace trekvoz::testing {

// The real main window and About box, shown offscreen, driven through their controls.
class WindowFixture : public ::testing::Test {
  protected:
    explicit WindowFixture(char decimalSeparator = '.')
        : form(dialogs, decimalSeparator), about(form) {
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
    std::string Cell(int column, int row) { return Grid().Cell(column, row).toStdString(); }

    // A user's click: does nothing on a disabled button.
    void Click(const char* name) { QTest::mouseClick(&Button(name), Qt::LeftButton); }
    // "Копировать", then the event loop until the run has ended; a run that hangs fails.
    void PressCopy() {
        Click("Button6");
        if (!QTest::qWaitFor([this] { return !form.CopyRunning(); }, 60000))
            ADD_FAILURE() << "the copy run did not end";
    }
    void Toggle(const char* name) { QTest::mouseClick(&CheckBox(name), Qt::LeftButton); }
    void ClickCell(int column, int row) {
        platform::StringGrid& grid = Grid();
        const QModelIndex index = grid.model()->index(row - 1, column);
        grid.scrollTo(index);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }

    // The grid's entry rows, as (number, name, size) per row.
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        for (int row = 1; row < Grid().RowCount(); ++row)
            rows.push_back({Cell(0, row), Cell(1, row), Cell(2, row)});
        return rows;
    }

    ScriptedDialogs dialogs;
    TempDir temp;
    TForm1 form;
    TAboutBox about;
};

}  // namespace trekvoz::testing
