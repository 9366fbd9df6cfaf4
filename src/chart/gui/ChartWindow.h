// TForm1: the chart program's main window, a TdefaultForm. Above, the participant grid with its
// row buttons; below, the chart page of those participants, rebuilt 100 ms after each change and
// every 2 s, with the buttons "Refresh" and "Copy to Clipboard" and the chart's font size. The
// shell drives start-up, the command line, documents and closing; this window fills in the
// document (loadSettings, saveSettings), the per-user name and location (TDefaultFormDataKVR),
// the install files, the command-line parameters "/TZ=", "/NAME=" and "/CLIP", and the
// "User Information" dialog that opens after start-up until the user has said who they are.
//
// "/CLIP" asks for the chart on the clipboard: after the last parameter the page is built and
// copied; the windows are hidden and the program stays until another program takes the
// clipboard (it would take the chart with it on X11), then ends with status 0; meanwhile it writes
// nothing of the user's and serves no DDE socket (TdefaultForm::withdraw). Without rows, or
// when the start or a parameter fails (before or after "/CLIP"), nothing is copied and the program
// ends with status 1. Such a run opens no modal dialog.
#pragma once

#include <QTimer>

#include <array>
#include <string>
#include <vector>

#include "chart/ChartCommandLine.h"
#include "chart/ChartRefresh.h"
#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "chart/gui/ClipboardHold.h"
#include "shell/ShellOpen.h"
#include "shell/gui/DefaultForm.h"
#include "shell/gui/MainWindowServices.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kelvara {

class TChartView;
class TDefaultFormDataKVR;
class TParticipantGrid;
class TSettings;

class TForm1 : public TdefaultForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The user's name and location, kept in the per-user values.
    std::string Name() const;
    void SetName(const std::string& value);
    std::string Location() const;
    void SetLocation(const std::string& value);

    // ---- the shell's operations
    void afterCreate() override;
    void openFile(const std::string& filename) override;
    const TClassInfo& defaultFormDataClass() const override;
    void SethasChanged(bool Value) override;
    void getEmailAttachments(std::vector<TEmailAttachment>& attachments) override;
    void createRegistration() override;
    void loadSettings() override;
    void saveSettings(TSettingsBase& document) override;
    void eachCommandLineParam(const std::string& parameter) override;
    void processCommandLine() override;
    void loadRegistry() override;
    void saveRegistry() override;
    void copyInstallFiles(TCopyInstallFileMode ACopyMode) override;
    void closeWithoutQuestion() override;

    // ---- the chart
    // Builds the page from the grid and shows it (the view is written only when it changed).
    void refreshButtonClick();
    // The next rebuild in 100 ms.
    void refreshChart();
    // "Refresh" (F5) and "Copy to Clipboard" end an edit in the grid first, keeping what was typed.
    void RefreshExecute();
    void CopytoClipExecute();
    void ChangeuserinformationClick();
    void Open1Click();

    // Whether the command line asks for the chart on the clipboard ("/CLIP"): known from the
    // program's arguments before any is handled, as the program knows it (it cancels every dialog
    // of such a run), so that a failure before "/CLIP" is read still ends the run.
    bool clipRun() const;

    // ---- components, named as the language files know them
    TZoneRules zoneRules;  // the zone and rule lists (timezones, rules)
    TParticipantModel participants{zoneRules};
    TParticipantGrid* usersTree;
    TChartView* display;
    QSpinBox* fontSize;
    QLabel *Label1, *Label2;
    QPushButton *AddBut, *DelBut, *SetRefBut, *RefreshBut, *CopyBut;
    QAction *Changeuserinformation, *N1, *Includelegend, *Includeparticipants;
    QAction *AddUser, *DelUser, *SetRef, *Refresh, *CopytoClip, *TabAction, *BackTabAction;
    QTimer Timer1;  // the clock of the "Time" column

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChart();
    // The row actions and the font size are enabled exactly while the grid has a row.
    void updateActionStates();
    // The buttons and the font size: going to one ends an edit in the grid.
    std::array<QWidget*, 6> editEndingControls() const;
    TDefaultFormDataKVR& userData() const;
    TSettings& document() const;
    // After the last parameter of a "/CLIP" run.
    void finishClip();
    // Ends a "/CLIP" run that cannot copy: the reason on standard error and in the log, status 1.
    void failClip(const std::string& reason);

    TDesktopShellOpen chartLinks_;  // the chart's links: a failure is logged
    TChartRefresh refresh_;
    TChartCommandLine commandLine_;
    TClipboardHold clipHold_;
};

}  // namespace kelvara
