/*
 * Routes message boxes and file dialogs to the installed TMessageDialogs object, or to a fallback
 * that logs them. The warning, information and error helpers meet in ShowDialog, which picks
 * between log and box and then raises the abort if asked. The installed object and the application
 * title are shared by all threads: the first is an atomic pointer, the second is guarded by a
 * mutex.
 */
#include "CommonUtils/MessageDialogs.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Exception.h"

namespace kelvara {

namespace {

// Without a window system: the message goes to the log and counts as acknowledged.
class LoggingMessageDialogs final : public TMessageDialogs {
public:
    int Show(const std::string& caption, const std::string& text, TMsgDlgType, unsigned, int) override
    {
        TLogger::GetLogger()->log(Format("Message box \"%s\": %s", {caption, text}), llInfo);
        return mrOk;
    }
};

std::atomic<TMessageDialogs*> installed{nullptr};

std::string Caption()
{
    return ApplicationTitle() + " " + GetAppTitleVersion();
}

// In service mode the result stays 0 (mrNone), as no button was pressed. The text is logged or
// shown before the abort is raised, so the user learns of it even when a caller swallows the
// exception; with abort set, no result is returned.
int ShowDialog(const std::string& text, TMsgDlgType type, TLogLevel level, bool abort, int helpContext = 0)
{
    int result = 0;
    if (IsServiceMode())
        TLogger::GetLogger()->log(text, level);
    else
        result = TMessageDialogs::current().Show(Caption(), text, type, mbOK, helpContext);
    if (abort)
        RaiseAbortWithMessage(text);
    return result;
}

}  // namespace

TMessageDialogs& TMessageDialogs::current()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static LoggingMessageDialogs fallback;
    TMessageDialogs* dialogs = installed.load();
    return dialogs ? *dialogs : fallback;
}

// Stores the pointer without taking ownership: the object must outlive its time as the installed
// one, and any call still using it.
void TMessageDialogs::setCurrent(TMessageDialogs* dialogs)
{
    installed.store(dialogs);
}

namespace {

std::mutex titleLock;

std::string& Title()
{
    static std::string title;
    return title;
}

}  // namespace

std::string ApplicationTitle()
{
    std::lock_guard guard(titleLock);
    // An empty title counts as not set, so SetApplicationTitle("") brings the program's name back.
    // The text is copied while the lock is held.
    return Title().empty() ? QCoreApplication::applicationName().toStdString() : Title();
}

void SetApplicationTitle(std::string title)
{
    std::lock_guard guard(titleLock);
    Title() = std::move(title);
}

std::optional<std::string> TMessageDialogs::FileDialog(const TFileDialogRequest& request)
{
    TLogger::GetLogger()->log(Format("File dialog \"%s\" cancelled: no window system", {request.title}), llInfo);
    return std::nullopt;
}

std::optional<std::string> TMessageDialogs::BrowseForFolder(const std::string& caption, const std::string&)
{
    TLogger::GetLogger()->log(Format("Folder browser \"%s\" cancelled: no window system", {caption}), llInfo);
    return std::nullopt;
}

int ShowConfirmation(const std::string& text, unsigned buttons)
{
    return TMessageDialogs::current().Show(Caption(), text, mtConfirmation, buttons);
}

void ShowInfoMessage(const std::string& text)
{
    if (IsServiceMode())
        TLogger::GetLogger()->log(text, llInfo);
    else
        TMessageDialogs::current().Show(Caption(), text, mtCustom, mbOK);  // a plain box, no icon
}

int ShowWarningMessage(const std::string& text, bool abort)
{
    return ShowDialog(text, mtWarning, llWarn, abort);
}

int ShowWarningMessage(std::string_view format, std::initializer_list<FormatArg> args, bool abort)
{
    return ShowWarningMessage(Format(format, args), abort);
}

int ShowInformationMessage(const std::string& text, bool abort)
{
    return ShowDialog(text, mtInformation, llInfo, abort);
}

int ShowErrorMessage(const std::string& text, bool abort)
{
    return ShowDialog(text, mtError, llError, abort);
}

int ShowFmt(std::string_view format, std::initializer_list<FormatArg> args, bool abort)
{
    return ShowErrorMessage(Format(format, args), abort);
}

void ShowExceptionMessage(const std::exception& e)
{
    // Only the framework's own Exception carries a help context; for other exceptions 0 is passed,
    // which means no topic.
    const auto* ours = dynamic_cast<const Exception*>(&e);
    ShowDialog(e.what(), mtError, llError, false, ours ? ours->HelpContext() : 0);
}

}  // namespace kelvara
