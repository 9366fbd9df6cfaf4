// On X11 the clipboard keeps no data of its own: the program that copied answers every paste, and
// what it copied is gone when it ends. A program that copies and then has nothing else to do (the
// chart program started with "/CLIP") stays alive through TClipboardHold until another program
// takes the clipboard over.
#pragma once

#include <QObject>

#include <functional>

namespace kelvara {

class TClipboardHold : public QObject {
    Q_OBJECT

public:
    // Calls taken once this program no longer owns the clipboard: when another program takes it,
    // or at the next turn of the event loop when it does not own it now (a platform whose
    // clipboard keeps the data itself, or another program was quicker). Call it after copying.
    void holdUntilTaken(std::function<void()> taken);

private:
    void release();

    std::function<void()> taken_;
};

}  // namespace kelvara
