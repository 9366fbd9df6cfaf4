/*
 * Tests the small notice picture and the hook that shows it. The first test renders a text and
 * scans the pixels for its size and margins; the second swaps the notice factory, shows and closes
 * notices, and finally puts the old factory back.
 */
#include "Components/ThreadedSplash/gui/SplashNotice.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

TEST(SplashNotice, PictureFitsTheTextWithItsMargins)
{
    test::EnsureQtApplication<QApplication>();
    const std::string text = "Detecting language charset for \"de.ini\".";
    TSplashBitmap bitmap = SplashNoticeBitmap(text);
    // The 10 extra pixels are the margin of 5 on each side of the text.
    EXPECT_EQ(bitmap.Width, QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(text)) + 10);
    EXPECT_EQ(bitmap.Height, 35);
    bool ink = false;
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x) {
            // Anything but the white background counts as ink.
            if (bitmap.at(x, y) != 0xFFFFFF) {
                ink = true;
                EXPECT_GE(x, 4) << "text starts at x = 5";
                EXPECT_GE(y, 4) << "text starts at y = 5";
            }
        }
    EXPECT_TRUE(ink);
}

TEST(SplashNotice, ShownThroughTheSplashMessageHook)
{
    test::EnsureQtApplication<QApplication>();
    TSplashNoticeFactory previous = SetSplashNoticeFactory(nullptr);
    InstallThreadedSplashNotices();
    // Installed where the program's windows are on an X display, not in an offscreen run.
    const TSplashNoticeFactory installed = SetSplashNoticeFactory(CreateThreadedSplashNotice);
    EXPECT_EQ(installed != nullptr, QApplication::platformName() == "xcb");
    ShowSplashMessage("a notice");
    // One notice at a time: a second needs CloseSplashMessage first.
    EXPECT_THROW(ShowSplashMessage("a second notice"), EProgrammingError);
    CloseSplashMessage();
    ShowSplashMessage("again after closing");
    CloseSplashMessage();
    SetSplashNoticeFactory(previous);
}

}  // namespace
}  // namespace kelvara
