// kvr-mailhost: a program that plays Outlook for the add-in. It loads the add-ins registered in the
// registry store, drives them with mail items read from .eml files, and prints ribbons, command
// bars, message boxes and what the add-in did as plain text. Without --gui it needs no display.
#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "mailhost/MailHost.h"
#include "mailhost/gui/HostWindow.h"
#include "mailhost/gui/ScriptedDialogs.h"
#include "platform/FileSizeLimit.h"
#include "platform/FileStream.h"
#include "platform/KnownFolders.h"
#include "platform/Synchronize.h"

namespace {

using namespace kelvara;
using namespace kelvara::mailhost;

constexpr char kUsage[] = R"(usage: kvr-mailhost [options] <command> [argument]
commands:
  register <library>     call the library's DllRegisterServer
  unregister <library>   call the library's DllUnregisterServer
  items                  print the mail items read from the messages
  ribbon <ribbon id>     print the add-ins' customUI markup for that ribbon
  bars                   print the command bars as a tree
  click <control>        click the command-bar button or ribbon control of that caption, label, tag or id
  reload                 switch the add-ins off and on again, as the mail program's add-in dialog does
  run <script>           run the commands of a script file, one per line ("answer <button>" queues an
                         answer for the next message box; "#" starts a comment)
options:
  --mail <file.eml>      a selected message (repeatable; the first is the selection's first item)
  --class <43|46|47|53>  the items' class (mail, report, remote mail header, meeting request)
  --no-headers           items without transport headers
  --inspector            the first message open in an inspector
  --version <text>       Outlook's version text (16.0.0.0)
  --ribbons-after-startup  ask for ribbons after start-up complete instead of before
  --answer <button>      the answer to the next message box or form (repeatable)
  --gui                  show the host's window on the display (the command, if any, runs first); the
                         add-in's message boxes and forms show for a person to answer
)";

struct Command {
    std::string verb;
    std::string argument;
};

bool NeedsArgument(const std::string& verb)
{
    return verb == "register" || verb == "unregister" || verb == "ribbon" || verb == "click" || verb == "run" ||
           verb == "answer";
}

bool KnownVerb(const std::string& verb)
{
    return NeedsArgument(verb) || verb == "items" || verb == "bars" || verb == "reload";
}

class Program {
public:
    int errors = 0;

    void Out(const std::string& line) { std::cout << line << (line.ends_with('\n') ? "" : "\n") << std::flush; }
    void Error(const std::string& line)
    {
        ++errors;
        std::cerr << "kvr-mailhost: " << line << "\n" << std::flush;
    }

    // Runs one command of the session.
    void Run(MailHost& host, ScriptedDialogs* dialogs, const Command& command)
    {
        if (command.verb == "answer") {
            if (dialogs) dialogs->AddAnswer(command.argument);
        } else if (command.verb == "items") {
            Out(host.ItemsText());
        } else if (command.verb == "ribbon") {
            Out(host.RibbonMarkup(command.argument));
        } else if (command.verb == "bars") {
            Out(host.CommandBarsText());
        } else if (command.verb == "click") {
            host.Click(command.argument);
        } else if (command.verb == "reload") {
            host.ReloadAddIns();
        }
    }

