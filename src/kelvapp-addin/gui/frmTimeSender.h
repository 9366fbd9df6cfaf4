// The sender time form: the sender's offset, the zones that match it at the message's date, and
// the sender's current time, refreshed every second; "Generate Chart" starts the chart program
// with the sender. A plain dialog with fixed English texts, over TTimeSender.
#pragma once

#include <QDialog>

#include <string>

#include "kelvapp-addin/TimeSender.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace kelvara {

class TfrmTimeSender : public QDialog {
    Q_OBJECT
public:
    // Fills the form for the sender; the timer is left stopped (View starts it). The user's clock
    // style comes from the system locale unless given.
    TfrmTimeSender(const std::string& AKelvapp, const std::string& ASenderName, TDateTime AReferenceDateTime,
                   bool AClockShowsDesignator);
    TfrmTimeSender(const std::string& AKelvapp, const std::string& ASenderName, TDateTime AReferenceDateTime);

    // Creates the form without owner, fills it and shows it modally; it is freed when it closes.
    static void View(const std::string& AKelvapp, const std::string& ASenderName, TDateTime AReferenceDateTime);

    const TTimeSender& Model() const { return FModel; }

    // Writes the sender's current time into lSenderTime (in the selected zone, if any).
    void GetSenderTime();
    // The timer's tick; tests call it to step the form without waiting.
    void TimerSenderTimer();
    void chartButtonClick();

    QTabWidget* PageControl1;
    QWidget* tzsheet;
    QLabel* lCaptionSZone;
    QLabel* lSenderZone;
    QLabel* lCaptionZInformation;
    QListWidget* lstZones;
    QLabel* lCaptionSTime;
    QLabel* lSenderTime;
    QWidget* Panel1;
    QPushButton* chartButton;
    QPushButton* closeButton;
    QTimer* TimerSender;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void FormClose();

    TTimeSender FModel;
};

}  // namespace kelvara
