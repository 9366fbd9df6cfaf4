// Delayed messages: PushMessage queues a text to be shown by ShowInfoMessage no sooner than a given
// time from now. A timer on the processor's hidden window (1000 ms, running only while the queue
// holds messages) shows one message per tick, on the thread that created the processor.
#pragma once

#include <string>
#include <vector>

#include "CommonUtils/WindowedObject.h"
#include "platform/DateTime.h"

namespace kelvara {

struct TPushedMessage {
    std::string Msg;
    TDateTime ShowAfter = 0;  // UTC
};

class TPushedMessageProcessor : public TWindowedObject {
public:
    static constexpr unsigned TimerId = 1;
    static constexpr unsigned TimerInterval = 1000;

    TPushedMessageProcessor() = default;
    ~TPushedMessageProcessor() override;

    // Any thread. From another thread the start is handed to the processor's own thread, where
    // the timer must run.
    void StartTimer();
    void StopTimer();
    bool TimerRunning() const { return FTimerID != 0; }
    // One due message per call, shown with ShowInfoMessage; nothing while one is on screen.
    void ProcessPushedMessages();

protected:
    void WndProc(TMessage& message) override;

private:
    static constexpr unsigned StartTimerMessage = WM_USER + 1;
    bool FShowingMessage = false;
    unsigned FTimerID = 0;
};

// Any thread: queue text to be shown no sooner than milliseconds from now.
void PushMessage(const std::string& text, int milliseconds);
// The queue as it stands (for tests and diagnostics).
std::vector<TPushedMessage> PushedMessages();
// The unit's processor; nullptr before the unit starts and after it ends.
TPushedMessageProcessor* PushedMessageProcessor();
void CreatePushedMessageProcessor();
void FreePushedMessageProcessor();

}  // namespace kelvara
