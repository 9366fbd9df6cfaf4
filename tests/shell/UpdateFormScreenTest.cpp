// The update dialog as a person sees it on a real X display: at its start, with the date field
// chosen, and after a failed check. The grabs are kept as PNG files in the build folder.
#include <QDateEdit>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "shell/HTTPGet.h"
#include "UpdateFormFixture.h"

namespace kelvara {
namespace {

class UpdateFormOnScreen : public test::UpdateFormFixture {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        UpdateFormFixture::SetUp();
    }

    void TearDown() override
    {
        if (QCoreApplication::instance()) UpdateFormFixture::TearDown();
    }
};

// Lets the window system show what was asked.
void Settle()
{
    test::WaitFor([] { return false; }, 200);
}

QImage Grab(QWidget& form, const char* name)
{
    Settle();
    const QImage image = form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromLatin1("update-%1.png").arg(QString::fromLatin1(name)));
    return image;
}

// Every visible widget of the form lies inside it and has at least the room its contents ask for.
void ExpectNothingCut(QWidget& form)
{
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().startsWith("qt_")) continue;
        const QRect area(child->mapTo(&form, QPoint(0, 0)), child->size());
        EXPECT_TRUE(form.rect().contains(area)) << child->objectName().toStdString();
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QRadioButton*>(child) ||
            qobject_cast<QDateEdit*>(child)) {
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << child->objectName().toStdString();
        }
    }
    EXPECT_GE(form.width(), form.minimumSizeHint().width());
    EXPECT_GE(form.height(), form.minimumSizeHint().height());
}

TEST_F(UpdateFormOnScreen, StartDateChosenAndFailedCheck)
{
    TupdateForm& form = Open();
    const QImage start = Grab(form, "start");
    EXPECT_FALSE(start.isNull());
    ExpectNothingCut(form);

    form.dontAsk->setChecked(true);
    Grab(form, "dontask");
    ExpectNothingCut(form);

    quint16 closedPort;
    {
        test::LocalHttpServer gone([](const test::HttpRequest&) { return QByteArray(); });
        closedPort = gone.port();
    }
    TWebSites sites;
    sites.QuorvaneHomePage = "http://127.0.0.1:" + std::to_string(closedPort);
    SetWebSites(sites);
    form.checkWeb->setChecked(true);
    form.okButton->click();
    ASSERT_TRUE(test::WaitFor([&] { return !form.HTTPGet1->Busy(); }, 20000));
    Grab(form, "error");
    ExpectNothingCut(form);
    EXPECT_EQ(form.okButton->text(), "Close");
}

}  // namespace
}  // namespace kelvara
