/*
 * Takes a form from construction to a translated window and holds what the forms share. createForm
 * calls CheckFormThread before it constructs the form and RunCreation afterwards, which runs the
 * virtual hooks around language choice and translation in a fixed order. Two function-local
 * statics serve the whole process: the runner that RunModal goes through, and the main form, whose
 * language stands in for a form without one.
 */
#include "shell/gui/BaseForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>

#include <filesystem>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "Common/gui/LogLevelDialog.h"
#include "CommonUtils/MessageDialogs.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "platform/Exception.h"
#include "platform/TextCase.h"
#include "platform/ThreadId.h"
#include "shell/LangUtils.h"
#include "shell/StringLoader.h"
#include "shell/gui/LangForm.h"

namespace kelvara {

namespace {

TModalRunner& ModalRunner()
{
    static TModalRunner runner;
    return runner;
}

TBaseFormCore*& TheMainForm()
{
    static TBaseFormCore* form = nullptr;
    return form;
}

}  // namespace

int RunModal(QDialog& dialog)
{
    return ModalRunner() ? ModalRunner()(dialog) : dialog.exec();
}

void SetModalRunner(TModalRunner runner)
{
    ModalRunner() = std::move(runner);
}

void CheckFormThread(const char* className)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the check fails too, so no form can be made before there is
    // one.
    if (app && QThread::currentThread() == app->thread())
        return;
    std::string name = className;  // without namespace, as class names are logged elsewhere
    // For "kelvara::TTLangForm" the colons are found at 7 and nine characters go, which leaves
    // "TTLangForm".
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos)
        name.erase(0, colons + 2);
    // The GUI thread is the process's first, whose kernel number is the process's.
    const std::string message = Format("ERROR: Thread %d which is not the VCL thread (%d) is creating form %s",
                                       {platform::GetCurrentThreadId(), platform::GetCurrentProcessId(), name});
    Log(message, lvError, true);
    throw EProgrammingError(message);
}

TBaseFormCore::~TBaseFormCore()
{
    // Destroying another form leaves the main form registered; destroying the main form itself
    // must not leave a dangling pointer for GetLanguage to follow.
    if (TheMainForm() == this)
        TheMainForm() = nullptr;
}

TBaseFormCore* TBaseFormCore::MainForm()
{
    return TheMainForm();
}

void TBaseFormCore::SetMainForm(TBaseFormCore* form)
{
    TheMainForm() = form;
}

std::string TBaseFormCore::GetLanguage()
{
    if (!FLanguage.empty())
        return FLanguage;
    QWidget* form = formWidget();
    LogFmt("language not set for %s.%s. Defaulting to mainForm if possible",
           {ComponentClassName(form), form->objectName().toStdString()}, lvInfo);
    TBaseFormCore* main = MainForm();
    // The test against this stops the main form from asking itself without end. With no main form
    // the answer is empty, which LoadLanguage takes as "not configured".
    return main && main != this ? main->GetLanguage() : std::string();
}

void TBaseFormCore::SetLanguage(const std::string& value)
{
    FLanguage = value;
}

std::string TBaseFormCore::GetPreviousName(std::string_view currentName) const
{
    // Pairs are tried in the order they were added, so the first one wins for a name added twice.
    // A name without a pair is its own previous name.
    for (const auto& [name, previous] : FPreviousNames)
        if (AnsiSameText(name, currentName))
            return previous;
    return std::string(currentName);
}

void TBaseFormCore::AddPreviousName(std::string_view name, std::string_view previousName)
{
    KELVARA_ASSERT(!name.empty() && !previousName.empty() && name.find('=') == std::string_view::npos,
                   "PROGRAMMING ERROR: previous names must be non-empty and the name without \"=\"");
    FPreviousNames.emplace_back(name, previousName);
}

void TBaseFormCore::ChooseLanguage(const TOnlineLinkHandler& handler)
{
    std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(formWidget()));
    dialog->event = handler;
    dialog->setLanguage(FLanguage);
    if (RunModal(*dialog) != QDialog::Accepted)
        return;
    const std::string chosen = dialog->getLanguage();
    // A first choice passes silently, and so does a change of case: "english" to "English" is no
    // new language.
    if (!FLanguage.empty() && AnsiUpperCase(FLanguage) != AnsiUpperCase(chosen)) {
        TRegistration* reg = theRegistrationOrNil();
        ShowInformationMessage(LoadStrFmt(4440, "You must exit %s before the new language will take effect",
                                          {reg ? reg->programName : std::string()}));
    }
    SetLanguage(chosen);
}

TLogLevel TBaseFormCore::ShowLogLevelDialog(TLogLevel current)
{
    TfrmLogLevel dialog(formWidget());
    dialog.SetLogLevel(current);
    return RunModal(dialog) == QDialog::Accepted ? dialog.GetLogLevel() : current;
}

void TBaseFormCore::LoadLanguage()
{
    // Three sources in turn: the configured language, the dialog, and, when that is cancelled, the
    // name from LocalLanguageName. Each step goes through GetLanguage again, so an override that
    // keeps the language elsewhere is respected.
    if (GetLanguage().empty())
        ChooseLanguage({});
    if (GetLanguage().empty())
        SetLanguage(LocalLanguageName());
    const std::string configured = GetLanguage();
    const std::string actual = LoadConfiguredLanguage(configured);
    if (const std::string message = LanguageReplacedMessage(configured, actual); !message.empty()) {
        PushMessage(message, 3000);
        // The language really loaded is stored, so later calls of GetLanguage agree with the texts
        // on the screen.
        SetLanguage(actual);
    }
}

void TBaseFormCore::RunCreation()
{
    FormCreate();
    // Read after FormCreate, because a form may set the flag there, as the main window does.
    if (FManageLanguage) {
        try {
            LoadLanguage();
        } catch (const std::exception& e) {
            // The window must still open: in the built-in English texts.
            LogError(lvError, "choosing the language failed, using English", e);
        }
    }
    TStringLoader& loader = GetStringLoader();
    LoadForm(loader, formWidget());
    if (FLoadCombos) {
        // With no boxes listed the whole form is handed over; otherwise just the listed ones are
        // loaded.
        if (FCombos.empty())
            loadCombos(loader, formWidget());
        for (QComboBox* combo : FCombos)
            LoadCombo(loader, combo);
    }
    AfterLanguageLoaded();
    AfterConstruction();
}

}  // namespace kelvara
