// The host's window as a person sees it on a real X display, with the tests' add-in loaded: the
// selected message, the ribbon's buttons or the command bar's buttons and pop-up, and the output.
// KELVARA_GRAB_DIR, when set, receives the grabs as HostWindow-*.png for a look by eye.
#include "mailhost/gui/HostWindow.h"

#include <QApplication>
#include <QDir>
#include <QInputDevice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

#include "mailhost/AddIn.h"
#include "mailhost/MailHost.h"
#include "platform/Registry.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

namespace kelvara::mailhost {
namespace {

QPushButton* ButtonOf(QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

TEST(HostWindowScreen, ShowsTheMessagesAndTheAddInsControls)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    (void)QInputDevice::devices();  // made before the application, so it outlives it at exit
    test::EnsureQtApplication<QApplication>();
    test::TempRoot root;
    // The add-in library keeps its own registry store settings: the user's default place.
    platform::SetRegistryFolder((root / "home/.config/kelvara/registry").string());
    std::vector<std::string> errors;
    const auto error = [&](const std::string& line) { errors.push_back(line); };
    ASSERT_EQ(RegisterLibrary(KVR_TEST_ADDIN, false, [](const std::string&) {}, error), olk::S_OK);

    for (const char* version : {"16.0.0.0", "11.0.0.0"}) {
        SCOPED_TRACE(version);
        HostOptions options;
        options.Version = version;
        options.MailFiles = {std::string(KELVARA_TEST_DATA_DIR) + "/mailhost/rfc5322-a4.eml"};
        MailHost host(options, [](const std::string&) {}, error);
        host.Start();
        HostWindow window(host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        const QImage image = window.grab().toImage();
        if (const char* dir = std::getenv("KELVARA_GRAB_DIR")) {
            image.save(QDir(dir).filePath(QStringLiteral("HostWindow-%1.png").arg(QString::fromLatin1(version).left(2))));
        }
        if (std::string(version) == "16.0.0.0") {
            ASSERT_TRUE(ButtonOf(window, "Ask"));
            ASSERT_TRUE(ButtonOf(window, "Sender"));
        } else {
            QPushButton* sender = ButtonOf(window, "&Sender");
            ASSERT_TRUE(sender);
            const auto popups = window.findChildren<QToolButton*>();
            ASSERT_EQ(popups.size(), 1);
            EXPECT_EQ(popups.front()->text(), "Test");
            QTest::mouseClick(sender, Qt::LeftButton);
            EXPECT_TRUE(window.findChild<QPlainTextEdit*>()->toPlainText().contains("[click] sender_2"));
        }
        host.Shutdown();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    platform::SetRegistryFolder({});
}

}  // namespace
}  // namespace kelvara::mailhost
