// The Qt application object a test suite needs (QCoreApplication, QGuiApplication or QApplication),
// created once per test program and kept until it ends.
#pragma once

#include <QCoreApplication>

namespace kelvara::test {

template <typename Application>
void EnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kelvara-test";
    static char* argv[] = {name, nullptr};
    static Application app(argc, argv);
}

}  // namespace kelvara::test
