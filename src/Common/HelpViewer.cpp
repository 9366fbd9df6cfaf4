#include "Common/HelpViewer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Exception.h"
#include "platform/Paths.h"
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
    qint64 pid = 0;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(HelpPageUrl(helpFile, command))},
                                 QString(), &pid))
        throw Exception("Cannot start xdg-open for " + helpFile);
    return static_cast<std::intptr_t>(pid);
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
