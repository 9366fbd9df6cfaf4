// The host for a person (--gui): the selected messages, each ribbon the add-ins gave controls
// for and each command bar as rows of buttons (pop-ups as menus), and what the host printed. A
// click runs the control as the script's click command does; the add-in's own forms and message
// boxes show as they are.
#pragma once

#include <QWidget>

#include <string>

class QPlainTextEdit;
class QVBoxLayout;

namespace kelvara::mailhost {

class CommandBarControls;
class MailHost;

class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(MailHost& host, QWidget* parent = nullptr);

    // Adds a line to the output pane.
    void AddOutput(const QString& line);
    // Rebuilds the rows of buttons (after a click may have changed the bars).
    void Rebuild();

private:
    void Click(const std::string& key);
    void AddControls(QWidget* row, CommandBarControls& controls);

    MailHost& host_;
    QVBoxLayout* commands_;
    QPlainTextEdit* output_;
};

}  // namespace kelvara::mailhost
