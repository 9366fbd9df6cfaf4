// Form translation over Qt widgets: the form side of TStringLoader. A form is translated in the
// section named after its class, component by component: the key is the component's objectName,
// ".", and the property name of the language files. One adapter maps those names onto Qt's:
//   Caption  window title of a window; text of a label, button or action; title of a group box
//            or menu; tab text of a tab widget's page (a tab sheet)
//   Hint     tool tip (and status tip of an action)
//   Title    window title of a file dialog; title of a file dialog component
//   Filter   name filters of a file dialog (or filter of a file dialog component), separated by ";;"
//   Text     text of a line edit, an editable combo box or a text edit
//   items    the items of a combo box or list widget, one per line
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QListWidget;
class QObject;
class QWidget;

namespace kelvara {

class TStringLoader;

// Forms that were renamed keep their translations by mapping new names to the recorded earlier
// ones (the base form implements it); other forms use names as they stand.
class PreviousNameMap {
public:
    virtual ~PreviousNameMap() = default;
    virtual std::string PreviousName(std::string_view name) const = 0;
};

// Qt's own parts of a widget carry "qt_" names (a scroll area's viewport, a tab widget's stack of
// pages, splitter handles) or none (scroll bars, a combo box's editor): they are no components of
// a form and are never translated, while the components below them are.
bool IsQtPart(const QObject* object);

// The class name of a form or component without namespace ("TForm1").
std::string ComponentClassName(const QObject* component);

// Gives the form the default font and translates it and all it owns, in the section of its class.
void LoadForm(TStringLoader& loader, QWidget* form);
// Translates the form and what it owns in the given section, without touching the font.
void LoadFormStrings(TStringLoader& loader, QWidget* form, std::string_view section);
void TranslateComponent(TStringLoader& loader, QObject* component);
void TranslateProperty(TStringLoader& loader, QObject* component, std::string_view property);
std::string LookupComponentText(TStringLoader& loader, QObject* component, std::string_view property,
                                std::string_view current);
// Item lists; a translation with fewer items is completed from the English list and written back.
void LoadCombo(TStringLoader& loader, QComboBox* combo);
void loadCombos(TStringLoader& loader, QWidget* form);
void LoadCheckListBox(TStringLoader& loader, QListWidget* list);

// The adapter: the value of a property by its language-file name; nothing when the component has
// no such property.
std::optional<std::string> GetTranslatableProperty(const QObject* component, std::string_view property);
bool SetTranslatableProperty(QObject* component, std::string_view property, const std::string& value);

}  // namespace kelvara
