// A short notice in a splash window while the main thread works on something slow. The window
// itself lives above this folder (the threaded splash); it reaches this code through a factory
// hook that the program installs at start. Without one, notices are not shown.
#pragma once

#include <memory>
#include <string>

namespace kelvara {

class TSplashNotice {
public:
    virtual ~TSplashNotice() = default;  // closes the window
};

using TSplashNoticeFactory = std::unique_ptr<TSplashNotice> (*)(const std::string& text);
// Installs the factory (nullptr removes it); answers the previous one.
TSplashNoticeFactory SetSplashNoticeFactory(TSplashNoticeFactory factory);

// Shows text in a centred, topmost splash window. Raises EProgrammingError when a notice is shown
// already; a failure to create the window is passed on.
void ShowSplashMessage(const std::string& text);
// Closes the notice, if any.
void CloseSplashMessage();

}  // namespace kelvara
