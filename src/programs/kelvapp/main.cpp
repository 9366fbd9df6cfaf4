// The chart program's entry point: the Windows-named folders from XDG, the units in order, then
// the chart window until the application ends.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "chart/ChartCommandLine.h"
#include "chart/gui/ChartWindow.h"
#include "Common/Logging.h"
#include "CommonUtils/gui/QtMessageDialogs.h"
#include "Components/ThreadedSplash/gui/SplashNotice.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FileSizeLimit.h"
#include "platform/KnownFolders.h"
#include "platform/Synchronize.h"
#include "platform/UnitInit.h"
#include "programs/kelvapp/KelvappUnits.h"
#include "shell/gui/Application.h"
#include "shell/gui/BaseForm.h"
#include "shell/gui/MainWindowServices.h"
#include "shell/gui/SessionEnd.h"

namespace {

// Qt ends the process when it cannot reach a display; say what is missing before that.
bool HasDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The start-up benchmark's comparison (KELVARA_NO_HELP_PANEL set): the window without its help
// panel, which no setting of the user's leaves out.
class NoHelpPanel final : public kelvara::THelpPanelFactory {
public:
    QWidget* CreateHelpPanel(QWidget*, const kelvara::TOnlineLinkHandler&) override { return nullptr; }
};

// A failed start on standard error and in the log; and, since a person who started the program
// from the desktop sees no standard error, in a box where there is a screen and somebody to close
// it (not offscreen, not a "/CLIP" run for another program).
void ReportStartFailure(std::exception_ptr failure, bool clipRun)
{
    using namespace kelvara;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        std::cerr << "kelvapp: " << ExceptionClassName(e) << ": " << e.what() << std::endl;
        LogError(lvError, "the chart program could not start", e);
        const QString platform = QGuiApplication::platformName();
        if (clipRun || platform == "offscreen" || platform == "minimal")
            return;
        TQtMessageDialogs dialogs;
        TMessageDialogs::setCurrent(&dialogs);
        ShowExceptionMessage(e);
        TMessageDialogs::setCurrent(nullptr);
    } catch (...) {
        std::cerr << "kelvapp: the chart program could not start" << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kelvara;
    // A write past the file-size limit fails like one to a full disk, and is told as such.
    platform::IgnoreFileSizeLimitSignal();
    if (!HasDisplay()) {
        std::cerr << "kelvapp: the chart window needs a display; none is set (DISPLAY). Run it on a desktop, "
                     "or under a virtual one (xvfb-run)."
                  << std::endl;
        return 1;
    }
    TGuardedApplication app(argc, argv);
    // Logout, shutdown (SIGTERM), SIGHUP and SIGINT end the program as closing does, and the
    // session manager's request to save is answered: nothing of the user's is lost with the session.
    TSessionEnd sessionEnd;
    // The program's parameters are what Qt left of them: its own options ("-platform xcb",
    // "-display :1") are no document names.
    platform::SetParamList(std::vector<std::string>(argv + 1, argv + argc));
    // Worker threads' synchronised calls run on the event loop.
    platform::SetWakeMainThread(platform::ApplicationWakeMainThread);
    // Numbers are never read or written through the locale (Qt set it from the environment).
    std::setlocale(LC_NUMERIC, "C");
    // The notices of slow work ("Detecting language charset ...") in the threaded splash window.
    InstallThreadedSplashNotices();
    const bool clipRun = HasClipParam(platform::ParamList());
    Application().SetTitle("Kelvara");  // the captions of boxes, from the first
    platform::UnitInitList units;
    bool reported = false;
    try {
        platform::FillWindowsFoldersFromXdg();
        AddKelvappUnits(units);
        // A unit that fails is reported while the log still runs.
        units.initialize([clipRun, &reported](std::exception_ptr failure) {
            ReportStartFailure(failure, clipRun);
            reported = true;
        });
        GetAppDisplayNameProc = [] { return std::string("Kelvara"); };
        NoHelpPanel noHelpPanel;
        if (std::getenv("KELVARA_NO_HELP_PANEL"))
            THelpPanelFactory::setCurrent(&noHelpPanel);
        // A "/CLIP" run has nobody to answer a question: messages go to the log, dialogs are
        // cancelled at once.
        TQtMessageDialogs dialogs;
        if (clipRun)
            SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        else
            TMessageDialogs::setCurrent(&dialogs);
        const int result = RunMainWindow<TForm1>();
        TMessageDialogs::setCurrent(nullptr);
        THelpPanelFactory::setCurrent(nullptr);
        SetModalRunner(nullptr);
        units.finalize();
        return result;
    } catch (...) {
        TMessageDialogs::setCurrent(nullptr);
        if (!reported)
            ReportStartFailure(std::current_exception(), clipRun);
        try {
            units.finalize();
        } catch (const std::exception& later) {
            std::cerr << "kelvapp: " << ExceptionClassName(later) << ": " << later.what() << std::endl;
        }
        return 1;
    }
}
