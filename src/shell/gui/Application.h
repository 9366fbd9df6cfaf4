// The application object of a program built on the main window: whether the application is
// ending, its title (the task bar's caption) and its hint (what the status bar shows for the
// command under the mouse). Ending goes through QCoreApplication::exit, never quit: quitting would
// close the windows and ask the closing questions again, while an ending application (the
// "/UNINSTALL" switch) must leave without a question.
//
// TGuardedApplication is the Qt application object of such a program: an exception that leaves an
// event handler, slot, timer or queued call is shown and the program goes on (Qt alone would end
// the process and lose the user's document, per-user values and window placement).
#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace kelvara {

class TApplication {
public:
    static TApplication& instance();

    bool Terminated() const { return terminated_; }
    // Sets Terminated and leaves the event loop (a loop that has not started yet is not entered:
    // the program's main checks Terminated first).
    void Terminate();
    // The end came from outside (a termination signal, the end of the desktop session): the
    // program ends without a question (EndWithoutQuestions). False when it was requested already.
    bool RequestEndWithoutQuestions() { return !std::exchange(endWithoutQuestions_, true); }
    bool EndingWithoutQuestions() const { return endWithoutQuestions_; }

    // The application title of the message captions (CommonUtils' ApplicationTitle).
    std::string Title() const;
    void SetTitle(std::string title);

    const std::string& Hint() const { return hint_; }
    // Stores the hint and reports it to OnHint.
    void SetHint(std::string hint);
    std::function<void()> OnHint;

    // A fresh application object (tests run many windows in one process).
    void Reset();

private:
    bool terminated_ = false;
    bool endWithoutQuestions_ = false;
    std::string hint_;
};

inline TApplication& Application()
{
    return TApplication::instance();
}

// A command's failure as the user meets it: logged with its stack and shown in the error box (the
// error's help context on F1); the silent abort (EAbort) neither. Never raises.
void HandleException(std::exception_ptr failure) noexcept;

// Runs handler; an exception is handled as above. For a handler that must go on after a failure.
void RunGuarded(const std::function<void()>& handler);

class TGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Delivers the event; an exception that leaves the receiver is handled here (HandleException).
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    // The desktop session's end reaches the program as a spontaneous quit event, on which Qt would
    // close the windows, and closing asks its question: the program ends without questions instead.
    bool event(QEvent* event) override;
};

}  // namespace kelvara
