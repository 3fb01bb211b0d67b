#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trekvoz::platform {

// Everything modal the program shows. Texts and paths are UTF-8.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // File-open dialog showing `startFolder`. `filter` has the form "Description|*.a;*.b";
    // patterns match regardless of letter case. Returns the chosen path, or nothing when
    // cancelled.
    virtual std::optional<std::string> openFile(const std::string& filter,
                                                const std::string& startFolder) = 0;

    // The same dialog taking several files at once: the chosen paths in the order the dialog
    // gives them, none when cancelled. A dialog that takes one file gives a list of one.
    virtual std::vector<std::string> openFiles(const std::string& filter,
                                               const std::string& startFolder) {
        std::optional<std::string> chosen = openFile(filter, startFolder);
        if (!chosen) return {};
        return {std::move(*chosen)};
    }

    // Directory chooser with `title` above the tree, starting at `startFolder`.
    virtual std::optional<std::string> selectDirectory(const std::string& title,
                                                       const std::string& startFolder) = 0;

    // Modal message dialog for wrong input; its caption is the application title, and
    // `informative`, unless empty, says more below the text.
    virtual void showMessage(const std::string& text, const std::string& informative) = 0;
    void showMessage(const std::string& text) { showMessage(text, {}); }

    // Message box for a failed file operation: caption "trekvoz", one OK button, no icon.
    virtual void messageBox(const std::string& text) = 0;

    // A question with two answers, caption "trekvoz": true for `yes`, false for `no` (and for
    // a box closed without an answer).
    virtual bool question(const std::string& text, const std::string& yes,
                          const std::string& no) = 0;
    // The question that is up, if one is, closes as if closed without an answer: what it
    // asked about has happened meanwhile. Nothing when none is up, as for dialogs that answer
    // at once.
    virtual void withdrawQuestion() {}

    // A question before an action the user asked for, caption "trekvoz": `yes` is the answer
    // Enter gives, `no` the one Escape and closing the box give. `detail` is shown in the
    // box's details, one item a line.
    virtual bool confirm(const std::string& text, const std::string& detail, const std::string& yes,
                         const std::string& no) = 0;
};

}  // namespace trekvoz::platform
