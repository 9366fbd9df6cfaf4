// Form placement of real windows under a window manager: a private Xvfb display with openbox, so
// that frames, maximising and the manager's own placement are real (and no other test's windows
// share the screen). Set KELVARA_SCREENSHOT_DIR to keep a picture of the restored window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "CommonUtils/persistence/SerializableObject.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/gui/QtPlacedForm.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

// The X and D-Bus client libraries keep allocations until exit, as tools/lsan.supp says for the
// whole suite; repeated here so the test passes the same when run on its own.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libfontconfig\nleak:libX11\nleak:libxcb\n";
}

namespace kelvara::test {
namespace {

pid_t xvfb = 0;
pid_t windowManager = 0;

void StopDisplay()
{
    for (pid_t* pid : {&windowManager, &xvfb}) {
        if (*pid > 0) {
            ::kill(*pid, SIGTERM);
            ::waitpid(*pid, nullptr, 0);
            *pid = 0;
        }
    }
}

pid_t Spawn(const std::vector<std::string>& argv, int displayFd = -1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (displayFd >= 0) ::dup2(displayFd, 3);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// A display of our own with openbox on it; false when either cannot be started.
bool StartDisplay()
{
    int fds[2];
    if (::pipe(fds) != 0) return false;
    // -noreset: a client connecting while the server resets after its last client left is refused.
    xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    windowManager = Spawn({"openbox", "--sm-disable"});
    // Windows are shown only once the manager has announced itself on the root window.
    for (int i = 0; i < 200; ++i) {
        std::string out;
        if (FILE* p = ::popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            ::pclose(p);
        }
        if (out.find("window id") != std::string::npos) break;
        ::usleep(50000);
    }
    // Stopped after the application object is gone (atexit runs in reverse order of registration).
    std::atexit(StopDisplay);
    return true;
}

bool Eventually(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition()) return true;
        QThread::msleep(10);
    }
    return condition();
}

// Lets the window manager finish what it does with a window.
void Settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class QtFormPlacementTest : public TempEnvironmentTest {
protected:
    static void SetUpTestSuite()
    {
        if (!StartDisplay()) return;
        EnsureQtApplication<QApplication>();
        InitializeSerializableUnit();
        InitializeFormInfoUnit();
    }

    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        if (xvfb <= 0 || !QGuiApplication::primaryScreen()) GTEST_SKIP() << "no X display of our own";
        // The manager is there once it frames a window.
        QWidget probe;
        probe.show();
        if (!Eventually([&] { return probe.frameGeometry() != probe.geometry(); }, 20000))
            GTEST_SKIP() << "openbox did not manage the window";
    }

    // A window with its placement component, as the main window carries it.
    struct Window {
        QWidget widget;
        TQtPlacedForm placed{widget};
        TFormInfo info{placed};
        Window()
        {
            widget.setObjectName("Form1");
            widget.resize(400, 300);  // as designed
            info.AppName = "Kelvapp";
        }
        void open()
        {
            info.Load();
            widget.show();
            ASSERT_TRUE(Eventually([&] { return widget.isVisible() && widget.windowHandle()->isExposed(); }));
            Settle();
        }
    };
};

TEST_F(QtFormPlacementTest, TwoCyclesKeepFramePositionAndClientSize)
{
    {
        Window w;
        w.open();
        w.widget.move(200, 150);
        w.widget.resize(500, 320);
        ASSERT_TRUE(Eventually([&] { return w.widget.pos() == QPoint(200, 150) && w.widget.size() == QSize(500, 320); }));
        w.info.Save();
    }
    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Window w;
        w.open();
        EXPECT_TRUE(Eventually([&] { return w.widget.pos() == QPoint(200, 150); })) << w.widget.pos().x() << "," << w.widget.pos().y();
        EXPECT_EQ(w.widget.size(), QSize(500, 320));
        EXPECT_FALSE(w.widget.isMaximized());
        if (const char* dir = std::getenv("KELVARA_SCREENSHOT_DIR"); dir && cycle == 2)
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString(dir) + "/form-placement-normal.png");
        w.info.Save();
    }
}

TEST_F(QtFormPlacementTest, MaximisedStaysMaximised)
{
    {
        Window w;
        w.open();
        w.widget.showMaximized();
        ASSERT_TRUE(Eventually([&] { return w.widget.isMaximized(); }));
        Settle();
        w.info.Save();
    }
    Window w;
    w.open();
    EXPECT_TRUE(Eventually([&] { return w.widget.isMaximized(); }));
    if (const char* dir = std::getenv("KELVARA_SCREENSHOT_DIR"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString(dir) + "/form-placement-maximised.png");
    // Saved again while maximised, it stays maximised.
    w.info.Save();
    Window again;
    again.open();
    EXPECT_TRUE(Eventually([&] { return again.widget.isMaximized(); }));
}

}  // namespace
}  // namespace kelvara::test
