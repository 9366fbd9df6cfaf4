/*
 * Runs the About box on a "program" folder made under the test root, switching its tabs and
 * clicking its buttons, then compares the texts, captions and lifetime it ends up with. The
 * fixture's write() puts files into that folder and box() builds a form that loads from it. A file
 * has to be in place before its tab is first shown, because the form reads it at that moment and
 * keeps the result. The form is held through a QPointer, which turns null on destruction, so the
 * tests can see the box free itself and teardown can delete whatever is left.
 */
#include "shell/gui/About.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Registration.h"
#include "shell/RtfReader.h"
#include "shell/StringLoader.h"
#include "support/IdentityFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// toPlainText() joins paragraphs with a single \n, so a file with \r\n line ends is compared
// against \n.
std::string Text(const QTextEdit* box)
{
    return box->toPlainText().toStdString();
}

// A top-level window that counts the requests to close it.
class CountingWindow : public QWidget {
public:
    int closeRequests = 0;

protected:
    // Accepting the event lets the window hide, which the quit test checks besides the count.
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        event->accept();
    }
};

class AboutTest : public test::IdentityTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        IdentityTestBase::SetUp();
        // The trailing slash matters: file names are appended directly, as in program_ +
        // "whatsnew.txt".
        program_ = (root() / "program").string() + "/";
        fs::create_directories(program_);
        // The application object is shared by the tests; by default Qt would ask it to quit once
        // the last visible window closes.
        qApp->setQuitOnLastWindowClosed(false);
    }

    void TearDown() override
    {
        // Harmless when the box has already freed itself, as box_ is null by then.
        delete box_;
        // Deferred deletions normally wait for an event loop, which is not running here, so they
        // are delivered by hand before the base fixture tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IdentityTestBase::TearDown();
    }

    // Overwrites box_ without deleting the box it held. A test that needs a second box deletes the
    // first one itself, and the returned reference is dead from then on.
    TABox& box(const std::string& folder)
    {
        box_ = createForm<TABox>(nullptr, folder);
        return *box_;
    }
    TABox& box() { return box(program_); }

    void write(const std::string& name, const std::string& content) { root().writeFile("program/" + name, content); }

    std::string program_;
    QPointer<TABox> box_;
};

