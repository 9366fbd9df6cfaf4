// The dialog that sets the application's log level with a trackbar over the eight level names.
// The caller shows it modally and takes the level only when it ends with OK.
#pragma once

#include <QDialog>

#include "CommonUtils/logging/LogLevel.h"

class QLabel;
class QPushButton;
class QSlider;

namespace kelvara {

class TfrmLogLevel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogLevel(QWidget* parent = nullptr);

    TLogLevel GetLogLevel() const;
    void SetLogLevel(TLogLevel ALogLevel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();

    QWidget* pnlLogLevel;
    QLabel* lblLogLevel;
    QSlider* tbLogLevel;
    QLabel* stLogLevelNotification;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // How far a label wider than designed pushed the trackbar right (0 with the designed font).
    int labelRoom_ = 0;
};

}  // namespace kelvara
