/*
 * Opens the manual and turns a failure to do so into a message. ShowHelp and ShowHelpContext go
 * through ShowingErrors, which gives them the viewer in force and the application's help file. The
 * desktop viewer then has a file URL built from that name and hands it to the shell opener.
 * Building a URL touches neither the disk nor the viewer. The installed viewer and the help file
 * name are process-wide and unlocked, and the name is empty until SetApplicationHelpFile has run.
 */
#include "Common/HelpViewer.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <utility>

#include "CommonUtils/MessageDialogs.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ShellExecute.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// Answers a reference to the pointer itself, so that setCurrent can assign through it. The viewer
// is not owned: whoever installs one keeps it alive until another, or nullptr, is set.
THelpViewer*& Installed()
{
    static THelpViewer* viewer = nullptr;
    return viewer;
}

std::string& HelpFileSetting()
{
    static std::string fileName;
    return fileName;
}

struct TContextTopic {
    int context;
    const char* page;
};

// The topic page of each help context; the page has the anchor "context-" and the number.
constexpr TContextTopic ContextTopics[] = {
    {hcActionsPage, "overview.html"},   {hcFileMenu, "documents.html"},  {hcHelpMenu, "help-menu.html"},
    {hcLanguageText, "languages.html"}, {hcUserInformation, "dialogs.html"},
};

// Letter case is ignored, so "KELVAPP.CHM" stands for the manual too.
bool IsHtmlHelpFile(const std::string& helpFile)
{
    return AnsiSameText(ExtractFileExt(helpFile), ".chm");
}

std::string FileUrl(const std::string& path, const std::string& fragment = {})
{
    // The path is taken as a file name, so a '#' or '%' in a folder's name is escaped rather than
    // read as URL syntax. The fragment has to be set apart from it for the same reason.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// A failure names the manual's page it tried (the help file's name stands for the manual only).
std::intptr_t OpenHelpUrl(const std::string& url)
{
    const int result = platform::ShellOpen(url);
    // By the shell's convention results up to 32 are error codes: 32 raises, 33 is answered as a
    // success.
    if (result <= 32) {
        const QUrl page(QString::fromStdString(url));
        const std::string shown = page.isLocalFile() ? page.toLocalFile().toStdString() : url;
        throw Exception(Format("Cannot open the help page %s: %s", {shown, platform::ShellResultReason(result)}));
    }
    return result;
}

template <typename Show>
std::intptr_t ShowingErrors(Show show)
{
    // Choosing the viewer is inside the try as well. Only exceptions derived from std::exception
    // become a message; others reach the caller.
    try {
        return show(THelpViewer::current(), ApplicationHelpFile());
    } catch (const std::exception& e) {
        ShowInfoMessage(std::string("Error displaying HTML Help:") + e.what());
        return 0;
    }
}

}  // namespace

THelpViewer& THelpViewer::current()
{
    static TXdgHelpViewer desktop;
    return Installed() ? *Installed() : desktop;
}

void THelpViewer::setCurrent(THelpViewer* viewer)
{
    Installed() = viewer;
}

std::string HelpManualFolder(const std::string& helpFile)
{
    return ChangeFileExt(helpFile, "") + "-help/";
}

std::string HelpPageUrl(const std::string& helpFile, THelpCommand command)
{
    // Such a file has no separate index page, so the command makes no difference here.
    if (!IsHtmlHelpFile(helpFile)) return FileUrl(helpFile);
    return FileUrl(HelpManualFolder(helpFile) + (command == HH_DISPLAY_INDEX ? "keywords.html" : "contents.html"));
}

std::string HelpContextUrl(const std::string& helpFile, int context)
{
    // With "/p/kelvapp.chm", context 220 gives documents.html in "/p/kelvapp-help/" with the
    // anchor "context-220". A context without a row, or a help file of another type, falls through
    // to the contents URL below.
    if (IsHtmlHelpFile(helpFile))
        for (const TContextTopic& topic : ContextTopics)
            if (topic.context == context)
                return FileUrl(HelpManualFolder(helpFile) + topic.page, "context-" + std::to_string(context));
    return HelpPageUrl(helpFile, HH_DISPLAY_TOC);
}

std::vector<int> KnownHelpContexts()
{
    std::vector<int> contexts;
    for (const TContextTopic& topic : ContextTopics) contexts.push_back(topic.context);
    return contexts;
}

std::intptr_t TXdgHelpViewer::Display(const std::string& helpFile, THelpCommand command)
{
    return OpenHelpUrl(HelpPageUrl(helpFile, command));
}

std::intptr_t TXdgHelpViewer::DisplayContext(const std::string& helpFile, int context)
{
    return OpenHelpUrl(HelpContextUrl(helpFile, context));
}

const std::string& ApplicationHelpFile()
{
    return HelpFileSetting();
}

void SetApplicationHelpFile(std::string fileName)
{
    HelpFileSetting() = std::move(fileName);
}

std::intptr_t ShowHelp(THelpCommand command)
{
    return ShowingErrors([command](THelpViewer& viewer, const std::string& file) { return viewer.Display(file, command); });
}

std::intptr_t ShowHelpContext(int context)
{
    return ShowingErrors(
        [context](THelpViewer& viewer, const std::string& file) { return viewer.DisplayContext(file, context); });
}

}  // namespace kelvara
