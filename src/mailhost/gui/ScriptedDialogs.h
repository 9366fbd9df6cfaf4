// Message boxes and modal forms in a host without a person: each modal window that opens is
// printed (its caption, its texts, tab captions and list items, and its buttons) and answered
// with the next scripted answer, a button's text; without one it is closed as by its close box.
// A window still open after its button was pressed is printed and answered again.
#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <string>

class QWidget;

namespace kelvara::mailhost {

class ScriptedDialogs : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; out receives the printed lines.
    explicit ScriptedDialogs(std::function<void(const std::string&)> out);
    ~ScriptedDialogs() override;

    void AddAnswer(std::string answer) { answers_.push_back(std::move(answer)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(QWidget* window);

    std::function<void(const std::string&)> out_;
    std::deque<std::string> answers_;
};

}  // namespace kelvara::mailhost
