#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/system/Dialogs.h"

namespace trekvoz::platform {

// The dialogs the user sees: Qt's file dialogs and message boxes, owned by one window.
class QtDialogs final : public Dialogs {
  public:
    void SetOwner(QWidget* owner) { owner_ = owner; }

    std::optional<std::string> openFile(const std::string& filter,
                                        const std::string& startFolder) override;
    std::vector<std::string> openFiles(const std::string& filter,
                                       const std::string& startFolder) override;
    std::optional<std::string> selectDirectory(const std::string& title,
                                               const std::string& startFolder) override;
    void showMessage(const std::string& text, const std::string& informative) override;
    void messageBox(const std::string& text) override;
    bool question(const std::string& text, const std::string& yes, const std::string& no) override;
    void withdrawQuestion() override;
    bool confirm(const std::string& text, const std::string& detail, const std::string& yes,
                 const std::string& no) override;

  private:
    // The answer Enter gives; Escape and closing the box give "no".
    enum class OnEnter { Yes, No };
    bool Ask(const std::string& text, const std::string& detail, const std::string& yes,
             const std::string& no, OnEnter onEnter);

    QPointer<QWidget> owner_;
    QPointer<QMessageBox> openQuestion_;  // the question up now, if one is
};

// "Description|*.a;*.b" (or several such choices, "Desc1|*.a|Desc2|*.b") as Qt name filters
// joined by ";;", each listing its patterns in both letter cases.
QString ToQtNameFilter(const std::string& filter);

}  // namespace trekvoz::platform
