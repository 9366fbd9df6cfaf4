// The clipboard fallback as another program sees it on a real X display: after a failed open,
// xclip reads exactly the address from the clipboard.
#include "shell/ShellExc.h"

#include <QGuiApplication>
#include <QProcess>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "support/QtApplication.h"
#include "support/ScreenTest.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

using ShellExcOnScreen = test::ScreenTest<QGuiApplication>;

TEST_F(ShellExcOnScreen, XclipReadsExactlyTheAddressAfterAFailedOpen)
{
    // An opener that finds no program for anything.
    root().writeFile("bin/xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
    env().set("PATH", (root() / "bin").string() + ":/usr/bin:/bin");
    const std::string address = "https://example.com/whats new?name=O'Brien&x=$(id);y";
    EXPECT_THROW(ShellExecOrClipboard(address), Exception);

    // This process owns the clipboard, so it must keep serving its events while xclip asks.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    test::WaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
    ASSERT_EQ(xclip.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xclip.readAllStandardOutput().toStdString(), address);
}

}  // namespace
}  // namespace kelvara
