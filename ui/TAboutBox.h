#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace trekvoz {

// A small window naming the program. While it is shown the main window is disabled; it is
// hidden again by "OK", Enter or its close button, never by Escape.
class TAboutBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget& mainWindow);

    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OKButtonClick();

    QWidget& mainWindow_;
    QFrame Panel1;
    QLabel Version;
    QPushButton OKButton;
    QLabel Label1;
    QLabel Label2;
    QLabel Label3;
    QLabel Label4;
    QLabel Label5;
};

}  // namespace trekvoz
