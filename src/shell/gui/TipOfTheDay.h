// The tip-of-the-day strip: a thin strip that scrolls one tip at a time from right to left, like
// a news ticker, with buttons for the previous tip, the next tip and closing the strip. It works on
// the owner's "current tip" and "show tips" values through references, so they survive restarts
// with the owner's settings.
#pragma once

#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <string>

#include "shell/Tips.h"

class QTimer;
class QToolButton;

namespace kelvara {

class TfTipOfTheDay : public QWidget {
    Q_OBJECT
public:
    // Loads the tips of programFolder; the strip stays hidden and idle until turnOn.
    explicit TfTipOfTheDay(const std::string& programFolder, QWidget* parent = nullptr);

    // Keeps the two references, shows the strip and starts a tip. Without any tip the strip stays
    // hidden and its timer off.
    void turnOn(int& CurrentTip, bool& showTips);
    // Shows the tip numbered CurrentTip and advances CurrentTip.
    void showTip();
    void GetTip(bool Next);
    void showNextTip() { showTip(); }
    // Clears the owner's switch, hides the strip, stops scrolling and makes the parent shorter by
    // the strip's height.
    void hide();
    void StopScroll();

    const TTips& Tips() const { return Tips_; }
    const QString& cTip() const { return cTip_; }
    // The x at which the tip is drawn next.
    int ScrollPosition() const { return scrollPosition_; }

    QToolButton* bPrevious;
    QToolButton* bNext;
    QToolButton* bClose;
    QWidget* ScrollPanel;
    QWidget* ScrollTxt;
    QTimer* ScrollTimer;

public slots:
    void ScrollTimerTimer();

signals:
    // hide() has closed the strip and cleared the owner's switch (its close button or the owner).
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bPreviousClick(QObject* Sender);
    void startTip(const std::string& tip);
    void paintTip();

    TTips Tips_;
    QString cTip_;
    QStaticText laidOutTip_;
    QPixmap tipPicture_;  // the tip on white, of inkArea_
    int tipWidth_ = 0;
    QRect inkArea_;  // what a tick repaints, for a tip drawn at x 0
    int scrollPosition_ = 0;
    int* CurrentTip_ = nullptr;
    bool* showTips_ = nullptr;
};

}  // namespace kelvara
