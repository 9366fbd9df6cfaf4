/*
 * Keeps the process-wide application state and gives exceptions in GUI code one place to end.
 * RunGuarded and TGuardedApplication::notify catch whatever is thrown and pass it to
 * HandleException, which drops EAbort and has LogAndShow log and show the rest. Terminate sets a
 * flag and leaves the event loop, while a quit event from the desktop goes to EndWithoutQuestions
 * instead.
 */
#include "shell/gui/Application.h"

#include <QCoreApplication>

#include "Common/Logging.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Exception.h"
#include "shell/gui/SessionEnd.h"

namespace kelvara {

TApplication& TApplication::instance()
{
    static TApplication application;
    return application;
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::exit(0);
}

std::string TApplication::Title() const
{
    return ApplicationTitle();
}

void TApplication::SetTitle(std::string title)
{
    SetApplicationTitle(std::move(title));
}

void TApplication::SetHint(std::string hint)
{
    // Stored before OnHint runs, because the handler gets no argument and reads the text back
    // through Hint().
    hint_ = std::move(hint);
    if (OnHint)
        OnHint();
}

void TApplication::Reset()
{
    *this = TApplication();
    // The title is kept outside this object, so the assignment above does not clear it.
    SetTitle({});
}

namespace {

void LogAndShow(const std::exception& e) noexcept
{
    LogError(lvError, "", e);
    try {
        // A box that fails is logged at most: an exception leaving this noexcept function would
        // end the process.
        ShowExceptionMessage(e);
    } catch (const std::exception& boxFailure) {
        LogError(lvError, "showing an error", boxFailure);
    } catch (...) {
    }
}

}  // namespace

void HandleException(std::exception_ptr failure) noexcept
{
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        // The silent abort: reported, if at all, where it was raised.
    } catch (const std::exception& e) {
        LogAndShow(e);
    } catch (...) {
        // Nothing of ours raises anything but std::exception; a foreign object is still no reason to end.
        LogAndShow(Exception("An unknown error occurred"));
    }
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        // The receiver did not finish, so the event counts as not handled.
        return false;
    }
}

bool TGuardedApplication::event(QEvent* event)
{
    if (event->type() == QEvent::Quit && event->spontaneous()) {
        RunGuarded([] { EndWithoutQuestions("the desktop session ends"); });
        return true;
    }
    return QApplication::event(event);
}

}  // namespace kelvara
