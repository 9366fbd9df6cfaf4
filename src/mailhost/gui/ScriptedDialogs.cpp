#include "mailhost/gui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

namespace kelvara::mailhost {

namespace {

// A caption as it shows: "&" marks a shortcut, "&&" stands for "&".
std::string ShownText(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.toStdString();
}

std::string ButtonText(const QAbstractButton* button)
{
    return ShownText(button->text());
}

bool Shown(const QWidget* widget)
{
    return !widget->isHidden();
}

// As the close box does, but a message box without an escape button is closed too.
void Close(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else if (!window->close()) {
        window->hide();
    }
}

}  // namespace

ScriptedDialogs::ScriptedDialogs(std::function<void(const std::string&)> out) : out_(std::move(out))
{
    qApp->installEventFilter(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    qApp->removeEventFilter(this);
}

bool ScriptedDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && (window->isModal() || qobject_cast<QDialog*>(window))) {
            QPointer<QWidget> guard(window);
            // After the show, inside the window's own event loop.
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible()) Answer(guard);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScriptedDialogs::Answer(QWidget* window)
{
    std::vector<QAbstractButton*> buttons;
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        out_("[message box] " + window->windowTitle().toStdString());
        out_(box->text().toStdString());
        if (!box->informativeText().isEmpty()) out_(box->informativeText().toStdString());
        for (QAbstractButton* button : box->buttons()) buttons.push_back(button);
    } else {
        out_("[form] " + window->windowTitle().toStdString());
        // What the form shows, in the order it was made: tab captions, labels and list items (not
        // those of a tab page in the background).
        for (const QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window)) continue;
            if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
                // Before the pages' contents, which the tab widget was made before.
                for (int i = 0; i < tabs->count(); ++i) out_("[tab] " + ShownText(tabs->tabText(i)));
            } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                if (!label->text().isEmpty()) out_(label->text().toStdString());
            } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
                for (int i = 0; i < list->count(); ++i) out_("[list] " + list->item(i)->text().toStdString());
            }
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (Shown(button) && !button->text().isEmpty()) buttons.push_back(button);
        }
    }
    std::string line = "[buttons]";
    for (const QAbstractButton* button : buttons) line += " [" + ButtonText(button) + "]";
    out_(line);

    if (answers_.empty()) {
        out_("[answer] none scripted: closed");
        Close(window);
        return;
    }
    const std::string answer = answers_.front();
    answers_.pop_front();
    for (QAbstractButton* button : buttons) {
        if (ButtonText(button) == answer) {
            out_("[answer] " + answer);
            button->click();
            // A window that its button left open (a form's action) takes the next answer, or is
            // closed when none is left.
            QPointer<QWidget> guard(window);
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible()) Answer(guard);
            });
            return;
        }
    }
    out_("[answer] no button \"" + answer + "\": closed");
    Close(window);
}

}  // namespace kelvara::mailhost
