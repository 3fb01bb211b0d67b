// The options and the window's place, kept from one start to the next in the settings file.
#include <QCheckBox>

#include "platform/gui/WindowPlacement.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

// The window's first size with its frame: it fits a laptop's 1366 x 768 and a scaled 1280 x
// 720 beside a panel, and gives the list what the other rows leave.
constexpr QSize kFirstSize(1000, 680);

}  // namespace

std::vector<TForm1::KeptBox> TForm1::KeptBoxes() {
    return {
        {&CheckBox1, "WriteMpl", true},         {&CheckBox2, "MakeSubfolder", false},
        {&CheckBox3, "OnlyMp3", true},          {&CheckBox4, "Translit", true},
        {&CheckBox5, "Prefixed", true},         {&WriteM3u8Box, "WriteM3u8", false},
        {&CheckOnCardBox, "CheckOnCard", true}, {&ConvertToMp3Box, "ConvertToMp3", false},
    };
}

void TForm1::RestoreOptions() {
    for (const KeptBox& kept : KeptBoxes())
        kept.box->setChecked(folders_.Option(kept.name, kept.atFirstStart));
    // Off at every start: deleting is asked for each time anew.
    DeleteRemovedBox.setChecked(false);
    Mp3QualityBox.setCurrentIndex(
        Mp3QualityBox.findData(folders_.Mp3Quality(convert::kQualities, convert::kDefaultQuality)));
    RestorePlayerSettings();
}

void TForm1::PlaceOnScreen() {
    platform::PlaceWindow(*this, QByteArray::fromStdString(folders_.WindowGeometry()), kFirstSize);
}

void TForm1::KeepOptions() {
    for (const KeptBox& kept : KeptBoxes())
        connect(kept.box, &QCheckBox::toggled, this,
                [this, name = kept.name](bool on) { folders_.RememberOption(name, on); });
}

}  // namespace trekvoz
