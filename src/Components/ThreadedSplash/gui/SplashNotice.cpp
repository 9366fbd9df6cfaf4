#include "Components/ThreadedSplash/gui/SplashNotice.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace kelvara {

namespace {

class ThreadedSplashNotice final : public TSplashNotice {
public:
    explicit ThreadedSplashNotice(const std::string& text)
    {
        splash_.SetCenter(true);
        splash_.SetTopmost(true);
        splash_.SetImage(SplashNoticeBitmap(text));
        splash_.Show();
    }
    ~ThreadedSplashNotice() override { splash_.Hide(); }

private:
    TRVThreadedSplashscreen splash_;
};

}  // namespace

TSplashBitmap SplashNoticeBitmap(const std::string& text)
{
    const QString qtext = QString::fromStdString(text);
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(qtext) + 10, 35, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(5, 5 + metrics.ascent(), qtext);
    }
    TSplashBitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bitmap.at(x, y) = image.pixel(x, y) & 0xFFFFFF;
    return bitmap;
}

std::unique_ptr<TSplashNotice> CreateThreadedSplashNotice(const std::string& text)
{
    return std::make_unique<ThreadedSplashNotice>(text);
}

void InstallThreadedSplashNotices()
{
    // The splash is an X window of its own: it shows where the program's windows are, on an X
    // display, and nowhere else (an offscreen run has no screen to show it on).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        SetSplashNoticeFactory(CreateThreadedSplashNotice);
}

}  // namespace kelvara
