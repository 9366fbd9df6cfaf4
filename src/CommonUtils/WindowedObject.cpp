/*
 * Gives an object a message queue and timers on top of Qt's event loop. PostMessage wraps a
 * message in an event for the hidden window, and Qt timers fire on that same window; both paths
 * end in the owner's WndProc. Timer ids chosen by the caller are mapped to Qt's ids, and the
 * owning thread must run an event loop for anything to arrive.
 */
#include "CommonUtils/WindowedObject.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <map>

#include "platform/ThreadHandOver.h"

namespace kelvara {

namespace {

QEvent::Type MessageEventType()
{
    // Registered once, on first use; the static's initialisation is thread-safe, so concurrent
    // first posters get the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(const TMessage& m) : QEvent(MessageEventType()), message(m) {}
    TMessage message;
};

}  // namespace

class TWindowedObject::Window final : public QObject {
public:
    explicit Window(TWindowedObject& owner) : owner_(owner) {}

    bool event(QEvent* e) override
    {
        platform::AcceptHandOver();
        if (e->type() == MessageEventType()) {
            owner_.WndProc(static_cast<MessageEvent*>(e)->message);
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        for (const auto& [id, qtId] : timers)
            if (qtId == e->timerId()) {
                TMessage message{WM_TIMER, id, 0, 0};
                // The handler may call SetTimer or KillTimer and so change the map, which is why
                // the loop is left straight afterwards.
                owner_.WndProc(message);
                return;
            }
    }

    std::map<unsigned, int> timers;  // our timer id -> Qt's

private:
    TWindowedObject& owner_;
};

TWindowedObject::TWindowedObject() : FHWND(std::make_unique<Window>(*this)) {}

TWindowedObject::~TWindowedObject()
{
    // Posted messages that have not arrived die with the window.
    if (FHWND)
        QCoreApplication::removePostedEvents(FHWND.get());
}

bool TWindowedObject::PostMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    auto* event = new MessageEvent(TMessage{msg, wParam, lParam, 0});
    platform::AnnounceHandOver();
    QCoreApplication::postEvent(FHWND.get(), event);
    // Means queued, not handled: WndProc runs later, and its Result does not come back to the
    // poster.
    return true;
}

bool TWindowedObject::IsOwnerThread() const
{
    return FHWND->thread() == QThread::currentThread();
}

bool TWindowedObject::SetTimer(unsigned id, unsigned interval)
{
    if (!IsOwnerThread() || interval == 0)
        return false;
    // Without this, SetTimer(7, 250) after SetTimer(7, 100) would leave the 100 ms Qt timer
    // running with no entry to stop it by. If the new start fails, the old timer is already gone.
    KillTimer(id);
    int qtId = FHWND->startTimer(static_cast<int>(interval));
    if (qtId == 0)
        return false;
    FHWND->timers[id] = qtId;
    return true;
}

bool TWindowedObject::KillTimer(unsigned id)
{
    auto found = FHWND->timers.find(id);
    if (!IsOwnerThread() || found == FHWND->timers.end())
        return false;
    FHWND->killTimer(found->second);
    FHWND->timers.erase(found);
    return true;
}

void TWindowedObject::WndProc(TMessage& message)
{
    message.Result = 0;
}

}  // namespace kelvara
