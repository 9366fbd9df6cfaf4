/*
 * Ties the visible flag to the lifetime of one window thread: showing creates the thread object,
 * hiding destroys it, and pictures and texts are passed on only while it exists.
 */
#include "Components/ThreadedSplash/ThreadedSplashscreen.h"

#include "Components/ThreadedSplash/SplashThread.h"

namespace kelvara {

TRVThreadedSplashscreen::TRVThreadedSplashscreen() = default;

TRVThreadedSplashscreen::~TRVThreadedSplashscreen()
{
    Hide();
}

void TRVThreadedSplashscreen::SetImage(const TSplashBitmap& image)
{
    FImage = image;
    if (FShowThread) {
        FShowThread->UpdateContent(FImage);
    }
}

void TRVThreadedSplashscreen::Show()
{
    if (FVisible) {
        return;
    }
    FVisible = true;
    try {
        FShowThread = std::make_unique<TRVSplashThread>(*this);
    } catch (...) {
        // Undone so that Show can be tried again; otherwise its early return would treat the
        // window as shown.
        FVisible = false;
        throw;
    }
}

void TRVThreadedSplashscreen::Hide()
{
    if (!FVisible) {
        return;
    }
    FShowThread.reset();
    FVisible = false;
}

void TRVThreadedSplashscreen::ShowStatusMessage(const std::string& msg)
{
    if (FUseStatusbar && FVisible && FShowThread) {
        FShowThread->ShowStatusMessage(msg);
    }
}

}  // namespace kelvara
