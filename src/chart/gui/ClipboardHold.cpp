/*
 * Keeps one pending callback and runs it once, on whichever comes first: the clipboard's change
 * signal or a zero timer.
 */
#include "chart/gui/ClipboardHold.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace kelvara {

void TClipboardHold::holdUntilTaken(std::function<void()> taken)
{
    taken_ = std::move(taken);
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            release();
    });
    if (!clipboard->ownsClipboard())
        QTimer::singleShot(0, this, [this] { release(); });
}

void TClipboardHold::release()
{
    // The second of two triggers finds taken_ empty and stops here.
    if (!taken_)
        return;
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    const std::function<void()> taken = std::move(taken_);
    // A moved-from std::function may still hold something; cleared before the call, so taken may
    // start a new hold.
    taken_ = nullptr;
    taken();
}

}  // namespace kelvara
