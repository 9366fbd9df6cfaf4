#include "Common/HelpViewer.h"

#include <QString>
#include <QUrl>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ShellExecute.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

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

std::string HelpPageUrl(const std::string& helpFile, THelpCommand command)
{
    std::string page = helpFile;
    if (AnsiSameText(ExtractFileExt(page), ".chm")) page = ChangeFileExt(page, ".html");
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
    if (command == HH_DISPLAY_INDEX) url.setFragment(QStringLiteral("index"));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::intptr_t TXdgHelpViewer::Display(const std::string& helpFile, THelpCommand command)
{
    const int result = platform::ShellOpen(HelpPageUrl(helpFile, command));
    if (result <= 32) throw Exception(Format("Cannot open the help file %s (shell result %d)", {helpFile, result}));
    return result;
}

const std::string& ApplicationHelpFile()
{
    return HelpFileSetting();
}

void SetApplicationHelpFile(std::string fileName)
{
    HelpFileSetting() = std::move(fileName);
}

}  // namespace kelvara
