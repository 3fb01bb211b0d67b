// Run once per scale a desktop may use (QT_SCALE_FACTOR in the test's environment): every
// control of the window, those added later too, fits its place.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QtGlobal>
#include <filesystem>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

class ControlFitTest : public WindowFixture {
  protected:
    // The visible controls whose parent is `parent`; a scroll area lays out its own parts,
    // so only the area itself counts.
    static std::vector<QWidget*> Controls(QWidget& parent) {
        std::vector<QWidget*> controls;
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) controls.push_back(child);
        return controls;
    }

    // An empty label shows nothing, so a line beside it may run over its place.
    static bool Blank(const QWidget& control) {
        const auto* label = qobject_cast<const QLabel*>(&control);
        return label != nullptr && label->text().isEmpty();
    }

    static std::string Name(const QWidget& control) { return control.objectName().toStdString(); }

    // Each control inside its parent, a button's or check box's text within its width, and
    // no two side by side controls overlapping; then the same inside each container.
    void ExpectFit(QWidget& parent) {
        const std::vector<QWidget*> controls = Controls(parent);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QWidget& control = *controls[i];
            SCOPED_TRACE(Name(control));
            EXPECT_TRUE(parent.rect().contains(control.geometry()));
            if (qobject_cast<QAbstractButton*>(&control) != nullptr ||
                qobject_cast<QComboBox*>(&control) != nullptr) {
                EXPECT_LE(control.sizeHint().width(), control.width());
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (Blank(control) || Blank(*controls[j])) continue;
                EXPECT_FALSE(control.geometry().intersects(controls[j]->geometry()))
                    << "overlaps " << Name(*controls[j]);
            }
            if (qobject_cast<QAbstractScrollArea*>(&control) == nullptr) ExpectFit(control);
        }
    }

    // Every label of the window shows its whole text.
    void ExpectNoLabelElided() {
        for (const platform::ElidedLabel* label : form.findChildren<platform::ElidedLabel*>()) {
            SCOPED_TRACE(Name(*label));
            EXPECT_EQ(label->text(), label->Caption());
        }
    }
};

TEST_F(ControlFitTest, EveryControlFitsAtTheScaleOfItsEnvironment) {
    // The scale this run was registered with is the one in effect.
    EXPECT_DOUBLE_EQ(form.devicePixelRatioF(),
                     qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    ASSERT_FALSE(Controls(form).empty());
    {
        SCOPED_TRACE("at start");
        ExpectFit(form);
        ExpectNoLabelElided();
    }

    // A long total, what a run would write beside it, and the free space.
    const std::string song = temp.write("music/one.mp3", "");
    std::filesystem::resize_file(song, 1234567890);
    dialogs.AnswerOpenFile(temp.write("music/list.m3u", "one.mp3\r\n"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(temp.mkdir("card"));
    Click("Button5");
    ASSERT_NE(Label("ToWriteLabel"), "");
    SCOPED_TRACE("a list and a folder");
    ExpectFit(form);
    for (const char* name : {"Label2", "ToWriteLabel", "Label4"}) {
        SCOPED_TRACE(name);
        const auto& label = Find<platform::ElidedLabel>(name);
        EXPECT_EQ(label.text(), label.Caption());
    }

    // The conversion on, its widest quality chosen, and the estimate it waits for.
    Toggle("ConvertToMp3Box");
    auto& quality = Find<QComboBox>("Mp3QualityBox");
    quality.setCurrentIndex(quality.count() - 1);
    {
        SCOPED_TRACE("converting");
        ExpectFit(form);
        ExpectNoLabelElided();
    }

    // «Извлечь карту» where it appears after a run onto a card that the desktop's disk
    // service offers to take out (CardRemovalWindowTest has a disk service to offer it).
    Button("EjectButton").show();
    SCOPED_TRACE("the card may be taken out");
    ExpectFit(form);
}

}  // namespace
}  // namespace trekvoz::testing
