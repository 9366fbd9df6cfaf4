// The install-folder lookup's last resort as a person meets it: the program's Qt message boxes and
// folder browser on a real display, answered by clicking their buttons and typing the folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Common/InstallFolder.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/gui/QtMessageDialogs.h"
#include "platform/Paths.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// What one open modal window looked like, and how it was answered.
struct SeenWindow {
    std::string title, text, startFolder;
};

class InstallFolderScreenTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        LoggingTestBase::SetUp();
        test::EnsureQtApplication<QApplication>();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeInstallFolderUnit();
        // The add-in runs and looks for the chart program, which is nowhere to be found.
        GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
        TMessageDialogs::setCurrent(&dialogs_);
        // Answers each modal window once it is up, as a person would.
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { AnswerOpenWindow(); });
        timer_->start(50);
    }
    void TearDown() override
    {
        delete timer_;
        TMessageDialogs::setCurrent(nullptr);
        ClearInstallFolderCache();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        LoggingTestBase::TearDown();
    }

    void AnswerOpenWindow()
    {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window->property("answered").toBool()) return;
        window->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), {}});
            box->button(QMessageBox::Ok)->click();
        } else if (auto* browser = qobject_cast<QFileDialog*>(window)) {
            seen.push_back({browser->windowTitle().toStdString(),
                            {},
                            browser->directory().absolutePath().toStdString()});
            if (typed.empty()) {
                browser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            browser->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(typed.front()));
            typed.erase(typed.begin());
            browser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        }
    }

    std::vector<SeenWindow> seen;
    std::vector<std::string> typed;  // the folders typed into the browsers in turn; then Cancel

private:
    TQtMessageDialogs dialogs_;
    QTimer* timer_ = nullptr;
};

TEST_F(InstallFolderScreenTest, TheUserIsAskedUntilTheFolderHoldsTheProgram)
{
    root().writeFile("chosen/Kelvara/kelvapp", "program");
    fs::create_directories(root() / "empty");
    typed = {(root() / "empty").string(), (root() / "chosen/Kelvara").string()};
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), (root() / "chosen/Kelvara").string() + "/");

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text.rfind("Error - could not locate Kelvara's install path", 0), 0u) << seen[0].text;
    // The first browser opens at the running module's folder, the next where the user left off.
    EXPECT_EQ(seen[1].startFolder, ExcludeTrailingPathDelimiter(ExtractFilePath(GetModuleFileNameLong())));
    EXPECT_EQ(seen[2].startFolder, (root() / "empty").string());
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].title, "Browse for Kelvara's installation folder");
}

TEST_F(InstallFolderScreenTest, CancelSaysSoAndAborts)
{
    EXPECT_THROW(getAppPathRegistry(qvaKelvara), EAbort);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].title, "Browse for Kelvara's installation folder");
    EXPECT_EQ(seen[2].text, "Cannot set the application path for Kelvara. Aborting.");
}

}  // namespace
}  // namespace kelvara
