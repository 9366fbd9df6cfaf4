// The main window on a real X display: the window manager is told the minimum size, and a resize
// after start-up shows the size in the status bar. The grabs are kept as PNG files in the build
// folder.
#include "shell/gui/DefaultForm.h"

#include <QDialog>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DefaultFormFixture.h"

namespace kelvara::test {
namespace {

using ::testing::HasSubstr;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class DefaultFormOnScreen : public DefaultFormTestBase {
protected:
    static void SetUpTestSuite()
    {
        if (HasDisplay())
            DefaultFormTestBase::SetUpTestSuite();
    }
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        DefaultFormTestBase::SetUp();
        configureLanguage("English");
    }
    void TearDown() override
    {
        if (HasDisplay())
            DefaultFormTestBase::TearDown();
    }
};

TEST_F(DefaultFormOnScreen, MinimumSizeAndLook)
{
    TTestMain& main = start();
    main.noteEdit->setText("Team in three zones");
    main.show();
    main.resize(900, 640);
    ASSERT_TRUE(WaitFor([&] { return main.isVisible() && main.StatusBar->currentMessage().startsWith("Width"); }, 3000));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(main.StatusBar->currentMessage().toStdString(),
              "Width: " + std::to_string(main.width()) + "  Height: " + std::to_string(main.height()));

    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(main.winId()), "WM_NORMAL_HINTS"});
    ASSERT_TRUE(xprop.waitForFinished(5000));
    EXPECT_THAT(xprop.readAllStandardOutput().toStdString(), HasSubstr("minimum size: 750 by 500"));

    const QImage image = main.screen()->grabWindow(main.winId()).toImage();
    ASSERT_FALSE(image.isNull());
    image.save("main-window.png");
}

// The language dialog as the Options menu opens it; kept as language-dialog.png.
TEST_F(DefaultFormOnScreen, LanguageDialogLook)
{
    TTestMain& main = start();
    main.show();
    ASSERT_TRUE(WaitFor([&] { return main.isVisible(); }, 3000));
    QImage image;
    SetModalRunner([&](QDialog& dialog) {
        dialog.show();
        WaitFor([&] { return dialog.isVisible(); }, 3000);
        WaitFor([] { return false; }, 300);
        image = dialog.screen()->grabWindow(dialog.winId()).toImage();
        return int(QDialog::Rejected);
    });
    main.Changelanguage1->trigger();
    ASSERT_FALSE(image.isNull());
    image.save("language-dialog.png");
}

}  // namespace
}  // namespace kelvara::test
