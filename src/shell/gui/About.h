// The About box: the program's name, version and bitness with the copyright line, the release
// notes ("whatsnew.txt") and the licence ("license.rtf") from the program folder, each read when
// its tab is first shown, and two buttons that do not act themselves: they report 3 (web site) or
// 4 (other products) to the identity's onButton handler, which the main window routes through
// its help dispatch. The box frees itself when it closes.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "shell/gui/BaseForm.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace kelvara {

class TABox : public TBaseForm<QDialog> {
    Q_OBJECT

public:
    // The texts are larger than any release notes or licence need; a bigger file is refused.
    static constexpr std::int64_t MaxTextFileSize = 4 * 1024 * 1024;

    // programFolder (with a trailing delimiter) holds the texts and the banner; the program passes
    // GetProgramFolder().
    TABox(QWidget* owner, std::string programFolder);

    void webSiteButtonClick();
    void otherProductsButtonClick();
    // Fills the release notes or the licence when their tab is shown.
    void PageControlChange();
    void agreeButtonClick();
    // Asks the application to close its windows, the main window's save question included; in an
    // add-in (QuitEndsApplication false) it closes the box alone, since the windows are the host's.
    void quitButtonClick();
    bool QuitEndsApplication = true;

    QLabel* banner;
    QTabWidget* PageControl;
    QWidget* ApplicationTab;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QFrame* Bevel1;
    QPushButton* webSiteButton;
    QPushButton* otherProductsButton;
    QWidget* whatsNewTab;
    QTextEdit* whatsnew;
    QWidget* licenceTab;
    QTextEdit* licence;
    QPushButton* agreeButton;
    QPushButton* quitButton;

protected:
    void FormCreate() override;
    void AfterLanguageLoaded() override;

private:
    // Loads the file of the program folder into the box unless the box holds text already; a
    // missing file or a failure to read it is shown in its place.
    void FillRichText(QTextEdit& box, const char* fileName);
    void ReportButton(QPushButton* button, int number);

    std::string programFolder_;
};

// The chart program's About command: the box shown modally; it frees itself when closed.
void ShowAboutBox(QWidget* owner);

// The add-in's About command: the box without an owner, both texts read at once from the running
// application's install folder (a file that is missing or cannot be read is named with the reason
// in its place), shown modally and freed afterwards. While one box is showing, a second call does
// nothing.
void ShowAbout();

}  // namespace kelvara
