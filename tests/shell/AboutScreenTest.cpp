// The About box as a person sees it on a real X display, with the texts and pictures that are
// installed beside the program. Each tab is grabbed to a PNG file in the build folder
// (about-application.png, about-release-notes.png, about-licence.png) for a look.
#include "shell/gui/About.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/IdentityFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

void Settle()
{
    test::WaitFor([] { return false; }, 200);
}

QImage Grab(QWidget& window, const char* name)
{
    Settle();
    const QImage image = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromLatin1("about-%1.png").arg(QString::fromLatin1(name)));
    return image;
}

// Whether the widget's area in the grab holds more than one colour.
bool HasInk(const QImage& image, const QWidget& widget)
{
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    const QRect area = QRect(origin, widget.size()).intersected(image.rect());
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

class AboutOnScreen : public test::IdentityTestBase {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        test::EnsureQtApplication<QApplication>();
        IdentityTestBase::SetUp();
    }

    void TearDown() override
    {
        if (QCoreApplication::instance()) IdentityTestBase::TearDown();
    }
};

TEST_F(AboutOnScreen, EveryTabShowsItsContent)
{
    TABox* box = createForm<TABox>(nullptr, std::string(KELVARA_DATA_DIR) + "/install/");
    box->show();
    const QImage application = Grab(*box, "application");
    EXPECT_TRUE(HasInk(application, *box->banner));
    EXPECT_TRUE(HasInk(application, *box->ProgramIcon));
    EXPECT_TRUE(HasInk(application, *box->ProductName));
    // The whole name and copyright line fit beside the icon and the buttons.
    EXPECT_GE(box->ProductName->width(), box->ProductName->fontMetrics().horizontalAdvance("Copyright \u00A9 2026 Quorvane"));

    box->PageControl->setCurrentWidget(box->whatsNewTab);
    EXPECT_TRUE(HasInk(Grab(*box, "release-notes"), *box->whatsnew->viewport()));
    box->PageControl->setCurrentWidget(box->licenceTab);
    EXPECT_TRUE(HasInk(Grab(*box, "licence"), *box->licence->viewport()));
    EXPECT_TRUE(box->licence->verticalScrollBar()->isVisible());
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kelvara
