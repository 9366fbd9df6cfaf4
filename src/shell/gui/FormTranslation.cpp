/*
 * Translates a form by walking its object tree: each component's texts are read through one
 * property adapter, looked up in the loader, and set again only where the answer differs. LoadForm
 * and LoadFormStrings put the section into the loader's FSection before the walk starts, and
 * everything below TranslateComponent relies on it being there. Item lists take a separate path
 * through LoadItemList, which sets the section itself and exchanges the whole list as one text.
 * Strings are std::string towards the loader and QString towards the widgets.
 */
#include "shell/gui/FormTranslation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include "platform/TextCase.h"
#include "shell/StringLoader.h"
#include "shell/gui/FileDialogComponent.h"

namespace kelvara {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

bool Is(std::string_view property, const char* name)
{
    return AnsiSameText(property, name);
}

// The form a component belongs to: its window for a widget, else the first window up the chain.
const QWidget* FormOf(const QObject* component)
{
    if (auto* widget = qobject_cast<const QWidget*>(component))
        return widget->window();
    // Actions and file dialog components are no widgets, so their form is found through their
    // owners; with no widget among them the result is null, which MapName accepts.
    for (const QObject* o = component->parent(); o; o = o->parent())
        if (auto* widget = qobject_cast<const QWidget*>(o))
            return widget->window();
    return nullptr;
}

std::string MapName(const QWidget* form, std::string_view name)
{
    // The cast finds the mapping on any form class that also implements it; a null form or one
    // without it keeps the name unchanged.
    if (auto* map = dynamic_cast<const PreviousNameMap*>(form))
        return map->PreviousName(name);
    return std::string(name);
}

// Lines joined as the platform's string lists write their text: each line ended by CR LF.
std::string JoinLines(const QStringList& lines)
{
    // The items "a" and "b" become "a\r\nb\r\n"; an empty list becomes an empty text.
    std::string text;
    for (const QString& line : lines)
        text += S(line) + "\r\n";
    return text;
}

QStringList SplitLines(const std::string& text)
{
    // CR LF stands first in the pattern so that the pair counts as one break, not as two with an
    // empty line between.
    QStringList lines = Q(text).split(QRegularExpression("\r\n|\n|\r"));
    // Only the piece after the last line end is dropped: "a\r\n\r\n" yields "a" and an empty item,
    // while an empty text yields no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The item list of a combo box or list widget through the lookup; a shorter translation is
// completed from the English list and written back at once.
template <typename Control, typename Get, typename Set>
void LoadItemList(TStringLoader& loader, Control* control, Get items, Set setItems)
{
    loader.FSection = ComponentClassName(control->window());
    QStringList old = items();
    std::string text = JoinLines(old);
    std::string translated = LookupComponentText(loader, control, "items", text);
    // An unchanged text leaves the control alone, so its items are not rebuilt for nothing.
    if (translated == text)
        return;
    QStringList lines = SplitLines(translated);
    // With three old items and a two-line translation, the third old item is appended. The setter
    // therefore never receives fewer lines than the control had items; a longer translation passes
    // through whole.
    if (lines.size() < old.size()) {
        for (qsizetype i = lines.size(); i < old.size(); ++i)
            lines.append(old[i]);
        loader.writeBackValue(loader.FSection, S(control->objectName()) + ".items", JoinLines(lines));
    }
    setItems(lines);
}

// The tab widget whose page the widget is (a tab sheet: its caption is the tab's text), else null.
QTabWidget* TabWidgetOf(const QWidget* widget)
{
    // A page's parent is the tab widget's internal stack and its grandparent the tab widget
    // itself. The index check rejects other widgets that merely lie at that depth.
    if (!widget || !widget->parentWidget()) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
    return tabs && tabs->indexOf(widget) >= 0 ? tabs : nullptr;
}

// Components lie below Qt's parts (the pages of a tab widget, whatever a scroll area shows), so
// the walk goes through those without translating them.
void TranslateChildren(TStringLoader& loader, QObject* parent)
{
    for (QObject* child : parent->children()) {
        if (IsQtPart(child))
            TranslateChildren(loader, child);
        else
            TranslateComponent(loader, child);
    }
}

}  // namespace

bool IsQtPart(const QObject* object)
{
    // A component without an objectName counts as Qt's part too: its own texts are skipped, yet
    // its children are still visited.
    const QString name = object->objectName();
    return name.isEmpty() || name.startsWith("qt_");
}

std::string ComponentClassName(const QObject* component)
{
    // The meta-object gives the qualified name, so "kelvara::TForm1" is cut after its last "::" to
    // "TForm1".
    std::string name = component->metaObject()->className();
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// No value means the component lacks the property, while an empty string means it has one that is
// blank; SetTranslatableProperty and TranslateProperty depend on that difference. The order of the
// tests matters, since a menu is also a window and must give its title before the window title is
// considered.
std::optional<std::string> GetTranslatableProperty(const QObject* c, std::string_view p)
{
    auto* widget = qobject_cast<const QWidget*>(c);
    if (Is(p, "Caption")) {
        if (auto* a = qobject_cast<const QAction*>(c)) return S(a->text());
        if (auto* l = qobject_cast<const QLabel*>(c)) return S(l->text());
        if (auto* b = qobject_cast<const QAbstractButton*>(c)) return S(b->text());
        if (auto* g = qobject_cast<const QGroupBox*>(c)) return S(g->title());
        if (auto* m = qobject_cast<const QMenu*>(c)) return S(m->title());
        if (QTabWidget* tabs = TabWidgetOf(widget)) return S(tabs->tabText(tabs->indexOf(widget)));
        // A file dialog is left out because its window title goes by the name Title, and would
        // otherwise be offered under two keys.
        if (widget && widget->isWindow() && !qobject_cast<const QFileDialog*>(c)) return S(widget->windowTitle());
    } else if (Is(p, "Hint")) {
        // The status tip is read rather than the tool tip, because an action without a tool tip of
        // its own reports one derived from its text.
        if (auto* a = qobject_cast<const QAction*>(c)) return S(a->statusTip());
        if (widget) return S(widget->toolTip());
    } else if (Is(p, "Title")) {
        if (auto* d = qobject_cast<const QFileDialog*>(c)) return S(d->windowTitle());
        if (auto* d = qobject_cast<const TFileDialogComponent*>(c)) return d->title;
    } else if (Is(p, "Filter")) {
        if (auto* d = qobject_cast<const QFileDialog*>(c)) return S(d->nameFilters().join(";;"));
        if (auto* d = qobject_cast<const TFileDialogComponent*>(c)) return d->filter;
    } else if (Is(p, "Text")) {
        if (auto* e = qobject_cast<const QLineEdit*>(c)) return S(e->text());
        // In a combo box that is not editable the text is just the chosen item, which belongs to
        // the item list.
        if (auto* b = qobject_cast<const QComboBox*>(c); b && b->isEditable()) return S(b->currentText());
        if (auto* t = qobject_cast<const QPlainTextEdit*>(c)) return S(t->toPlainText());
        if (auto* t = qobject_cast<const QTextEdit*>(c)) return S(t->toPlainText());
    }
    return std::nullopt;
}

bool SetTranslatableProperty(QObject* c, std::string_view p, const std::string& value)
{
    // The getter serves as the guard for everything below: once it has returned a value, the
    // component is known to be of a fitting type, so the final else branches may use widget or a
    // cast without testing for null.
    if (!GetTranslatableProperty(c, p))
        return false;
    QString v = Q(value);
    auto* widget = qobject_cast<QWidget*>(c);
    if (Is(p, "Caption")) {
        if (auto* a = qobject_cast<QAction*>(c)) a->setText(v);
        else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(v);
        else if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(v);
        else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(v);
        else if (auto* m = qobject_cast<QMenu*>(c)) m->setTitle(v);
        else if (QTabWidget* tabs = TabWidgetOf(widget)) tabs->setTabText(tabs->indexOf(widget), v);
        else widget->setWindowTitle(v);
    } else if (Is(p, "Hint")) {
        if (auto* a = qobject_cast<QAction*>(c)) {
            // Both tips are set, although only the status tip is read back as the current value.
            a->setStatusTip(v);
            a->setToolTip(v);
        } else {
            widget->setToolTip(v);
        }
    } else if (Is(p, "Title")) {
        if (auto* d = qobject_cast<TFileDialogComponent*>(c)) d->title = value;
        else widget->setWindowTitle(v);
    } else if (Is(p, "Filter")) {
        // "Images (*.png);;All (*)" becomes two name filters here, the reverse of the getter's
        // join; the component keeps the text in one piece.
        if (auto* d = qobject_cast<TFileDialogComponent*>(c)) d->filter = value;
        else qobject_cast<QFileDialog*>(c)->setNameFilters(v.split(";;"));
    } else if (Is(p, "Text")) {
        if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(v);
        else if (auto* b = qobject_cast<QComboBox*>(c)) b->setEditText(v);
        else if (auto* t = qobject_cast<QPlainTextEdit*>(c)) t->setPlainText(v);
        else if (auto* t = qobject_cast<QTextEdit*>(c)) t->setPlainText(v);
    }
    return true;
}

std::string LookupComponentText(TStringLoader& loader, QObject* c, std::string_view p, std::string_view current)
{
    // The loader gets both names, the one mapped by the form and the present one; for a form that
    // maps nothing they are equal.
    std::string name = S(c->objectName());
    return loader.LookupComponentText(c, MapName(FormOf(c), name), name, p, current);
}

void TranslateProperty(TStringLoader& loader, QObject* c, std::string_view p)
{
    if (loader.IsUntranslatable(c, p))
        return;
    std::optional<std::string> current = GetTranslatableProperty(c, p);
    // The lookup also runs for a component that lacks the property, with an empty current text;
    // its answer is then not applied. An empty translation never blanks a text, and an equal one
    // is not set, which spares needless change signals.
    std::string translated = LookupComponentText(loader, c, p, current.value_or(""));
    if (current && !translated.empty() && translated != *current)
        SetTranslatableProperty(c, p, translated);
}

void TranslateComponent(TStringLoader& loader, QObject* c)
{
    // Actions, tool buttons and labels end the walk here: what they own is not visited.
    if (qobject_cast<QAction*>(c) || qobject_cast<QToolButton*>(c)) {
        // Menu items are actions here; tool and speed buttons are tool buttons.
        TranslateProperty(loader, c, "Caption");
        TranslateProperty(loader, c, "Hint");
        return;
    }
    if (qobject_cast<QLabel*>(c)) {
        TranslateProperty(loader, c, "Caption");
        return;
    }
    // Other components are tried with all five names, and TranslateProperty changes only those
    // they have. The children follow afterwards.
    for (const char* p : {"Caption", "Title", "Filter", "Hint", "Text"})
        TranslateProperty(loader, c, p);
    TranslateChildren(loader, c);
}

void LoadFormStrings(TStringLoader& loader, QWidget* form, std::string_view section)
{
    // The section stays set in the loader after the walk; nothing here restores the earlier one.
    loader.FSection = std::string(section);
    TranslateComponent(loader, form);
}

void LoadForm(TStringLoader& loader, QWidget* form)
{
    form->setFont(QApplication::font());
    // The class name is mapped as well, so a renamed form finds the section recorded under its
    // previous name.
    LoadFormStrings(loader, form, MapName(form, ComponentClassName(form)));
}

void LoadCombo(TStringLoader& loader, QComboBox* combo)
{
    LoadItemList(
        loader, combo,
        [&] {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            return items;
        },
        [&](const QStringList& items) {
            // Clearing loses the selection and filling may select the first item, so the index is
            // saved and restored. A saved -1 stays -1, leaving nothing selected.
            int index = combo->currentIndex();
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(std::min(index, static_cast<int>(items.size()) - 1));
        });
}

void loadCombos(TStringLoader& loader, QWidget* form)
{
    // The search covers all levels below the form, and each combo box sets the section from its
    // own window.
    for (QComboBox* combo : form->findChildren<QComboBox*>())
        LoadCombo(loader, combo);
}

void LoadCheckListBox(TStringLoader& loader, QListWidget* list)
{
    LoadItemList(
        loader, list,
        [&] {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            return items;
        },
        [&](const QStringList& items) {
            // Items are retexted in place instead of being rebuilt, which keeps their check marks
            // and selection; lines beyond the present count become new items.
            for (int i = 0; i < static_cast<int>(items.size()); ++i) {
                if (i < list->count())
                    list->item(i)->setText(items[i]);
                else
                    list->addItem(items[i]);
            }
        });
}

}  // namespace kelvara
