// For the start-up benchmark: when the environment variable KELVARA_FIRST_PAINT is set, the line
// "first paint" goes to standard output as soon as the watched widget has painted once, so a
// benchmark can time a program's start to what a person first sees. Header-only, so that the
// benchmark's bare Qt program prints the same line the same way.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace kelvara {

class TFirstPaintProbe final : public QObject {
public:
    // Watches widget (its viewport for a scroll area) when the benchmark asks; else does nothing.
    static void watch(QWidget* widget)
    {
        if (std::getenv("KELVARA_FIRST_PAINT"))
            widget->installEventFilter(new TFirstPaintProbe(widget));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint has reached the screen.
            QTimer::singleShot(0, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
            });
            deleteLater();
        }
        return false;
    }

private:
    explicit TFirstPaintProbe(QObject* parent) : QObject(parent) {}
};

}  // namespace kelvara
