#include "platform/gui/QtDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace trekvoz::platform {
namespace {

TEST(QtDialogsTest, FiltersKeepTheirTextAndListBothLetterCases) {
    EXPECT_EQ(ToQtNameFilter("WINAMP playlist *.m3u|*.m3u").toStdString(),
              "WINAMP playlist *.m3u (*.m3u *.M3U)");
    // The text has its own brackets and patterns, yet only the part after "|" is split at ";" and
    // doubled.
    EXPECT_EQ(ToQtNameFilter("Музыка (*.mp3, *.flac)|*.mp3;*.flac").toStdString(),
              "Музыка (*.mp3, *.flac) (*.mp3 *.MP3 *.flac *.FLAC)");
}

TEST(QtDialogsTest, SeveralChoicesBecomeSeveralFiltersInTheirOrder) {
    EXPECT_EQ(ToQtNameFilter("Все плейлисты (m3u, pls)|*.m3u;*.pls|WINAMP playlist *.m3u|*.m3u"
                             "|Плейлист M3U8 (UTF-8) *.m3u8|*.m3u8")
                  .toStdString(),
              "Все плейлисты (m3u, pls) (*.m3u *.M3U *.pls *.PLS);;"
              "WINAMP playlist *.m3u (*.m3u *.M3U);;"
              "Плейлист M3U8 (UTF-8) *.m3u8 (*.m3u8 *.M3U8)");
}

// What the box that `ask` opens showed, and what `ask` gave back once it was answered.
struct Asked {
    bool answer = false;
    std::string text;
    std::string detail;
    std::string informative;
    std::string caption;
};

// Runs `ask`, and `answer` on the box it opens once that is up.
Asked AnswerTheBox(const std::function<void(QMessageBox&)>& answer,
                   const std::function<bool()>& ask) {
    Asked asked;
    QTimer waitForTheBox;
    QObject::connect(&waitForTheBox, &QTimer::timeout, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        waitForTheBox.stop();
        asked.text = box->text().toStdString();
        asked.detail = box->detailedText().toStdString();
        asked.informative = box->informativeText().toStdString();
        asked.caption = box->windowTitle().toStdString();
        answer(*box);
    });
    waitForTheBox.start(10);
    asked.answer = ask();
    return asked;
}

Asked AnswerWithKey(Qt::Key key, const std::function<bool()>& ask) {
    return AnswerTheBox([key](QMessageBox& box) { QTest::keyClick(&box, key); }, ask);
}

TEST(QtDialogsTest, EnterGivesTheAnswerThatChangesNothingToAQuestionAndYesToAConfirmation) {
    QtDialogs dialogs;
    const auto question = [&] { return dialogs.question("Сохранить?", "Да", "Нет"); };
    const auto confirm = [&] { return dialogs.confirm("Удалить?", "a.mp3\nb.mp3", "Да", "Нет"); };
    struct Case {
        const char* name;
        std::function<bool()> ask;
        Qt::Key key;
        bool answer;
    };
    const Case cases[] = {
        {.name = "question, Enter", .ask = question, .key = Qt::Key_Return, .answer = false},
        {.name = "question, Escape", .ask = question, .key = Qt::Key_Escape, .answer = false},
        {.name = "confirm, Enter", .ask = confirm, .key = Qt::Key_Return, .answer = true},
        {.name = "confirm, Escape", .ask = confirm, .key = Qt::Key_Escape, .answer = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnswerWithKey(c.key, c.ask).answer, c.answer);
    }
    EXPECT_EQ(AnswerWithKey(Qt::Key_Escape, question).detail, "");
    EXPECT_EQ(AnswerWithKey(Qt::Key_Escape, confirm).detail, "a.mp3\nb.mp3");
}

// A message for wrong input may say more below its text: where, and what to do.
TEST(QtDialogsTest, AMessageShowsItsInformativeTextBelowIt) {
    QtDialogs qt;
    Dialogs& dialogs = qt;
    const Asked advised = AnswerWithKey(Qt::Key_Return, [&] {
        dialogs.showMessage("Папка уже есть.", "/media/card/Дорога\nВыберите другую.");
        return true;
    });
    EXPECT_EQ(advised.caption, "trekvoz");
    EXPECT_EQ(advised.text, "Папка уже есть.");
    EXPECT_EQ(advised.informative, "/media/card/Дорога\nВыберите другую.");
    const Asked plain = AnswerWithKey(Qt::Key_Return, [&] {
        dialogs.showMessage("Ошибка!");
        return true;
    });
    EXPECT_EQ(plain.text, "Ошибка!");
    EXPECT_EQ(plain.informative, "");
}

// What a question asked about has happened meanwhile: the program closes it, unanswered.
TEST(QtDialogsTest, AWithdrawnQuestionClosesWithoutAnAnswer) {
    QtDialogs dialogs;
    dialogs.withdrawQuestion();  // none up: nothing happens
    const auto withdraw = [&](QMessageBox&) { dialogs.withdrawQuestion(); };
    EXPECT_FALSE(
        AnswerTheBox(withdraw, [&] { return dialogs.question("Стоп?", "Да", "Нет"); }).answer);
    EXPECT_FALSE(AnswerTheBox(withdraw, [&] {
                     return dialogs.confirm("Удалить?", "", "Да", "Нет");
                 }).answer);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialogs.withdrawQuestion();  // it went with its box
}

}  // namespace
}  // namespace trekvoz::platform
