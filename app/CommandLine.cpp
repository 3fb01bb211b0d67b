/*
 * Turns the program's arguments into a CommandLineAnswer, without printing or exiting itself. The
 * parser separates options from file names; then one outcome is filled in: an error, the help, the
 * version or the list of files. The caller prints the texts and ends the program if exitStatus is
 * set.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace trekvoz {

namespace {

constexpr int kUsageError = 2;

std::string Local(const QString& text) {
    // The texts go to the terminal, so they take the locale's encoding; the file paths below stay
    // UTF-8.
    return text.toLocal8Bit().toStdString();
}

}  // namespace

CommandLineAnswer ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8("Копирование файлов плейлиста на карту памяти телефона или плеера."));
    // Qt's own help option would offer --help-all for Qt's options too, which this program
    // does not take. Its description is Qt's, so Qt's translation gives it.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QString::fromUtf8("ФАЙЛ"),
        QString::fromUtf8("Плейлист, который открывается, и музыкальные файлы, которые "
                          "добавляются в список после него."),
        QString::fromUtf8("[ФАЙЛ…]"));

    CommandLineAnswer answer;
    // parse() only reports a mistake, where process() would print it and exit by itself. A mistake
    // outranks help, and help outranks version.
    if (!parser.parse(arguments)) {
        answer.errors = Local(QStringLiteral("trekvoz: ") + parser.errorText() +
                              QString::fromUtf8("\nСправка: trekvoz --help\n"));
        answer.exitStatus = kUsageError;
    } else if (parser.isSet(help)) {
        answer.output = Local(parser.helpText());
        answer.exitStatus = 0;
    } else if (parser.isSet(version)) {
        answer.output = Local(QCoreApplication::applicationName() + QString::fromUtf8(", версия ") +
                              QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        answer.exitStatus = 0;
    } else {
        // Relative names are resolved against the current folder: list.m3u in /music becomes
        // /music/list.m3u. Empty arguments are dropped.
        for (const QString& file : parser.positionalArguments())
            if (!file.isEmpty())
                answer.files.push_back(QFileInfo(file).absoluteFilePath().toStdString());
    }
    return answer;
}

}  // namespace trekvoz
