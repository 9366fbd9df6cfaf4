// The "Need Help?" side panel that the main window docks at its right edge: a column of clickable
// texts leading to support e-mail, the online support page and the help file. The panel does not
// act itself: every click reaches the host's help dispatch with the clicked control as sender, and
// the dispatch acts on the sender's "Tag" property (11 support e-mail, 8 online support, 0 help).
#pragma once

#include <QWidget>

#include "shell/gui/BaseForm.h"

class QLabel;
class QToolButton;

namespace kelvara {

class ThelpPanelForm : public TBaseForm<QWidget> {
    Q_OBJECT

public:
    // Fills its parent, the host's help-panel area. Make it with createForm so it is translated.
    explicit ThelpPanelForm(QWidget* parent = nullptr);

    // The host's dispatch; a click on the background reaches it with the panel itself as sender.
    TOnlineLinkHandler OnClick;

    // The handler of the picture and the labels: hands the clicked control to OnClick.
    void mainClick(QObject* Sender);
    // Hides the panel and makes the host's area narrower by the panel's width, to nothing.
    void bCloseClick();

    QLabel* Image;
    QLabel* heading;
    QLabel* prompt;  // "%s": the host fills in the program name
    QLabel* helpLabel;
    QLabel* OnlineSupportLabel;
    QLabel* questionLabel;  // formatted by the host like prompt, never shown
    QToolButton* bClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kelvara
