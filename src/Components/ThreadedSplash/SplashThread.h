// The thread that owns a splash window: its own display connection, window and event loop. The
// creating thread reaches it only through the guarded surface and status text and through posted
// client messages.
#pragma once

#include <memory>
#include <string>

#include "Components/ThreadedSplash/ThreadedSplashscreen.h"

namespace kelvara {

class TRVSplashThread {
public:
    // Copies the component's settings and picture and starts the thread, which opens the window.
    explicit TRVSplashThread(const TRVThreadedSplashscreen& aSplashScreen);
    TRVSplashThread(const TRVSplashThread&) = delete;
    TRVSplashThread& operator=(const TRVSplashThread&) = delete;
    // Closes the window and waits for the thread to end.
    ~TRVSplashThread();

    // Sets the status bar's text and waits until the window has taken it; before the bar exists the
    // text waits for it.
    void ShowStatusMessage(const std::string& msg);
    // Takes a copy of the picture and repaints the window.
    void UpdateContent(const TSplashBitmap& image);

    // "TRVSplashThread_wnd_" + the creating thread's number in hexadecimal: the window's class.
    const std::string& WindowClassName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvara
