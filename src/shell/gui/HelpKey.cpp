#include "shell/gui/HelpKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include "Common/HelpViewer.h"

namespace kelvara {

void THelpKey::install()
{
    static THelpKey* filter = nullptr;
    if (filter) return;
    filter = new THelpKey;
    filter->setParent(qApp);  // ends with the application
    qApp->installEventFilter(filter);
}

int THelpKey::contextOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        const int context = o->property("HelpContext").toInt();
        if (context > 0) return context;
        const auto* widget = qobject_cast<const QWidget*>(o);
        if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget)) break;
    }
    return 0;
}

bool THelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType()) return false;
    // An open menu has the keyboard, wherever the window system delivers the key.
    QWidget* popup = QApplication::activePopupWidget();
    const int context = contextOf(popup ? popup : watched);
    if (context == 0) return false;
    // Claimed before the window's shortcuts are tried (the open menu's context, not Contents).
    event->accept();
    if (event->type() == QEvent::KeyPress) ShowHelpContext(context);
    return true;
}

}  // namespace kelvara
