// The language dialog: the language files of the user's language folder, each named by its
// culture or by its file name, with the configured language (else the local one, else English)
// selected.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "shell/LangUtils.h"
#include "shell/gui/BaseForm.h"

class QListWidget;
class QPushButton;

namespace kelvara {

class TTLangForm : public TBaseForm<QDialog> {
    Q_OBJECT

public:
    explicit TTLangForm(QWidget* owner);

    // The selected item's text; empty when nothing is selected.
    std::string getLanguage();
    // Selects lang, else the local language's item, else one of its primary language, else English.
    void setLanguage(const std::string& lang);

    TOnlineLinkHandler event;  // the "More languages online..." link

    QListWidget* languages;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* online;

protected:
    void AfterLanguageLoaded() override;

private:
    std::vector<TLanguageData> FlanguageDatas;
};

}  // namespace kelvara
