// The language dialog: the language files of the user's language folder, each named by its
// culture or by its file name, with the configured language (else the local one, else English)
// selected. The dialog keeps its size (not its place: it opens in the middle of the screen).
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "shell/LangUtils.h"
#include "shell/gui/BaseForm.h"

class QListWidget;
class QPushButton;

namespace kelvara {

class TFormInfo;
class TQtPlacedForm;

class TTLangForm : public TBaseForm<QDialog> {
    Q_OBJECT

public:
    explicit TTLangForm(QWidget* owner);
    ~TTLangForm() override;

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
    void FormCreate() override;
    void AfterLanguageLoaded() override;

private:
    std::vector<TLanguageData> FlanguageDatas;
    std::unique_ptr<TQtPlacedForm> placed_;
    std::unique_ptr<TFormInfo> FormInfo1;
};

}  // namespace kelvara
