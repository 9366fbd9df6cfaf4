// The floor of the start-up benchmark: a bare Qt program that shows a chart page (the file named
// by its argument) in a QTextBrowser, as the chart window's view does, and nothing else.
#include <QApplication>
#include <QFile>
#include <QTextBrowser>

#include "chart/gui/FirstPaintProbe.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFile file(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QTextBrowser view;
    view.resize(992, 644);
    view.setHtml(QString::fromUtf8(file.readAll()));
    kelvara::TFirstPaintProbe::watch(view.viewport());
    view.show();
    return app.exec();
}