TEST_F(AboutTest, NamesTheProgramAndReadsNothingBeforeATabIsShown)
{
    write("whatsnew.txt", "notes");
    TABox& b = box();
    EXPECT_EQ(b.windowTitle(), QStringLiteral("About Kelvara"));
    const TRegistration& reg = theRegistration();
    EXPECT_EQ(b.ProductName->text().toStdString(),
              "Kelvara " + reg.version + " (x64)\n\nCopyright \u00A9 2026 Quorvane");
    EXPECT_EQ(b.PageControl->currentWidget(), b.ApplicationTab);
    // Either early read would leave text behind: "notes" from the file written above, or the "does
    // not exist" message for the licence, which was never written.
    EXPECT_TRUE(b.whatsnew->document()->isEmpty());
    EXPECT_TRUE(b.licence->document()->isEmpty());
    EXPECT_EQ(b.PageControl->tabText(1), QStringLiteral("Release Notes"));
    EXPECT_EQ(b.PageControl->tabText(2), QStringLiteral("License Agreement"));
    EXPECT_TRUE(b.whatsnew->isReadOnly());
    EXPECT_EQ(b.whatsnew->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(b.webSiteButton->toolTip(), QStringLiteral("Visit the Quorvane web site"));
}

TEST_F(AboutTest, CaptionAndTabsComeFromTheLanguageFile)
{
    // The file has no entry for the release notes tab, so that one keeps its English caption while
    // the others change. In the window title %s gives way to the program's name.
    const fs::path file = root().writeFile(
        "lang/German.ini",
        "[global]\n190=Über %s\n[TABox]\nApplicationTab.Caption=Anwendung\nlicenceTab.Caption=Lizenz\n"
        "webSiteButton.Caption=&Webseite\n");
    SetStringLoader(std::make_unique<TStringLoader>(file.string()));
    TABox& b = box();
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Über Kelvara"));
    EXPECT_EQ(b.PageControl->tabText(0), QStringLiteral("Anwendung"));
    EXPECT_EQ(b.PageControl->tabText(1), QStringLiteral("Release Notes"));
    EXPECT_EQ(b.PageControl->tabText(2), QStringLiteral("Lizenz"));
    EXPECT_EQ(b.webSiteButton->text(), QStringLiteral("&Webseite"));
}

TEST_F(AboutTest, MissingFilesAreNamedWithTheirFullPath)
{
    TABox& b = box();
    b.PageControl->setCurrentWidget(b.whatsNewTab);
    EXPECT_EQ(Text(b.whatsnew), "File \"" + program_ + "whatsnew.txt\" does not exist.");
    b.PageControl->setCurrentWidget(b.licenceTab);
    EXPECT_EQ(Text(b.licence), "File \"" + program_ + "license.rtf\" does not exist.");
}

TEST_F(AboutTest, EachFileIsReadOnceHoweverOftenItsTabIsShown)
{
    write("whatsnew.txt", "First notes\r\n");
    write("license.rtf", R"({\rtf1\ansi {\b First} licence\par})");
    TABox& b = box();
    // Leaving each tab again makes the second loop below a real second showing.
    for (QWidget* tab : {b.whatsNewTab, b.licenceTab}) {
        b.PageControl->setCurrentWidget(tab);
        b.PageControl->setCurrentWidget(b.ApplicationTab);
    }
    EXPECT_EQ(Text(b.whatsnew), "First notes\n");
    EXPECT_EQ(Text(b.licence), "First licence\n");
    // The first fragment of the first paragraph is the {\b First} group, so the bold survives the
    // conversion from RTF.
    EXPECT_TRUE(b.licence->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);

    // A second read could not go unnoticed: one text would become "Changed", the other the message
    // about a missing file.
    write("whatsnew.txt", "Changed");
    fs::remove(program_ + "license.rtf");
    for (QWidget* tab : {b.whatsNewTab, b.licenceTab}) {
        b.PageControl->setCurrentWidget(tab);
        b.PageControl->setCurrentWidget(b.ApplicationTab);
    }
    EXPECT_EQ(Text(b.whatsnew), "First notes\n");
    EXPECT_EQ(Text(b.licence), "First licence\n");
}

TEST_F(AboutTest, FileNamesAreFoundInAnyCase)
{
    write("WhatsNew.TXT", "notes");
    TABox& b = box();
    b.PageControl->setCurrentWidget(b.whatsNewTab);
    EXPECT_EQ(Text(b.whatsnew), "notes");
}

TEST_F(AboutTest, ButtonsReachTheIdentitysHandlerWithTheirNumbers)
{
    std::vector<std::pair<QObject*, int>> calls;
    theRegistration().onButton = [&calls](QObject* source, int button) { calls.emplace_back(source, button); };
    TABox& b = box();
    b.webSiteButton->click();
    b.otherProductsButton->click();
    // Stops here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(static_cast<QObject*>(b.webSiteButton), 3));
    EXPECT_EQ(calls[1], std::make_pair(static_cast<QObject*>(b.otherProductsButton), 4));

    theRegistration().onButton = nullptr;
    b.webSiteButton->click();  // no handler: nothing happens
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AboutTest, AgreeClosesAndFreesTheBox)
{
    TABox& b = box();
    b.show();
    b.agreeButton->click();
    // Closing only schedules the deletion; this carries it out and leaves b dangling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box_.isNull());
}

TEST_F(AboutTest, QuitClosesTheApplicationsWindowsSoTheMainWindowCanSave)
{
    CountingWindow mainWindow;
    mainWindow.show();
    TABox& b = box();
    b.show();
    b.quitButton->click();
    // The close request may arrive through the event loop, so the test waits for it instead of
    // checking right after the click.
    EXPECT_TRUE(test::WaitFor([&] { return mainWindow.closeRequests > 0; }));
    EXPECT_FALSE(mainWindow.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box_.isNull());
}

TEST_F(AboutTest, TheAboutCommandShowsTheBoxModallyAndFreesIt)
{
    QString shown;
    // Stands in for the dialog's modal loop, which would otherwise block the test until someone
    // closed the box.
    SetModalRunner([&shown](QDialog& dialog) {
        shown = dialog.windowTitle();
        return int(QDialog::Rejected);  // closed by the window's close button or Escape
    });
    ShowAboutBox(nullptr);
    SetModalRunner(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, QStringLiteral("About Kelvara"));
    // The cast gives null for windows of other types, so only an About box left alive fails this.
    for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TABox*>(window), nullptr);
}

