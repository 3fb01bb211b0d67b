#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/Dialogs.h"

namespace trekvoz::testing {

// Dialogs for tests: file and folder dialogs and questions return prepared answers in order,
// messages and questions are recorded. A dialog or question with no prepared answer, an
// answer left unused, or a message the test never took fails the test.
class ScriptedDialogs final : public platform::Dialogs {
  public:
    enum class MessageKind { Dialog, Box, Question };  // showMessage, messageBox, question
    struct Message {
        Message(MessageKind shown, std::string said, std::string details = {},
                std::string more = {})
            : kind(shown),
              text(std::move(said)),
              detail(std::move(details)),
              informative(std::move(more)) {}
        MessageKind kind;
        std::string text;
        std::string detail;       // a question's details (confirm)
        std::string informative;  // what a dialog says below its text (showMessage)
        bool operator==(const Message&) const = default;
        // Readable in a test's failure output.
        friend void PrintTo(const Message& message, std::ostream* out) {
            const char* kinds[] = {"dialog: ", "box: ", "question: "};
            *out << kinds[static_cast<int>(message.kind)] << message.text;
            if (!message.detail.empty()) *out << " {" << message.detail << "}";
            if (!message.informative.empty()) *out << " (" << message.informative << ")";
        }
    };

    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    ~ScriptedDialogs() override;

    // The next file dialog returns `path`; nothing means the user cancels.
    void AnswerOpenFile(std::optional<std::string> path);
    // The next file dialog, one that takes several files, returns `paths`; none means the
    // user cancels.
    void AnswerOpenFiles(std::vector<std::string> paths);
    void AnswerSelectDirectory(std::optional<std::string> path);
    // The next question (question or confirm) is answered with its first button (true) or its
    // second; it is recorded as "<text> [<first> | <second>]", with a confirm's detail. One
    // the program withdraws while it is up (from the OnMessage hook) answers false.
    void AnswerQuestion(bool first);
    // Called while each message is up, before the user presses OK.
    void OnMessage(std::function<void(const Message&)> hook) { onMessage_ = std::move(hook); }

    // The messages shown since the last call, oldest first.
    std::vector<Message> TakeMessages();
    // How often the program withdrew the question that was up.
    int questionsWithdrawn() const { return withdrawn_; }
    // Filters, titles and start folders the file and folder dialogs were opened with.
    const std::vector<std::string>& openFileFilters() const { return openFileFilters_; }
    const std::vector<std::string>& openFileStarts() const { return openFileStarts_; }
    const std::vector<std::string>& directoryTitles() const { return directoryTitles_; }
    const std::vector<std::string>& directoryStarts() const { return directoryStarts_; }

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
    void record(Message message);
    bool answer(Message asked);
    // The next prepared file answer, recording what the dialog was opened with.
    std::vector<std::string> nextFiles(const std::string& filter, const std::string& startFolder);

    std::deque<std::vector<std::string>> openFileAnswers_;  // none: cancelled
    std::deque<std::optional<std::string>> directoryAnswers_;
    std::deque<bool> questionAnswers_;
    std::vector<std::string> openFileFilters_;
    std::vector<std::string> openFileStarts_;
    std::vector<std::string> directoryTitles_;
    std::vector<std::string> directoryStarts_;
    std::vector<Message> messages_;
    std::function<void(const Message&)> onMessage_;
    bool asking_ = false;  // a question is up: its hook runs
    int withdrawn_ = 0;
};

}  // namespace trekvoz::testing
