// The DLL thread synchroniser. Inside a library no application event loop runs the calls that
// worker threads hand to the main thread, so the library gets a hidden receiver on the thread that
// loads it: the wake-up hook posts it an event, and it runs the queued calls.
#pragma once

#include <QObject>

namespace kelvara {

class TSyncHelper : public QObject {
public:
    // The wake-up hook must be empty or the application's own (assertion); it becomes this object's.
    TSyncHelper();
    // Clears the hook when it is still this object's; otherwise logs the misuse and leaves it.
    ~TSyncHelper() override;

protected:
    bool event(QEvent* e) override;

private:
    static void WakeMainThread();
};

// Unit D6DLLSynchronizer: in a library, creates the synchroniser on the loading thread (which
// becomes the main thread); in a program only its trace lines.
void InitializeD6DLLSynchronizerUnit();
void FinalizeD6DLLSynchronizerUnit();

}  // namespace kelvara
