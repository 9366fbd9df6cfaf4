/*
 * Keeps a queue of delayed messages and shows those that are due from a timer. PushMessage may run
 * on any thread and starts the timer when the queue stops being empty; the timer's ticks reach
 * ProcessPushedMessages through WndProc, which removes one due message and stops the timer with
 * the last one. The queue lock guards the queue and the hand-over of the processor pointer, and is
 * released before a message is shown.
 */
#include "CommonUtils/PushedMessageProcessor.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Clock.h"

namespace kelvara {

namespace {

std::mutex queueLock;

std::vector<TPushedMessage>& Queue()
{
    static std::vector<TPushedMessage> queue;
    return queue;
}

std::atomic<TPushedMessageProcessor*> processor{nullptr};

}  // namespace

TPushedMessageProcessor::~TPushedMessageProcessor()
{
    if (FTimerID != 0)
        StopTimer();
}

void TPushedMessageProcessor::StartTimer()
{
    // The request comes back through WndProc on the owner thread, which then calls StartTimer
    // again and gets past this test.
    if (!IsOwnerThread()) {
        PostMessage(StartTimerMessage);
        return;
    }
    if (SetTimer(TimerId, TimerInterval))
        FTimerID = TimerId;
    else
        TLogger::GetLogger()->logError("Cannot create timer: ");
}

void TPushedMessageProcessor::StopTimer()
{
    // A failure is logged only if the timer was believed to be running; the identifier is cleared
    // in either case.
    if (!KillTimer(TimerId) && FTimerID != 0)
        TLogger::GetLogger()->logError("Cannot kill timer: ");
    FTimerID = 0;
}

void TPushedMessageProcessor::WndProc(TMessage& message)
{
    if (message.Msg == WM_TIMER) {
        ProcessPushedMessages();
    } else if (message.Msg == StartTimerMessage) {
        // Pushed from another thread: start here unless the queue was emptied meanwhile.
        std::unique_lock lock(queueLock);
        bool pending = !Queue().empty();
        lock.unlock();
        // Several start requests may be waiting, so a timer already running is left alone.
        if (pending && FTimerID == 0)
            StartTimer();
    } else {
        TWindowedObject::WndProc(message);
    }
}

void TPushedMessageProcessor::ProcessPushedMessages()
{
    // A modal box can let timer ticks through while it is open; this keeps a second message from
    // opening on top of it.
    if (FShowingMessage)
        return;
    try {
        std::string text;
        {
            std::lock_guard lock(queueLock);
            auto& queue = Queue();
            TDateTime now = platform::Clock::current().utcNow();
            for (std::size_t i = 0; i < queue.size(); ++i) {
                // Takes the first due message in the order pushed, not the one due earliest. With
                // three queued and only the second due, the text starts "Showing delayed message 2
                // of 3", counted before the removal.
                if (queue[i].ShowAfter < now) {
                    text = Format("Showing delayed message %d of %d:\r\n", {i + 1, queue.size()}) + queue[i].Msg;
                    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
                    if (queue.empty())
                        StopTimer();
                    break;
                }
            }
        }
        if (!text.empty()) {
            // The destructor clears the flag even when showing throws; otherwise no further
            // message would appear.
            struct Showing {
                bool& flag;
                explicit Showing(bool& f) : flag(f) { flag = true; }
                ~Showing() { flag = false; }
            } showing(FShowingMessage);
            ShowInfoMessage(text);
        }
    } catch (const std::exception& e) {
        TLogger::GetLogger()->log("Error processing pushed messages: ", llError, &e);
    }
}

void PushMessage(const std::string& text, int milliseconds)
{
    TPushedMessage message{text, platform::Clock::current().utcNow() + milliseconds / MSecsPerDay};
    // Under the lock, so that the processor cannot be freed between finding it and starting its
    // timer (StartTimer only posts or starts a timer; it never takes the lock).
    std::lock_guard lock(queueLock);
    Queue().push_back(std::move(message));
    // A size of 1 means the queue was empty and the timer idle; later messages are served by the
    // timer already started.
    if (Queue().size() == 1)
        if (TPushedMessageProcessor* p = processor.load())
            p->StartTimer();
}

std::vector<TPushedMessage> PushedMessages()
{
    std::lock_guard lock(queueLock);
    return Queue();
}

TPushedMessageProcessor* PushedMessageProcessor()
{
    return processor.load();
}

void CreatePushedMessageProcessor()
{
    if (!processor.load())
        processor.store(new TPushedMessageProcessor());
}

void FreePushedMessageProcessor()
{
    TPushedMessageProcessor* freed = nullptr;
    {
        std::lock_guard lock(queueLock);
        // Once the pointer is taken out under the lock, PushMessage can no longer find the
        // processor, so it can be deleted after the lock is released. A second call deletes
        // nothing.
        freed = processor.exchange(nullptr);
        Queue().clear();
    }
    delete freed;
}

}  // namespace kelvara