    // The commands of a script file; none, after reporting, when a line is no command.
    std::optional<std::vector<Command>> ReadScript(const std::string& fileName)
    {
        std::string text;
        try {
            text = platform::ReadRegularFile(fileName);
        } catch (const std::exception& e) {
            Error(e.what());
            return std::nullopt;
        }
        std::vector<Command> commands;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            const std::size_t space = line.find(' ', start);
            Command command{line.substr(start, space - start), space == std::string::npos ? "" : line.substr(space + 1)};
            if (!KnownVerb(command.verb) || command.verb == "run" || command.verb == "register" ||
                command.verb == "unregister" || NeedsArgument(command.verb) != !command.argument.empty()) {
                Error("\"" + fileName + "\": \"" + line + "\" is no command of a script");
                return std::nullopt;
            }
            commands.push_back(std::move(command));
        }
        return commands;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The host's choice, not the add-in's: a write past the file-size limit (the add-in's logs and
    // drafts among them) fails like one to a full disk instead of ending the host.
    platform::IgnoreFileSizeLimitSignal();
    Program program;
    HostOptions options;
    std::vector<std::string> answers;
    bool gui = false;
    std::optional<Command> command;
    const auto usage = [](const std::string& problem) {
        std::cerr << "kvr-mailhost: " << problem << "\n" << kUsage;
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--gui") {
            gui = true;
        } else if (arg == "--no-headers") {
            options.WithoutHeaders = true;
        } else if (arg == "--inspector") {
            options.OpenInspector = true;
        } else if (arg == "--ribbons-after-startup") {
            options.RibbonsAfterStartup = true;
        } else if (arg == "--mail" || arg == "--version" || arg == "--answer" || arg == "--class") {
            const auto v = value();
            if (!v) return usage(arg + " needs a value");
            if (arg == "--mail") options.MailFiles.push_back(*v);
            if (arg == "--version") options.Version = *v;
            if (arg == "--answer") answers.push_back(*v);
            if (arg == "--class") {
                if (*v != "43" && *v != "46" && *v != "47" && *v != "53") return usage("--class must be 43, 46, 47 or 53");
                options.ItemClass = std::stoi(*v);
            }
        } else if (arg.starts_with("--")) {
            return usage("unknown option " + arg);
        } else if (!command) {
            if (!KnownVerb(arg) || arg == "answer") return usage("unknown command " + arg);
            command = Command{arg, ""};
            if (NeedsArgument(arg)) {
                const auto v = value();
                if (!v) return usage(arg + " needs an argument");
                command->argument = *v;
            }
        } else {
            return usage("unexpected argument " + arg);
        }
    }
    if (!command && !gui) return usage("no command");
    // The add-ins find the user's folders under their Windows names, as in the mail program's process.
    platform::FillWindowsFoldersFromXdg();

    HostWindow* window = nullptr;  // with --gui, the lines show there too
    const auto out = [&](const std::string& line) {
        program.Out(line);
        if (window) window->AddOutput(QString::fromStdString(line));
    };
    const auto error = [&](const std::string& line) {
        program.Error(line);
        if (window) window->AddOutput(QString::fromStdString("error: " + line));
    };
    const bool registering = command && (command->verb == "register" || command->verb == "unregister");
    std::vector<Command> commands;
    if (command) commands.push_back(*command);
    if (command && command->verb == "run") {
        const auto script = program.ReadScript(command->argument);
        if (!script) return 1;
        commands = *script;
    }
    // Without a person the host draws nowhere; the programs an add-in starts (the chart program)
    // still get the user's own display settings, as the mail program would pass them on.
    const char* userPlatform = std::getenv("QT_QPA_PLATFORM");
    const std::optional<std::string> platform = userPlatform ? std::optional<std::string>(userPlatform) : std::nullopt;
    if (!gui) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    // Worker threads' synchronised calls run on the event loop.
    platform::SetWakeMainThread(platform::ApplicationWakeMainThread);
    if (platform) setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    else unsetenv("QT_QPA_PLATFORM");
    // Without a person, the add-in's message boxes and forms are printed and answered here (also
    // those a library shows while it registers).
    std::unique_ptr<ScriptedDialogs> dialogs;
    if (!gui) dialogs = std::make_unique<ScriptedDialogs>(out);
    for (const std::string& answer : answers) {
        if (dialogs) dialogs->AddAnswer(answer);
    }
    if (registering) {
        return olk::SUCCEEDED(RegisterLibrary(command->argument, command->verb == "unregister", out, error)) ? 0 : 1;
    }
    MailHost host(options, out, error);
    host.Start();
    for (const Command& c : commands) program.Run(host, dialogs.get(), c);
    if (gui) {
        HostWindow hostWindow(host);
        window = &hostWindow;
        hostWindow.show();
        application.exec();
        window = nullptr;
    }
    host.Shutdown();
    return program.errors ? 1 : 0;
}
