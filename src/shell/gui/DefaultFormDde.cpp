// The main window's DDE macros and files dropped on it.
#include "shell/gui/DefaultForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <filesystem>

#include "Common/Logging.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/CommandLineParams.h"
#include "shell/DdeServer.h"

namespace kelvara {

// ---- DDE and dropped files

void TdefaultForm::AppDDEExecuteMacro(const QString& macro)
{
    // A conversation begun before the window withdrew: its document is the user's copy's to open.
    if (withdrawn_) {
        LogFmt("DDE: not run, the window has withdrawn: %s", {macro.toStdString()}, lvWarning);
        return;
    }
    // A relative name is taken as on the command line: the sender's folder is not known here.
    RunGuarded([&] {
        ExecuteDdeMacro(macro.toStdString(),
                        [this](const std::string& name) { openFile(ResolveAgainst(startFolder_, name)); });
    });
}

void TdefaultForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TdefaultForm::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    // The name's bytes from the URI's escapes: a name that is not UTF-8 has no QString of its own.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    event->acceptProposedAction();
    RunGuarded([&] { handleDroppedFiles(files); });
    if (isMinimized())
        showNormal();
    else
        activateWindow();
}

void TdefaultForm::handleDroppedFiles(const std::vector<std::string>& files)
{
    const std::string ext = defaultExt();
    for (const std::string& name : files) {
        const std::string path = std::filesystem::absolute(name).lexically_normal().string();
        if (AnsiUpperCase(ExtractFileExt(path)) == ext)
            openFile(path);
    }
}

}  // namespace kelvara
