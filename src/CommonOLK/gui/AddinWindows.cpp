#include "CommonOLK/gui/AddinWindows.h"

#include <QDialog>
#include <memory>

#include "CommonOLK/AddinWindows.h"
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

}  // namespace kelvara
