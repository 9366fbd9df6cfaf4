#include "CommonOLK/gui/AddinWindows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logging.h"
#include "CommonOLK/AddinWindows.h"
#include "platform/ModulePath.h"
#include "shell/gui/About.h"
#include "shell/gui/LangForm.h"
#include "shell/gui/UpdateForm.h"

namespace kelvara {

namespace {

std::optional<std::string> ChooseLanguage(const std::string& current, std::function<void(QObject*)> onlineLink)
{
    // Released whatever happens; the dialog is the framework's own and translates itself.
    std::unique_ptr<TTLangForm> form(createForm<TTLangForm>(nullptr));
    form->event = std::move(onlineLink);
    form->setLanguage(current);
    if (RunModal(*form) != QDialog::Accepted) return std::nullopt;
    return form->getLanguage();
}

}  // namespace

void InstallAddinWindows()
{
    SetAddinWindows({.ShowAbout = [] { ShowAbout(); },
                     .ShowUpdateDialog =
                         [] { createForm<TupdateForm>(nullptr); },  // shows and frees itself
                     .ChooseLanguage = ChooseLanguage});
}

bool ModalWindowOpen()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

void CloseAddinWindows()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The windows of the host and of other add-ins share the application; a class's meta-object
    // lies in the module that defines the class.
    const std::string library = platform::CurrentModulePath();
    std::vector<QPointer<QWidget>> ours;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (platform::ModulePathOf(window->metaObject()) == library) ours.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : ours) {
        if (!window) continue;  // freed with an earlier one
        LogInfo("Closing the add-in's window \"" + window->objectName().toStdString() + "\"");
        // Closed as the user would close it, then freed now: a deferred deletion would run the
        // window's destructor after the units it needs have ended.
        window->close();
        delete window.data();
    }
}

}  // namespace kelvara
