// The level labels of a log-level panel: one label per level name placed under the panel's
// trackbar "tbLogLevel", level with its static text "stLogLevelNotification", and placed again
// whenever the panel is resized.
#pragma once

#include <QObject>

class QWidget;

namespace kelvara {

// Generates and places the eight labels ("lbl" + panel name + "_" + level name). A panel without
// the trackbar or the static text, or set up twice, is an assertion failure.
void SetupLogLevelPanel(QWidget* panel);

// Owned by the panel; places the labels on each of its resizes.
class TResizeHelper : public QObject {
    Q_OBJECT
public:
    explicit TResizeHelper(QWidget* panel);

    void OnResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
};

}  // namespace kelvara
