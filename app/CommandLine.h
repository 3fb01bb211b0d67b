#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace trekvoz {

// What the command line `trekvoz [FILE…]` asks for: the files to start with, or a text to
// print and a status to end with, without a window (help, version, a mistake).
struct CommandLineAnswer {
    std::vector<std::string> files;  // absolute paths, in their order
    std::optional<int> exitStatus;   // set when the program ends at once
    std::string output;              // for standard output
    std::string errors;              // for standard error
};

// Needs a QCoreApplication, whose translators give Qt's parts of the texts.
CommandLineAnswer ReadCommandLine(const QStringList& arguments);

}  // namespace trekvoz
