// The rows and columns the window's controls stand in, and their tab order.
#include <QBoxLayout>
#include <QGridLayout>
#include <algorithm>
#include <initializer_list>

#include "platform/gui/CheckBoxIndent.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

// The list and the progress area with its report share the window's height in this ratio
// (each at least as tall as it needs), the list the larger part.
constexpr int kListStretch = 4;
constexpr int kReportStretch = 3;
// Between two texts that share a line: the total and what a run would write, the copy's
// notice and its song.
constexpr int kTextGap = 24;
// Between the rows of options: closer than between the window's parts, as in a list of check
// boxes.
constexpr int kOptionRowGap = 3;

// Each of `buttons` as wide as the widest needs.
void SameWidth(std::initializer_list<QPushButton*> buttons) {
    int width = 0;
    for (const QPushButton* button : buttons) width = std::max(width, button->sizeHint().width());
    for (QPushButton* button : buttons) button->setMinimumWidth(width);
}

}  // namespace

void TForm1::LayOutControls() {
    auto* rows = new QVBoxLayout(this);

    // "Открыть плейлист", beside it the playlist line above "Работать только с mp3", and
    // "Очистить список" at the right end.
    auto* top = new QHBoxLayout;
    rows->addLayout(top);
    top->addWidget(&Button1);
    auto* playlist = new QVBoxLayout;
    top->addLayout(playlist, 1);
    playlist->addWidget(&Label1);
    playlist->addWidget(&CheckBox3, 0, Qt::AlignLeft);
    top->addWidget(&Button2);

    rows->addWidget(&StringGrid1, kListStretch);

    // Below the list: the size line with what a run would write, and the folder's button;
    // in a column at the right, adding and removing files.
    auto* belowList = new QGridLayout;
    rows->addLayout(belowList);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(&Label2);
    sizes->addSpacing(kTextGap);
    sizes->addWidget(&ToWriteLabel);
    sizes->addStretch();
    belowList->addLayout(sizes, 0, 0);
    belowList->addWidget(&Button4, 0, 1);
    belowList->addWidget(&Button5, 1, 0, Qt::AlignLeft);
    belowList->addWidget(&Button3, 1, 1);
    belowList->setColumnStretch(0, 1);

    rows->addWidget(&Label3);
    rows->addWidget(&Label4);
    auto* commands = new QHBoxLayout;
    rows->addLayout(commands);
    commands->addWidget(&Button6);
    commands->addStretch();
    commands->addWidget(&Button7);

    // The options in two columns; the deletion's long text has its row to itself.
    auto* options = new QGridLayout;
    rows->addLayout(options);
    options->setVerticalSpacing(kOptionRowGap);
    // A check box takes clicks on its box and text only: as wide as they are.
    const auto option = [options](QCheckBox& box, int row, int column, int columns = 1) {
        options->addWidget(&box, row, column, 1, columns, Qt::AlignLeft);
    };
    option(CheckBox1, 0, 0);
    option(CheckBox4, 0, 1);
    option(CheckBox2, 1, 0);
    option(CheckBox5, 1, 1);
    option(WriteM3u8Box, 2, 0);
    option(CheckOnCardBox, 2, 1);
    option(DeleteRemovedBox, 3, 0, 2);
    // The conversion with its quality under its text, and at the right the player's set and
    // its settings.
    option(ConvertToMp3Box, 4, 0);
    auto* player = new QHBoxLayout;
    options->addLayout(player, 4, 1);
    player->addStretch();
    player->addWidget(&PlayerLabel);
    player->addWidget(&PlayerBox);
    player->addWidget(&PlayerButton);
    auto* quality = new QHBoxLayout;
    options->addLayout(quality, 5, 0);
    quality->addSpacing(platform::CheckBoxIndent(ConvertToMp3Box));
    quality->addWidget(&Mp3QualityLabel);
    quality->addWidget(&Mp3QualityBox);
    quality->addStretch();
    options->addWidget(&PlayerSummaryLabel, 5, 1);
    options->setColumnStretch(0, 1);
    options->setColumnStretch(1, 1);

    // While files are copied, the notice and the file being copied have a line of their own
    // above the progress bar.
    auto* status = new QHBoxLayout;
    rows->addLayout(status);
    status->addWidget(&Label5);
    status->addSpacing(kTextGap);
    status->addWidget(&Label6, 1);

    rows->addWidget(&ProgressArea, kReportStretch);
    MatchButtonWidths();

    std::vector<QWidget*> tabOrder = DesignedControls();
    tabOrder.push_back(&ProgressArea.StopButton());
    tabOrder.push_back(&ProgressArea.Report());
    tabOrder.push_back(&cardRemoval_.Button());
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

void TForm1::MatchButtonWidths() {
    SameWidth({&Button1, &Button2});
    SameWidth({&Button5, &Button6});
    SameWidth({&Button4, &Button3, &Button7, &ProgressArea.StopButton(), &cardRemoval_.Button()});
}

}  // namespace trekvoz
