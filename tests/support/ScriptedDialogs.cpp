#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace trekvoz::testing {

ScriptedDialogs::~ScriptedDialogs() {
    EXPECT_TRUE(openFileAnswers_.empty()) << "a prepared file-dialog answer was never asked for";
    EXPECT_TRUE(directoryAnswers_.empty()) << "a prepared folder answer was never asked for";
    EXPECT_TRUE(questionAnswers_.empty()) << "a prepared answer to a question was never asked for";
    for (const Message& message : messages_)
        ADD_FAILURE() << "message not checked: " << message.text;
}

void ScriptedDialogs::AnswerOpenFile(std::optional<std::string> path) {
    std::vector<std::string> paths;
    if (path) paths.push_back(std::move(*path));
    openFileAnswers_.push_back(std::move(paths));
}

void ScriptedDialogs::AnswerOpenFiles(std::vector<std::string> paths) {
    openFileAnswers_.push_back(std::move(paths));
}

void ScriptedDialogs::AnswerSelectDirectory(std::optional<std::string> path) {
    directoryAnswers_.push_back(std::move(path));
}

void ScriptedDialogs::AnswerQuestion(bool first) {
    // True stands for the first button, the one labelled by the yes argument.
    questionAnswers_.push_back(first);
}

std::vector<ScriptedDialogs::Message> ScriptedDialogs::TakeMessages() {
    // Leaves the list empty, so the destructor has nothing to report for the messages taken.
    return std::exchange(messages_, {});
}

std::optional<std::string> ScriptedDialogs::openFile(const std::string& filter,
                                                     const std::string& startFolder) {
    std::vector<std::string> paths = nextFiles(filter, startFolder);
    if (paths.size() > 1) ADD_FAILURE() << "several files answered to a dialog that takes one";
    if (paths.empty()) return std::nullopt;
    return std::move(paths.front());
}

std::vector<std::string> ScriptedDialogs::openFiles(const std::string& filter,
                                                    const std::string& startFolder) {
    return nextFiles(filter, startFolder);
}

std::vector<std::string> ScriptedDialogs::nextFiles(const std::string& filter,
                                                    const std::string& startFolder) {
    openFileFilters_.push_back(filter);
    openFileStarts_.push_back(startFolder);
    if (openFileAnswers_.empty()) {
        ADD_FAILURE() << "unexpected file dialog with filter " << filter;
        return {};
    }
    std::vector<std::string> answer = std::move(openFileAnswers_.front());
    openFileAnswers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::selectDirectory(const std::string& title,
                                                            const std::string& startFolder) {
    directoryTitles_.push_back(title);
    directoryStarts_.push_back(startFolder);
    if (directoryAnswers_.empty()) {
        ADD_FAILURE() << "unexpected folder dialog titled " << title;
        return std::nullopt;
    }
    auto answer = std::move(directoryAnswers_.front());
    directoryAnswers_.pop_front();
    return answer;
}

void ScriptedDialogs::showMessage(const std::string& text, const std::string& informative) {
    record({MessageKind::Dialog, text, {}, informative});
}

void ScriptedDialogs::messageBox(const std::string& text) {
    record({MessageKind::Box, text});
}

bool ScriptedDialogs::question(const std::string& text, const std::string& yes,
                               const std::string& no) {
    // The button labels become part of the recorded text, as in "Delete? [Yes | No]".
    return answer({MessageKind::Question, text + " [" + yes + " | " + no + "]"});
}

void ScriptedDialogs::withdrawQuestion() {
    if (asking_) ++withdrawn_;
}

bool ScriptedDialogs::confirm(const std::string& text, const std::string& detail,
                              const std::string& yes, const std::string& no) {
    return answer({MessageKind::Question, text + " [" + yes + " | " + no + "]", detail});
}

bool ScriptedDialogs::answer(Message asked) {
    if (questionAnswers_.empty()) {
        ADD_FAILURE() << "unexpected question " << asked.text;
        return false;
    }
    const bool first = questionAnswers_.front();
    questionAnswers_.pop_front();
    // A question withdrawn while it is up closes without an answer, as a real one does.
    const int withdrawnBefore = withdrawn_;
    asking_ = true;
    record(std::move(asked));
    asking_ = false;
    return first && withdrawn_ == withdrawnBefore;
}

void ScriptedDialogs::record(Message message) {
    // The callback runs before the message is stored, so TakeMessages() called inside it doesn't
    // return this one.
    if (onMessage_) onMessage_(message);
    messages_.push_back(std::move(message));
}

}  // namespace trekvoz::testing
