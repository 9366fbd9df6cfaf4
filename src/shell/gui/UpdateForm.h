// The update dialog: asks the maker's site for "versions.txt", compares the running program's
// line with the program's build time and offers the release page; or, with "Don't ask me again
// until", moves the identity's next automatic check to the chosen date. Made without an owner
// (createForm<TupdateForm>()), it shows itself, stays on top and frees itself when closed; closing
// it ends a request still running, and no message follows.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "platform/DateTime.h"
#include "shell/gui/BaseForm.h"
#include "shell/gui/MainWindowServices.h"

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace kelvara {

class TFormInfo;
class THTTPGet;
class TQtPlacedForm;

class TupdateForm : public TBaseForm<QDialog> {
    Q_OBJECT

public:
    explicit TupdateForm(QWidget* owner = nullptr);
    ~TupdateForm() override;

    // When the running program was built (UTC); read from the program file at construction.
    TDateTime BuildTime = 0;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QGroupBox* GroupBox1;
    QRadioButton* checkWeb;
    QRadioButton* dontAsk;
    QDateEdit* nextDate;
    QStatusBar* StatusBar;
    QPushButton* okButton;
    QPushButton* cancelButton;
    THTTPGet* HTTPGet1;

    // The text of the status bar's one panel.
    QString StatusText() const;
    // Whether the OK button has turned into a Close button.
    bool IsCloseButton() const { return closeKind_; }

    void checkWebClick();
    void okButtonClick();
    void cancelButtonClick();
    void fetchPage();
    void HTTPGet1DoneString(QObject* Sender, const std::string& response);
    void HTTPGet1Error(QObject* Sender);
    void dateFound(const std::string& line);

protected:
    void FormCreate() override;
    void AfterLanguageLoaded() override;
    void AfterConstruction() override;

private:
    void SetStatusText(const QString& text);
    void MakeCloseButton();

    bool closeKind_ = false;
    std::unique_ptr<TQtPlacedForm> placed_;
    std::unique_ptr<TFormInfo> FormInfo1;
};

// The main window's update check (TUpdateCheck's default): opens the dialog, which runs the check
// and frees itself.
class TUpdateDialogCheck final : public TUpdateCheck {
public:
    void StartUpdateCheck() override;
};

}  // namespace kelvara
