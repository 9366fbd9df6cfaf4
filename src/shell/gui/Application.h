// The application object of a program built on the main window: whether the application is
// ending, its title (the task bar's caption) and its hint (what the status bar shows for the
// command under the mouse). Ending goes through QCoreApplication::exit, never quit: quitting would
// close the windows and ask the closing questions again, while an ending application (the
// "/UNINSTALL" switch) must leave without a question.
#pragma once

#include <functional>
#include <string>

namespace kelvara {

class TApplication {
public:
    static TApplication& instance();

    bool Terminated() const { return terminated_; }
    // Sets Terminated and leaves the event loop (a loop that has not started yet is not entered:
    // the program's main checks Terminated first).
    void Terminate();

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
    std::string hint_;
};

inline TApplication& Application()
{
    return TApplication::instance();
}

}  // namespace kelvara
