// Splash notices (CommonUtils/logging/SplashMessage.h) shown in the threaded splash window: the text drawn
// at (5, 5) in the default font on a white picture as wide as the text + 10 pixels and 35 high,
// centred and topmost. Needs the Qt application object for the font.
#pragma once

#include <memory>
#include <string>

#include "Components/ThreadedSplash/ThreadedSplashscreen.h"
#include "CommonUtils/logging/SplashMessage.h"

namespace kelvara {

// The picture of a notice.
TSplashBitmap SplashNoticeBitmap(const std::string& text);
// The factory for SetSplashNoticeFactory; a window that cannot be shown raises.
std::unique_ptr<TSplashNotice> CreateThreadedSplashNotice(const std::string& text);
// For a program's start, once its Qt application exists: installs the factory when the program's
// windows are on an X display.
void InstallThreadedSplashNotices();

}  // namespace kelvara
