// The base of the framework's forms. Qt cannot call a derived class's overrides from a constructor,
// so a form is made by createForm<T>(), which constructs it and then runs its creation steps:
//   1. a form made off the GUI thread is logged and refused (Qt builds widgets there only);
//   2. FormCreate (the form's own start-up);
//   3. a form that manages the language (the main window) chooses it - by the language dialog when
//      none is configured - and loads its language file as the current string loader;
//   4. the form is translated with the current loader (and its combo boxes when FLoadCombos);
//   5. AfterLanguageLoaded; 6. AfterConstruction (the main window's layout check).
// TBaseForm<QtForm> joins the shared part, TBaseFormCore, to a Qt form class (QDialog,
// QMainWindow ...); a form class declares Q_OBJECT, since translation goes by its class name.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonUtils/logging/LogLevel.h"
#include "shell/gui/FormTranslation.h"

class QComboBox;
class QDialog;

namespace kelvara {

// Runs a modal dialog and answers its result (QDialog::Accepted or Rejected). Tests install a
// script in place of the event loop of exec().
using TModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dialog);
// nullptr restores exec().
void SetModalRunner(TModalRunner runner);

// The click handler of the language dialog's online link (the main window's help dispatch).
using TOnlineLinkHandler = std::function<void(QObject* sender)>;

class TBaseFormCore : public PreviousNameMap {
public:
    ~TBaseFormCore() override;

    virtual QWidget* formWidget() = 0;

    // FLanguage; when empty (logged) the main form's language.
    virtual std::string GetLanguage();
    virtual void SetLanguage(const std::string& value);
    std::string Language() { return GetLanguage(); }
    virtual void AfterLanguageLoaded() {}

    // Earlier names of components or of the form class that language files still use.
    std::string GetPreviousName(std::string_view currentName) const;
    void AddPreviousName(std::string_view name, std::string_view previousName);
    std::string PreviousName(std::string_view name) const override { return GetPreviousName(name); }

    // Shows the language dialog and stores the language chosen; it takes effect at the next start
    // (text 4440 says so when another language was configured).
    void ChooseLanguage(const TOnlineLinkHandler& handler);
    // The log-level dialog started at current; its level when closed with OK, else current.
    TLogLevel ShowLogLevelDialog(TLogLevel current);

    // The form whose language the other forms take (the main window sets itself).
    static TBaseFormCore* MainForm();
    static void SetMainForm(TBaseFormCore* form);

    // The creation steps after construction; createForm runs them.
    void RunCreation();

protected:
    virtual void FormCreate() {}
    virtual void AfterConstruction() {}

    std::string FLanguage;
    std::vector<QComboBox*> FCombos;
    bool FManageLanguage = false;
    bool FLoadCombos = false;

private:
    void LoadLanguage();

    std::vector<std::pair<std::string, std::string>> FPreviousNames;
};

template <typename QtForm>
class TBaseForm : public QtForm, public TBaseFormCore {
public:
    using QtForm::QtForm;
    QWidget* formWidget() override { return this; }
};

// Logs (with the stack) and raises when the calling thread is not the GUI thread.
void CheckFormThread(const char* className);

// Constructs a form and runs its creation steps; the form's parent, if any, owns it.
template <typename T, typename... Args>
T* createForm(Args&&... args)
{
    CheckFormThread(T::staticMetaObject.className());
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->RunCreation();
    return form.release();
}

}  // namespace kelvara
