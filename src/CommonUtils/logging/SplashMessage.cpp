#include "CommonUtils/logging/SplashMessage.h"

#include <atomic>

#include "platform/Exception.h"

namespace kelvara {

namespace {

std::atomic<TSplashNoticeFactory> factoryHook{nullptr};

// The notice on screen. Notices are shown and closed by the main thread only.
std::unique_ptr<TSplashNotice>& CurrentNotice()
{
    static std::unique_ptr<TSplashNotice> notice;
    return notice;
}

bool noticeShown = false;

}  // namespace

TSplashNoticeFactory SetSplashNoticeFactory(TSplashNoticeFactory factory)
{
    return factoryHook.exchange(factory);
}

void ShowSplashMessage(const std::string& text)
{
    if (noticeShown)
        RaiseProgrammingError("ShowSplashMessage: a splash notice is shown already");
    TSplashNoticeFactory factory = factoryHook.load();
    CurrentNotice() = factory ? factory(text) : nullptr;
    noticeShown = true;
}

void CloseSplashMessage()
{
    CurrentNotice().reset();
    noticeShown = false;
}

}  // namespace kelvara