// Whatever the files hold, the box shows what could be read or why nothing could.
TEST_F(AboutTest, BrokenFilesShowWhatCouldBeRead)
{
    // Goes 50 groups past the reader's limit. The text inside is dropped, yet the closing braces
    // still have to be matched, or "License" after them would be lost as well: "MIT " plus
    // "License" remains.
    const int deep = TRtfReader::MaxGroupDepth + 50;
    const struct {
        const char* name;
        std::string content;
        std::string shown;
    } cases[] = {
        {"truncated", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 MIT License\par Permission is he)",
         "MIT License\nPermission is he"},
        {"unbalanced", R"({\rtf1\ansi MIT}} License}\par)", "MIT License\n"},
        {"too-deep", "{\\rtf1 MIT " + std::string(deep, '{') + "lost" + std::string(deep, '}') + "License}",
         "MIT License"},
        {"not-rtf", "MIT License\r\n\r\nPermission is hereby granted", "MIT License\n\nPermission is hereby granted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("license.rtf", c.content);
        TABox& b = box();
        b.PageControl->setCurrentWidget(b.licenceTab);
        EXPECT_EQ(Text(b.licence), c.shown);
        // The next round needs a new box, as this one has already read its licence.
        delete box_;
    }
}

TEST_F(AboutTest, FilesThatCannotBeReadShowTheReasonNamingThem)
{
    const std::string fifo = program_ + "whatsnew.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody writes: reading it would wait for ever
    fs::create_directories(program_ + "license.rtf");
    TABox& b = box();
    b.PageControl->setCurrentWidget(b.whatsNewTab);
    b.PageControl->setCurrentWidget(b.licenceTab);
    EXPECT_THAT(Text(b.whatsnew), HasSubstr(fifo));
    EXPECT_THAT(Text(b.licence), HasSubstr(program_ + "license.rtf"));

    // The pipe has to go first, because opening it for writing would block without a reader.
    fs::remove(fifo);
    // One byte over the limit. The length check below shows that a short message appears and not
    // the file's contents.
    write("whatsnew.txt", std::string(TABox::MaxTextFileSize + 1, 'x'));
    delete box_;
    TABox& again = box();
    again.PageControl->setCurrentWidget(again.whatsNewTab);
    EXPECT_THAT(Text(again.whatsnew), HasSubstr(fifo));
    EXPECT_LT(again.whatsnew->toPlainText().size(), 1000);
}

TEST_F(AboutTest, TheInstalledTextsAndPicturesLoad)
{
    TABox& b = box(std::string(KELVARA_DATA_DIR) + "/install/");
    EXPECT_FALSE(b.banner->pixmap().isNull());
    EXPECT_FALSE(b.ProgramIcon->pixmap().isNull());
    b.PageControl->setCurrentWidget(b.whatsNewTab);
    b.PageControl->setCurrentWidget(b.licenceTab);
    EXPECT_THAT(Text(b.whatsnew), StartsWith("Kelvara - Release Notes\n"));
    const std::string licence = Text(b.licence);
    EXPECT_THAT(licence, StartsWith("MIT License\n\nCopyright \u00A9 2026 Quorvane\n"));
    EXPECT_THAT(licence, HasSubstr("(the \u201CSoftware\u201D)"));
    EXPECT_THAT(licence, HasSubstr("THE SOFTWARE IS PROVIDED \u201CAS IS\u201D, WITHOUT WARRANTY"));
}

}  // namespace
}  // namespace kelvara
