/*
 * Tests the command line at two levels. RunProgram starts the built program as a child process
 * with a filtered environment, sends its two output streams into files of a temporary folder, and
 * hands back their texts with the exit status. The tests of help, version and unknown options
 * judge those three results, as a caller in a shell would see them. The test of file paths calls
 * ReadCommandLine in its own process and looks at the answer directly.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <system_error>

#include "app/CommandLine.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace trekvoz::testing {
namespace {

struct Finished {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out, err;
};

// Runs the built program with no display of any kind and the C locale, as a desktop file
// manager or a terminal of another language might start it.
Finished RunProgram(const std::vector<std::string>& arguments) {
    const TempDir dir;
    std::vector<std::string> environment;
    // Variables are matched by their whole name up to "=", except the LC_ family, which goes by
    // prefix. They are dropped rather than overridden, because LANGUAGE and LC_ALL would outrank
    // the LANG=C added below.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "LANGUAGE" && name.rfind("LC_", 0) != 0 && name != "LANG")
            environment.push_back(entry);
    }
    environment.push_back("LANG=C");
    // These are bare pointers into the strings of `environment`, so that vector must not change
    // from here until the child is started. The closing null is how posix_spawn finds the end of
    // the list; argv below follows the same rules.
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStrings = {TREKVOZ_PROGRAM};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(argvStrings.size() + 1);
    for (std::string& argument : argvStrings) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string out = dir.at("out"), err = dir.at("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes take the output, so the child can't block on a full pipe while the
    // parent is still waiting for it to end.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    // posix_spawn returns its error number instead of setting errno, so the message is made from
    // `spawned`; after waitpid below it is errno that counts.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": "
                      << std::generic_category().message(spawned);
        return finished;
    }
    int status = 0;
    pid_t waited = 0;
    // A signal can interrupt the wait before the child has ended; only then is it repeated.
    do waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        ADD_FAILURE() << "cannot wait for " << argv[0] << ": "
                      << std::generic_category().message(errno);
        return finished;
    }
    // A child killed by a signal keeps the -1, which matches no status the tests expect.
    if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
    finished.out = TempDir::read(out);
    finished.err = TempDir::read(err);
    return finished;
}

TEST(CommandLineTest, HelpAndVersionAnswerInRussianWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        // The file named after the option shows that help is answered even when there is something
        // to open.
        const Finished help = RunProgram({option, "/music/list.m3u"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find("Использование: "), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("[параметры] [ФАЙЛ…]"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("-h, --help     Вывод справки по параметрам командной строки."),
                  std::string::npos)
            << help.out;
        EXPECT_NE(help.out.find("-v, --version  Показать сведения о версии."), std::string::npos)
            << help.out;
        EXPECT_EQ(help.out.find("--help-all"), std::string::npos) << help.out;
    }
    const Finished version = RunProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "trekvoz, версия 1.0\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLineTest, AnUnknownOptionEndsWithStatusTwoAndAClearMessage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The bad option stands once before the file and once after it; the message names it without
    // its dashes.
    const Case cases[] = {
        {{"--open", "/music/list.m3u"}, "trekvoz: Неизвестный параметр «open».\n"},
        {{"/music/list.m3u", "-x"}, "trekvoz: Неизвестный параметр «x».\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Finished finished = RunProgram(c.arguments);
        EXPECT_EQ(finished.status, 2);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, c.message + "Справка: trekvoz --help\n");
    }
}

TEST(CommandLineTest, FilesBecomeAbsolutePathsInTheirOrder) {
    const QString current = QDir::currentPath();
    const auto absolute = [&](const char* relative) {
        return (current + QLatin1Char('/') + QString::fromUtf8(relative)).toStdString();
    };
    // Everything after "--" is a file, so "-dash.mp3" is not taken for an option. The two relative
    // names get the current folder in front, while "/m/a.m3u" stays as it is.
    const CommandLineAnswer answer = ReadCommandLine(
        {QStringLiteral("trekvoz"), QString::fromUtf8("Музыка/b.mp3"), QStringLiteral("/m/a.m3u"),
         QStringLiteral("--"), QStringLiteral("-dash.mp3")});
    EXPECT_FALSE(answer.exitStatus.has_value());
    EXPECT_EQ(answer.files, (std::vector<std::string>{absolute("Музыка/b.mp3"), "/m/a.m3u",
                                                      absolute("-dash.mp3")}));
    EXPECT_EQ(answer.errors, "");
}

}  // namespace
}  // namespace trekvoz::testing
