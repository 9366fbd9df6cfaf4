#include "chart/gui/ShellOpen.h"

#include "Common/Logging.h"

#include <QDesktopServices>
#include <QUrl>

namespace kelvara {

void TDesktopShellOpen::ShellOpen(const std::string& url)
{
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
        LogFmt("Cannot open \"%s\"", {url}, lvWarning);
    }
}

}  // namespace kelvara
