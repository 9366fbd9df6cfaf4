// F1 opens the manual at the help context of what has the keyboard: the nearest of the widget and
// its parents, up to its window, that carries one (the "HelpContext" property); an open menu
// counts with the menus it opened from. Where nothing carries a context the key goes on as usual,
// so that in the main window F1 stays the Contents command's shortcut.
#pragma once

#include <QObject>

namespace kelvara {

class THelpKey final : public QObject {
public:
    // Watches the application's keys, once for the process.
    static void install();
    // The help context that F1 on object opens; 0 for none.
    static int contextOf(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelvara
