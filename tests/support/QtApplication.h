// The Qt application object a test suite needs (QCoreApplication, QGuiApplication or QApplication),
// created once per test program and kept until its last test has run.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kelvara::test {

template <typename Application>
void EnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kelvara-test";
    static char* argv[] = {name, nullptr};
    // Freed by the test main after the last test: Qt's own globals made after it (the font cache's
    // thread storage) are gone by the time a static application object would be destroyed.
    new Application(argc, argv);
}

// Runs the event loop until done() holds or the time is up; answers done().
template <typename Done>
bool WaitFor(Done done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace kelvara::test
