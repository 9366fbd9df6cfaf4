// The chart window headless: the user-information dialog of a first run, the document into the
// window and back, the command line through the window, the attachments of a support e-mail, and
// documents with bad rows.
#include "chart/ChartWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "CommonUtils/gui/QtMessageDialogs.h"
#include "platform/Registry.h"
#include "shell/StringLoader.h"
#include "shell/gui/FormTranslation.h"
#include "shell/gui/UpdateForm.h"

#include <gmock/gmock.h>

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using Column = TParticipantModel::Column;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class ChartWindowTest : public ChartWindowTestBase {
protected:
    // The window closed and started anew for a user who has chosen language.
    void restartIn(const std::string& language)
    {
        form.reset();
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
        writeUser("Ann", "London", language);
        InitializeRegistrationUnit();
        start();
    }

    std::string write(const std::string& file, const std::string& bytes)
    {
        const std::string path = (root().path() / file).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A chart of five participants as the window saves it, with the first value of element
    // replaced by text (a hand edit, another program, a bad disk).
    std::string fiveRowsWith(const std::string& element, const std::string& text)
    {
        const std::string path = (root().path() / "five.kvr").string();
        writeDocument({{"Ana", "Lisbon", Greenwich, "UK"},
                       {"Ben", "Leeds", Greenwich, "UK"},
                       {"Cai", "Mumbai", Calcutta, "DST OFF"},
                       {"Dee", "Austin", Greenwich, "DST OFF"},
                       {"Eve", "Porto", Greenwich, "UK"}},
                      path);
        std::string xml = ReadFile(path);
        const std::string open = "<" + element + ">";
        const std::size_t from = xml.find(open) + open.size();
        return xml.replace(from, xml.find('<', from) - from, text);
    }

    struct BadDocument {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Documents that cannot be shown whole, and what their message says is wrong.
    std::vector<BadDocument> badDocuments()
    {
        return {
            {"end beyond the calendar", fiveRowsWith("endDay", "3000000"),
             "Row 1 (\"Ana\"): the end of the business day, 3000000, is not a time of day."},
            {"end far beyond it", fiveRowsWith("endDay", "1e308"), "the end of the business day, 1E+308,"},
            {"start not a number", fiveRowsWith("startDay", "NaN"), "Row 1 (\"Ana\"): the start of the business day"},
            {"a web page", "<html><head><title>Team</title></head><body><p>Call at nine</p></body></html>",
             "not a settings document: its root element is \"html\""},
            {"a file registry",
             "<?xml version=\"1.0\"?>\n<TFileRegistry><Data><item classname=\"TDefaultFormDataKVR\"/></Data>"
             "</TFileRegistry>\n",
             "its root element is \"TFileRegistry\""},
        };
    }

    // The window shows what it showed, under the same title, unmarked, and the one message names
    // the file and what is wrong with it.
    void expectRefused(const std::string& path, const BadDocument& bad, const std::vector<std::string>& rows,
                       const std::string& title)
    {
        EXPECT_EQ(names(), rows);
        EXPECT_EQ(form->windowTitle().toStdString(), title);
        EXPECT_FALSE(form->hasChanged());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].type, mtError);
        EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\"" + path + "\""));
        EXPECT_THAT(dialogs.shown[0].text, HasSubstr(bad.reason));
        EXPECT_EQ(ReadFile(path), bad.bytes);
        dialogs.shown.clear();
    }
};

// ---------------------------------------------------------------------------------------------
// User information

TEST_F(ChartWindowTest, AFirstRunAsksWhoTheUserIsUntilValidInput)
{
    writeUser("", "");  // only the language: the name is "Me", the location the country and "?"
    std::string shownName, shownLocation;
    answerUser = [&](TuserForm& dialog) {
        shownName = dialog.Name->text().toStdString();
        shownLocation = dialog.Location->text().toStdString();
        return int(QDialog::Rejected);
    };
    start();
    EXPECT_EQ(modals, std::vector<std::string>{"userForm"});
    EXPECT_EQ(shownName, "Me");
    EXPECT_EQ(shownLocation, "United Kingdom?");
    // The new document's first row carries the user.
    EXPECT_EQ(names(), std::vector<std::string>{"Me"});
    EXPECT_EQ(cell(0, Column::colLocation), "United Kingdom?");

    // Cancelled: the next start asks again; answered: the reference row takes the answer.
    modals.clear();
    answerUser = [](TuserForm& dialog) {
        dialog.Name->setText("Ana");
        dialog.Location->setText("Lisbon");
        return int(QDialog::Accepted);
    };
    restart();
    EXPECT_EQ(modals, std::vector<std::string>{"userForm"});
    EXPECT_EQ(form->Name(), "Ana");
    EXPECT_EQ(form->Location(), "Lisbon");
    EXPECT_EQ(cell(0, Column::colName), "Ana");
    EXPECT_EQ(cell(0, Column::colLocation), "Lisbon");

    modals.clear();
    restart();
    EXPECT_TRUE(modals.empty());
    EXPECT_EQ(form->Name(), "Ana");
}

TEST_F(ChartWindowTest, TypingInTheDialogReplacesTheNameItShows)
{
    TuserForm dialog;
    dialog.Name->setText("Me");
    dialog.show();
    QCoreApplication::processEvents();
    QTest::keyClicks(dialog.focusWidget(), "Ana");
    EXPECT_EQ(dialog.Name->text().toStdString(), "Ana");
}

TEST_F(ChartWindowTest, TheDialogOpensForTheDefaultNameOrALocationEndingInAQuestionMark)
{
    const struct {
        std::string name, location;
        bool asks;
    } cases[] = {
        {"Me", "Lisbon", true},
        {"Ana", "Portugal?", true},
        {"Ana", "", false},  // an empty location is no guess
        {"Ana", "Lisbon", false},
        {"me", "Lisbon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.location);
        form.reset();
        writeUser(c.name, c.location);
        modals.clear();
        restart();
        EXPECT_EQ(!modals.empty(), c.asks);
    }
}

TEST_F(ChartWindowTest, SetUserInformationRenamesTheReferenceRowOnly)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Sam", "Austin", "(GMT-06:00) Central Time (US & Canada)", "DST OFF"},
                   {"Ana", "Lisbon", Greenwich, "UK"}},
                  {}, 1);
    start();
    answerUser = [](TuserForm& dialog) {
        dialog.Name->setText("Ana Maria");
        dialog.Location->setText("Porto");
        return int(QDialog::Accepted);
    };
    form->Changeuserinformation->trigger();
    EXPECT_EQ(names(), (std::vector<std::string>{"Sam", "Ana Maria"}));
    EXPECT_EQ(cell(1, Column::colLocation), "Porto");
    // A changed row is a changed document, and the chart shows it.
    EXPECT_TRUE(form->hasChanged());
    form->refreshButtonClick();
    EXPECT_THAT(page(), HasSubstr("<b>Name:</b> Ana Maria <b>Location:</b> Porto"));
    // A row added now carries the user's location.
    form->AddUser->trigger();
    EXPECT_EQ(cell(2, Column::colLocation), "Porto");
}

// Another participant made the reference row is not the user: the dialog changes the user's
// values only, and the document, which lost nothing, is not marked.
TEST_F(ChartWindowTest, SetUserInformationKeepsAnotherParticipantMadeTheReference)
{
    writeUser("Ann", "Austin");
    writeDocument({{"Ann", "Austin", Greenwich, "DST OFF"},
                   {"Bob", "Boston", Greenwich, "DST OFF"},
                   {"Cid", "Cairo", Greenwich, "DST OFF"}},
                  {}, 2);
    start();
    answerUser = [](TuserForm& dialog) {
        dialog.Name->setText("Zoe Adams");
        dialog.Location->setText("Oslo");
        return int(QDialog::Accepted);
    };
    form->Changeuserinformation->trigger();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    EXPECT_EQ(cell(2, Column::colLocation), "Cairo");
    EXPECT_EQ(form->Name(), "Zoe Adams");
    EXPECT_EQ(form->Location(), "Oslo");
    EXPECT_FALSE(form->hasChanged());

    // The user's own row made the reference again still carries the earlier values, not the
    // user's present ones: it is left as it is too.
    form->participants.referenceRow = 0;
    answerUser = [](TuserForm& dialog) {
        dialog.Location->setText("Bergen");
        return int(QDialog::Accepted);
    };
    form->Changeuserinformation->trigger();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    EXPECT_EQ(cell(0, Column::colLocation), "Austin");
    EXPECT_EQ(form->Location(), "Bergen");
}

TEST_F(ChartWindowTest, TheNameAndLocationOfAnOlderVersionAreTakenOverOnceFromTheRegistry)
{
    {
        platform::TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(TSettingsCommon::RegistryKey, true));
        reg.WriteString("Name", "Ana");
        reg.WriteString("Location", "Lisbon");
    }
    start();
    EXPECT_EQ(form->Name(), "Ana");
    EXPECT_EQ(form->Location(), "Lisbon");
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists(TSettingsCommon::RegistryKey));  // the values were its last

    // The next run reads them from the per-user values.
    restart();
    EXPECT_EQ(form->Name(), "Ana");
    EXPECT_EQ(form->Location(), "Lisbon");
}

// ---------------------------------------------------------------------------------------------
// The document

TEST_F(ChartWindowTest, TheDocumentGoesIntoTheWindowAndBackUnchanged)
{
    writeUser("Ana", "Lisbon");
    auto doc = newDocument({{"Sam", "Austin", "(GMT-06:00) Central Time (US & Canada)", "United States",
                             EncodeTime(8, 15, 0, 0), EncodeTime(16, 45, 0, 0)},
                            {"Ana", "Lisbon", Greenwich, "UK"},
                            {"Priya", "Mumbai", Calcutta, "DST OFF", EncodeTime(22, 0, 0, 0), EncodeTime(6, 0, 0, 0)}},
                           2);
    doc->includeLegend = true;
    doc->includeParticipants = false;
    doc->fontsize = 11;
    doc->saveToFile(defaultDocument());
    start();
    EXPECT_EQ(names(), (std::vector<std::string>{"Sam", "Ana", "Priya"}));
    EXPECT_EQ(cell(0, Column::colStart), "08:15 AM");
    EXPECT_EQ(cell(2, Column::colEnd), "06:00 AM");
    EXPECT_EQ(cell(0, Column::colDST), "ON");  // United States in July
    EXPECT_EQ(cell(2, Column::colDST), "OFF");
    EXPECT_EQ(form->participants.referenceRow, 2);
    EXPECT_TRUE(form->Includelegend->isChecked());
    EXPECT_FALSE(form->Includeparticipants->isChecked());
    EXPECT_EQ(form->fontSize->value(), 11);
    EXPECT_FALSE(form->hasChanged());

    auto saved = New<TSettings>();
    form->saveSettings(*saved);
    ASSERT_EQ(saved->RowCount(), doc->RowCount());
    for (int row = 0; row < doc->RowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(saved->Row(row).Equals(&doc->Row(row)));
    }
    EXPECT_EQ(saved->referenceRow, 2);
    EXPECT_TRUE(saved->includeLegend);
    EXPECT_FALSE(saved->includeParticipants);
    EXPECT_EQ(saved->fontsize, 11);
}

// Documents keep zone names of earlier versions whose places have moved to names of their own
// (Istanbul and Minsk to +03:00, Samoa to +13:00): such a row loads, charts by the offset written
// in it and is saved as it was.
TEST_F(ChartWindowTest, ARowInAZoneNameOfAnEarlierVersionLoadsAndChartsAsBefore)
{
    writeUser("Ana", "Lisbon");
    auto doc = newDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"},
                            {"Eli", "Minsk", "(GMT+02:00) Athens, Istanbul, Minsk", "DST OFF"},
                            {"Sam", "Apia", "(GMT-11:00) Midway Island, Samoa", "DST OFF"}});
    doc->saveToFile(defaultDocument());
    start();
    EXPECT_EQ(cell(1, Column::colTimeZone), "(GMT+02:00) Athens, Istanbul, Minsk");
    EXPECT_EQ(cell(2, Column::colTimeZone), "(GMT-11:00) Midway Island, Samoa");
    // 11:00 UTC.
    EXPECT_EQ(cell(1, Column::colTime), "01:00:00 PM");
    EXPECT_EQ(cell(2, Column::colTime), "12:00:00 AM");
    EXPECT_THAT(builtPage(), HasSubstr(">Eli GMT+02:00</a>"));
    EXPECT_THAT(page(), HasSubstr(">Sam GMT-11:00</a>"));
    auto saved = New<TSettings>();
    form->saveSettings(*saved);
    ASSERT_EQ(saved->RowCount(), doc->RowCount());
    for (int row = 0; row < doc->RowCount(); ++row)
        EXPECT_TRUE(saved->Row(row).Equals(&doc->Row(row))) << row;
}

// The user's row of a first start, and every row added after it, takes the machine's zone and the
// rule that keeps it right all year, whatever the machine's state of the day.
TEST_F(ChartWindowTest, AFirstStartGivesTheUsersRowTheRuleOfTheMachinesZone)
{
    writeUser("Ana", "Home");
    const struct {
        const char* machine;
        TDateTime utc;
        std::string zone, rule, dst, time;
    } machines[] = {
        {"America/New_York", EncodeDateTime(2026, 7, 15, 16, 0, 0, 0), "(GMT-05:00) Indiana (East)", "United States",
         "ON", "12:00:00 PM"},
        {"America/New_York", EncodeDateTime(2026, 1, 15, 17, 0, 0, 0), "(GMT-05:00) Indiana (East)", "United States",
         "OFF", "12:00:00 PM"},
        {"Europe/Berlin", EncodeDateTime(2026, 7, 15, 10, 0, 0, 0),
         "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "European Union", "ON", "12:00:00 PM"},
        {"Europe/Dublin", EncodeDateTime(2026, 1, 15, 12, 0, 0, 0), Greenwich, "UK", "OFF", "12:00:00 PM"},
        {"Asia/Kolkata", EncodeDateTime(2026, 7, 15, 6, 30, 0, 0), Calcutta, "DST OFF", "OFF", "12:00:00 PM"},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(std::string(m.machine) + " " + FormatDateTime("yyyy-mm-dd", m.utc));
        form.reset();
        fs::remove(defaultDocument());
        machineAt(m.machine, m.utc);
        restart();
        form->usersTree->AddUserExecute();
        form->usersTree->endEdit();
        ASSERT_EQ(names(), (std::vector<std::string>{"Ana", "Fellow 1"}));
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(cell(row, Column::colTimeZone), m.zone);
            EXPECT_EQ(cell(row, Column::colDSTRule), m.rule);
            EXPECT_EQ(cell(row, Column::colDST), m.dst);
            EXPECT_EQ(cell(row, Column::colTime), m.time);
        }
    }
}

// A machine in Dublin in winter (standard time by Windows' reading of Irish time): the user is in
// Greenwich Mean Time, and senders are charted at their offsets from it.
TEST_F(ChartWindowTest, AMachineInDublinInWinterIsInGreenwichMeanTime)
{
    machineAt("Europe/Dublin", EncodeDateTime(2026, 1, 15, 12, 0, 0, 0));
    writeUser("Ana", "Dublin");
    start({"/TZ=+0530", "/NAME=Ann", "/TZ=+0000", "/NAME=Gmt"});
    form->usersTree->endEdit();
    ASSERT_EQ(names(), (std::vector<std::string>{"Ana", "Ann", "Gmt"}));
    EXPECT_EQ(cell(0, Column::colTimeZone), Greenwich);
    EXPECT_EQ(cell(0, Column::colDSTRule), "UK");
    EXPECT_EQ(cell(0, Column::colDST), "OFF");
    EXPECT_EQ(cell(0, Column::colTime), "12:00:00 PM");
    EXPECT_EQ(cell(1, Column::colTime), "05:30:00 PM");
    EXPECT_EQ(cell(2, Column::colTime), "12:00:00 PM");
    form->refreshButtonClick();
    EXPECT_THAT(page(), HasSubstr(">Ann GMT+05:30</a>"));
}

TEST_F(ChartWindowTest, ADefaultDocumentNeverWrittenByTheWindowKeepsItsFirstRowAndSwitches)
{
    writeUser("Ana", "Lisbon");
    start();
    EXPECT_EQ(names(), std::vector<std::string>{"Ana"});
    EXPECT_TRUE(form->Includelegend->isChecked());
    EXPECT_TRUE(form->Includeparticipants->isChecked());
    EXPECT_EQ(form->fontSize->value(), 6);
    EXPECT_THAT(builtPage(), HasSubstr(">Ana GMT</a>"));
}

// A document opened by name is shown as it is, also after a window whose default document was
// never written by it: one that holds no properties (no UseRTTI: hand-made, or another tool's) or
// no rows has no participants, and Save writes none into it, not the participants shown before.
TEST_F(ChartWindowTest, ADocumentWithoutRowsShowsNoneAndSavesNone)
{
    writeUser("Ana", "Lisbon");
    start();
    ASSERT_EQ(names(), std::vector<std::string>{"Ana"});  // the first run's own first row
    const std::string before = (root().path() / "before.kvr").string();
    writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}}, before);
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"without UseRTTI", "<?xml version=\"1.0\"?>\n<settings><Version>4</Version></settings>\n"},
        {"rows stored as nil", "<?xml version=\"1.0\"?>\n<settings UseRTTI=\"True\"><tzrows IsNil=\"True\"/></settings>\n"},
        {"no properties", "<?xml version=\"1.0\"?>\n<settings UseRTTI=\"True\"/>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bare = write("bare.kvr", c.xml);
        form->openFile(bare);
        EXPECT_THAT(names(), IsEmpty());
        EXPECT_EQ(form->windowTitle().toStdString(), "bare.kvr - Kelvara");
        form->Save1->trigger();
        EXPECT_THAT(ReadFile(bare), Not(HasSubstr("<item>")));
        auto saved = New<TSettings>();
        saved->loadFromFile(bare);
        EXPECT_EQ(saved->RowCount(), 0);
        form->openFile(before);  // the next one opens after a document with a participant
        EXPECT_EQ(names(), std::vector<std::string>{"Sam"});
    }
}

TEST_F(ChartWindowTest, ChangesMarkTheDocumentAndRebuildTheChartSoon)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});
    start();
    ASSERT_FALSE(builtPage().empty());
    EXPECT_FALSE(form->hasChanged());
    form->fontSize->setValue(9);
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(WaitFor([this] { return page().find("FONT-SIZE: 9pt") != std::string::npos; }, 1000));

    // Opening a document sets its font size without marking it.
    const std::string other = (root().path() / "other.kvr").string();
    writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}}, other);
    form->SethasChanged(false);
    form->openFile(other);
    EXPECT_FALSE(form->hasChanged());
    EXPECT_THAT(page(), HasSubstr(" - other.kvr</h3>"));  // rebuilt at once

    form->Includelegend->trigger();
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(form->Includelegend->isChecked());  // the document had it off
}

TEST_F(ChartWindowTest, TheChartsReferenceFollowsItsParticipantWhenRowsAreDeletedOrDragged)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"},
                   {"Tom", "Leeds", Greenwich, "DST OFF"},
                   {"Ana", "Lisbon", Greenwich, "DST OFF"},
                   {"Priya", "Mumbai", Calcutta, "DST OFF"}},
                  {}, 2);
    start();
    const auto reference = [this] {
        form->refreshButtonClick();
        const std::string yellow = "<td align=\"center\" bgcolor=\"yellow\">";
        const std::size_t at = page().find(yellow);
        const std::size_t name = page().find("\">", page().find("<a title=", at));
        return page().substr(name + 2, page().find(' ', name) - name - 2);
    };
    EXPECT_EQ(reference(), "Ana");

    // Two rows above it go: it stays on its participant, now the first row.
    form->usersTree->focusCell(0, Column::colName);
    form->usersTree->selectionModel()->select(form->participants.index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answers = {mrYes};
    form->DelUser->trigger();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ana", "Priya"}));
    EXPECT_EQ(form->participants.referenceRow, 0);
    EXPECT_EQ(reference(), "Ana");

    // Dragged below the other row, it goes with its participant.
    form->usersTree->focusCell(0, Column::colName);
    form->usersTree->usersTreeDragDrop(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Priya", "Ana"}));
    EXPECT_EQ(reference(), "Ana");

    // The reference row itself goes: the first row becomes the reference.
    form->usersTree->focusCell(1, Column::colName);
    dialogs.answers = {mrYes};
    form->DelUser->trigger();
    EXPECT_EQ(form->participants.referenceRow, 0);
    EXPECT_EQ(reference(), "Priya");
}

// What was typed into a cell whose editor is still open belongs to the document: saving writes it,
// a support e-mail sends it, and opening another document or closing the window asks whether to
// save it.
TEST_F(ChartWindowTest, TextTypedIntoAnOpenEditorIsSavedAndAskedFor)
{
    writeUser("Ana", "Lisbon");
    const std::string named = writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}}, (root().path() / "n.kvr").string());
    const std::string other = writeDocument({{"Tom", "Leeds", Greenwich, "DST OFF"}}, (root().path() / "o.kvr").string());
    start({"/F=" + named});
    ASSERT_FALSE(form->hasChanged());
    const auto typeName = [this](const char* name) {
        form->usersTree->focusCell(0, Column::colName);
        QTest::keyClick(form->usersTree, Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(form->usersTree->indexWidget(form->usersTree->currentIndex()));
        ASSERT_TRUE(edit);
        edit->setText(name);
    };

    typeName("Zed");
    form->Save1->trigger();
    auto saved = New<TSettings>();
    saved->loadFromFile(named);
    ASSERT_EQ(saved->RowCount(), 1);
    EXPECT_EQ(saved->Row(0).username, "Zed");
    EXPECT_FALSE(form->hasChanged());

    typeName("Wes");
    std::vector<TEmailAttachment> attached;
    form->getEmailAttachments(attached);
    ASSERT_EQ(attached.size(), 1u);
    ASSERT_TRUE(attached[0].temporary) << "the file on disk lacks the typed name";
    auto sent = New<TSettings>();
    sent->loadFromFile(attached[0].fileName);
    EXPECT_EQ(sent->Row(0).username, "Wes");

    typeName("Yan");
    dialogs.answers = {mrCancel};
    form->openFile(other);
    EXPECT_THAT(names(), ElementsAre("Yan")) << "the open was cancelled";
    typeName("Xia");
    dialogs.answers = {mrCancel};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const Shown& shown : dialogs.shown)
        EXPECT_EQ(shown.text, "Save current settings?");
    EXPECT_THAT(names(), ElementsAre("Xia"));
}

// ---------------------------------------------------------------------------------------------
// Documents are loaded whole or not at all

// From the command line, through File > Open over another document, and from Recent files: a
// document the window cannot show changes nothing, and closing leaves the file as it was.
TEST_F(ChartWindowTest, ADocumentThatCannotBeShownWholeChangesNothingHoweverItIsOpened)
{
    writeUser("Ana", "Lisbon");
    const std::string open = (root().path() / "open.kvr").string();
    for (const BadDocument& bad : badDocuments()) {
        SCOPED_TRACE(bad.name);
        writeDocument({{"Me", "Home", Greenwich, "UK"}});
        writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}, {"Tom", "Leeds", Greenwich, "UK"}}, open);
        const std::string path = write("bad.kvr", bad.bytes);
        restart({"/F=" + path});
        expectRefused(path, bad, {"Me"}, "Untitled - Kelvara");

        form->openFile(open);
        dialogs.files = {path};
        form->Open1->trigger();
        expectRefused(path, bad, {"Sam", "Tom"}, "open.kvr - Kelvara");
        // Saving writes the document that is open, where it came from.
        form->AddUser->trigger();
        form->usersTree->endEdit();
        form->Save1->trigger();
        auto saved = New<TSettings>();
        saved->loadFromFile(open);
        EXPECT_EQ(saved->RowCount(), 3);

        // A recent file damaged since it was last opened: it leaves the list, saying why.
        writeDocument({{"Old", "Oslo", Greenwich, "DST OFF"}}, path);
        form->openFile(path);
        form->openFile(open);
        write("bad.kvr", bad.bytes);
        ASSERT_EQ(form->Recentfiles1->actions()[1]->statusTip().toStdString(), path);
        form->Recentfiles1->actions()[1]->trigger();
        expectRefused(path, bad, {"Sam", "Tom", "Fellow 2"}, "open.kvr - Kelvara");
        ASSERT_EQ(form->Recentfiles1->actions().size(), 1);
        EXPECT_EQ(form->Recentfiles1->actions()[0]->statusTip().toStdString(), open);

        EXPECT_TRUE(form->close());
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(ReadFile(path), bad.bytes);
        auto defaults = New<TSettings>();
        defaults->loadFromFile(defaultDocument());
        ASSERT_EQ(defaults->RowCount(), 3);
        EXPECT_EQ(defaults->Row(0).username, "Sam");
    }
}

// A default document that cannot be shown is kept aside, as one that cannot be read is, and the
// window starts with its own first row.
TEST_F(ChartWindowTest, ADefaultDocumentThatCannotBeShownIsKeptAsideAtStart)
{
    writeUser("Ana", "Lisbon");
    const std::string bytes = fiveRowsWith("endDay", "1e308");
    write("home/Documents/Quorvane/Kelvara/settings.kvr", bytes);
    const std::string backup = (userFolder() / "settings_Backup_0.kvr").string();
    start();
    EXPECT_THAT(names(), ElementsAre("Ana"));
    EXPECT_FALSE(form->hasChanged());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("Cannot load settings from \"" + defaultDocument() + "\": Row 1"));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\"" + defaultDocument() + "\" was kept as \"" + backup + "\""));
    EXPECT_EQ(ReadFile(backup), bytes);

    EXPECT_TRUE(form->close());
    EXPECT_EQ(ReadFile(backup), bytes);
    dialogs.shown.clear();
    restart();
    EXPECT_THAT(names(), ElementsAre("Ana"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// The command line through the window

TEST_F(ChartWindowTest, ASenderFromTheMailAddInBecomesANamedRowOfTheChart)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});
    start({"/TZ=+0530", "/NAME=Tom & \"Jerry\" <tj@example.com>", "/tz=-0800", "/name=Sam"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Ana", "Tom & \"Jerry\" <tj@example.com>", "Sam"}));
    EXPECT_EQ(cell(1, Column::colTimeZone), Calcutta);
    EXPECT_EQ(cell(2, Column::colDSTRule), "DST OFF");
    EXPECT_EQ(cell(2, Column::colDST), "OFF");
    // The last row's name editor was open: ending it keeps the name.
    form->usersTree->endEdit();
    EXPECT_EQ(cell(2, Column::colName), "Sam");
    form->refreshButtonClick();
    EXPECT_THAT(page(), HasSubstr(">Tom &amp; &quot;Jerry&quot; &lt;tj@example.com&gt; GMT+05:30</a>"));
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(dialogs.shown.empty());
}

// A sender at an offset no zone name carries (Adelaide in summer) is charted at that offset,
// whatever the machine's zone, with no location; a value that is no offset is told in words.
TEST_F(ChartWindowTest, ASenderIsChartedAtTheOffsetSentAndABadOffsetIsTold)
{
    writeUser("Ana", "Oslo");
    writeDocument({{"Ana", "Oslo", Greenwich, "DST OFF"}});
    start({"/TZ=+1030", "/NAME=Sender", "/TZ=0530", "/NAME=Lost", "/TZ=+0530", "/NAME=Priya"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Ana", "Sender", "Priya"}));
    EXPECT_EQ(cell(1, Column::colTimeZone), "(GMT+10:30)");
    EXPECT_EQ(cell(1, Column::colDST), "OFF");
    EXPECT_EQ(cell(1, Column::colLocation), "");
    EXPECT_EQ(cell(2, Column::colLocation), "");
    // 11:00 UTC is 09:30 PM at +10:30.
    EXPECT_EQ(cell(1, Column::colTime), "09:30:00 PM");
    form->usersTree->endEdit();
    form->refreshButtonClick();
    EXPECT_THAT(page(), HasSubstr(">Sender GMT+10:30</a>"));
    EXPECT_THAT(page(), HasSubstr("<b>Name:</b> Sender <b>Location:</b>  <b>Time Zone:</b> GMT+10:30"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].type, mtWarning);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\"/TZ=0530\" is no UTC offset"));
}

TEST_F(ChartWindowTest, OtherParametersGoToTheShell)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});
    const std::string doc = writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}}, (root().path() / "d.kvr").string());
    start({"/F=" + doc, "/TZ=+0100", "/X"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Sam", "Fellow 1"}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Invalid command line parameter /X");

    // A document passed by its absolute path, as a file manager or a shell passes it, opens; the
    // chart's own switches still come first.
    dialogs.shown.clear();
    restart({doc, "/tz=+0100"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Sam", "Fellow 1"}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form->windowTitle().toStdString(), "d.kvr (modified) - Kelvara");
}

// The framework's texts that name a program name this one: the web commands of the Help menu and
// the hints the File menu shows in the status bar. No command's text, hint or tip names the
// template's placeholder.
TEST_F(ChartWindowTest, TheMenusCarryTheProgramsName)
{
    start();
    EXPECT_EQ(form->FenwickHomePage1->text(), "Kelvara Home Page");
    EXPECT_EQ(form->Checkwebforupdates1->text(), "Check web for Kelvara updates");
    EXPECT_EQ(form->SubscribetoFenwickupdatelist1->text(), "Subscribe to Kelvara update list");
    EXPECT_EQ(form->Open1->statusTip(), "Open a Kelvara settings file");
    EXPECT_EQ(form->Save1->statusTip(), "Save a Kelvara settings file");
    EXPECT_EQ(form->Saveas1->statusTip(), "Save current Kelvara settings to a new file");
    for (const QAction* action : form->findChildren<QAction*>()) {
        for (const QString& text : {action->text(), action->statusTip(), action->toolTip()}) {
            EXPECT_FALSE(text.contains("Fenwick") || text.contains("xx ")) << text.toStdString();
        }
    }

    // Pointing at "Open..." in its menu shows the hint in the status bar.
    ASSERT_TRUE(form->Open1->showStatusText(form->MainMenu1));
    EXPECT_EQ(form->StatusBar->currentMessage(), "Open a Kelvara settings file");
}

// ---------------------------------------------------------------------------------------------
// Translation

// Every translatable component of the window is translated from a language file that names them
// all, wherever Qt keeps it: below the scroll area's viewport, in the tab widget's stack of pages,
// in the splitter. The file is made from the window itself.
TEST_F(ChartWindowTest, TheWholeWindowIsTranslatedFromALanguageFile)
{
    writeUser("Ann", "London");
    start();
    struct Text {
        std::string name, property, english;
    };
    std::vector<Text> texts;
    std::string file = "[TForm1]\n";
    for (QObject* component : form->findChildren<QObject*>()) {
        // The components of the window: named, and not one of Qt's own parts ("qt_" names). The
        // help panel comes later and translates itself, in a section of its own.
        const QString name = component->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || component == form->helpPanel ||
            (form->helpPanel && form->helpPanel->isAncestorOf(qobject_cast<QWidget*>(component))))
            continue;
        for (const char* property : {"Caption", "Hint"}) {
            const std::optional<std::string> english = GetTranslatableProperty(component, property);
            // A tool button and its action share a name (the button shows the action's text).
            const auto known = [&](const Text& t) { return t.name == name.toStdString() && t.property == property; };
            if (!english || english->empty() || std::any_of(texts.begin(), texts.end(), known))
                continue;
            texts.push_back({name.toStdString(), property, *english});
            file += name.toStdString() + "." + property + "=DE:" + EscapeText(*english) + "\n";
        }
    }
    ASSERT_GT(texts.size(), 40u);
    std::ofstream(userFolder() / "Languages/German.ini", std::ios::binary) << file;
    restartIn("German");

    for (const Text& text : texts) {
        SCOPED_TRACE(text.name + "." + text.property);
        bool translated = false;
        for (QObject* component : form->findChildren<QObject*>(QString::fromStdString(text.name))) {
            const std::string shown = GetTranslatableProperty(component, text.property).value_or("");
            EXPECT_THAT(shown, ::testing::StartsWith("DE:"));
            translated = translated || shown == "DE:" + text.english;
        }
        EXPECT_TRUE(translated);
    }
    EXPECT_EQ(form->File1->title(), "DE:&File");
    EXPECT_EQ(form->AddBut->text(), "DE:Add Row");
    EXPECT_EQ(form->Label1->text(), "DE:Participants");
    EXPECT_EQ(form->PageControl->tabText(0), "DE:&1. Actions");
    // A longer caption may widen its button.
    for (QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_GE(button->maximumWidth(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
            << button->objectName().toStdString();
    EXPECT_THAT(dialogs.shown, IsEmpty());
}

// The Open and Save as dialogs take their title and filter from the window's section; without
// a translation they keep the program's own.
TEST_F(ChartWindowTest, TheFileDialogsAreTranslatedFromALanguageFile)
{
    const auto askedFor = [this](QAction* command) {
        dialogs.files.push_back(std::nullopt);  // cancelled
        command->trigger();
        EXPECT_FALSE(dialogs.fileDialogs.empty());
        return dialogs.fileDialogs.empty() ? TFileDialogRequest{} : dialogs.fileDialogs.back();
    };
    writeUser("Ann", "London");
    start();
    TFileDialogRequest open = askedFor(form->Open1);
    EXPECT_EQ(open.title, "Open");
    EXPECT_EQ(open.filter, "Kelvara charts (*.kvr);;All files (*)");
    EXPECT_FALSE(open.save);
    TFileDialogRequest save = askedFor(form->Saveas1);
    EXPECT_EQ(save.title, "Save as");
    EXPECT_EQ(save.filter, open.filter);
    EXPECT_TRUE(save.save);

    std::ofstream(userFolder() / "Languages/German.ini", std::ios::binary)
        << "[TForm1]\n"
           "OpenDialog.Title=Diagramm öffnen\n"
           "OpenDialog.Filter=Kelvara-Diagramme (*.kvr);;Alle Dateien (*)\n"
           "SaveDialog.Title=Speichern unter\n"
           "SaveDialog.Filter=Kelvara-Diagramme (*.kvr)\n";
    restartIn("German");
    open = askedFor(form->Open1);
    EXPECT_EQ(open.title, "Diagramm öffnen");
    EXPECT_EQ(open.filter, "Kelvara-Diagramme (*.kvr);;Alle Dateien (*)");
    EXPECT_EQ(open.defaultExt, ".kvr");
    EXPECT_EQ(askedFor(form->ToolButton2).title, "Diagramm öffnen");
    save = askedFor(form->Saveas1);
    EXPECT_EQ(save.title, "Speichern unter");
    EXPECT_EQ(save.filter, "Kelvara-Diagramme (*.kvr)");
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.defaultExt, ".kvr");
    EXPECT_EQ(form->defaultExt(), ".KVR");
}

// ---------------------------------------------------------------------------------------------
// Support e-mail attachments

TEST_F(ChartWindowTest, AnUnchangedNamedDocumentIsAttachedAsItIsElseACopyOfTheGrid)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});
    start();
    const std::string copy = (root().path() / "home/.local/share/Quorvane/Kelvara/send_to_settings.kvr").string();
    const auto attached = [this] {
        std::vector<TEmailAttachment> files;
        form->getEmailAttachments(files);
        std::vector<std::string> described;
        for (const TEmailAttachment& file : files)
            described.push_back(file.fileName + (file.temporary ? " (temporary)" : ""));
        return described;
    };
    EXPECT_EQ(attached(), std::vector<std::string>{copy + " (temporary)"});  // the default document has no name

    const std::string named = writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}}, (root().path() / "n.kvr").string());
    form->openFile(named);
    EXPECT_EQ(attached(), std::vector<std::string>{named});

    form->AddUser->trigger();
    form->usersTree->endEdit();
    ASSERT_EQ(attached(), std::vector<std::string>{copy + " (temporary)"});
    auto sent = New<TSettings>();
    sent->loadFromFile(copy);
    ASSERT_EQ(sent->RowCount(), 2);
    EXPECT_EQ(sent->Row(1).username, "Fellow 1");
}

// The log level lasts. A level the command line set holds through start-up and a support e-mail's
// temporary copy, and is not saved; without the switch, the level saved with the document applies
// and stays saved after a support e-mail.
TEST_F(ChartWindowTest, TheLogLevelOfTheCommandLineAndOfTheDocumentLasts)
{
    struct CleanCommandLine {
        ~CleanCommandLine() { platform::SetParamList({}); }
    } clean;
    const auto startWith = [this](std::vector<std::string> params) -> TForm1& {
        form.reset();
        FinalizeLoggingUnit();
        platform::SetParamList(params);
        InitializeLoggingUnit();
        return restart(params);
    };
    const auto sendSupportEmail = [this] {
        form->AddUser->trigger();  // a change: the e-mail attaches a temporary copy of the document
        form->usersTree->endEdit();
        std::vector<TEmailAttachment> files;
        form->getEmailAttachments(files);
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : ReadFile(files[0].fileName);
    };
    const auto closeWindow = [this] {
        dialogs.answers = {mrNo};  // not saved under a name; the default document is written all the same
        EXPECT_TRUE(form->close());
        form.reset();
    };
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});

    startWith({"-loglevel=debug"});
    EXPECT_EQ(GetLogLevel(), llDebug);
    Log("debugging after start-up", lvDebug);
    EXPECT_THAT(sendSupportEmail(), HasSubstr("<LogLevel>llInfo</LogLevel>"));  // the document's
    EXPECT_EQ(GetLogLevel(), llDebug);
    Log("debugging after a support e-mail", lvDebug);
    closeWindow();
    const std::string log = ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("debugging after start-up"));
    EXPECT_THAT(log, HasSubstr("debugging after a support e-mail"));
    EXPECT_THAT(log, Not(HasSubstr("Changed log level from Debug")));
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<LogLevel>llInfo</LogLevel>"));

    auto saved = newDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"}});
    saved->SetLogLevel(llDebug);
    saved->saveToFile(defaultDocument());
    startWith({});
    EXPECT_EQ(GetLogLevel(), llDebug);
    EXPECT_THAT(sendSupportEmail(), HasSubstr("<LogLevel>llDebug</LogLevel>"));
    EXPECT_EQ(GetLogLevel(), llDebug);
    closeWindow();
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<LogLevel>llDebug</LogLevel>"));
}

// ---------------------------------------------------------------------------------------------
// Bad rows

TEST_F(ChartWindowTest, BadRowsStillGiveAChartAndAreLoggedOnce)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Ana", "Lisbon", Greenwich, "DST OFF"},
                   {"Zed", "Nowhere", "(GMT+25:00) Nowhere", "Martian summer"},
                   {"Odd", "", "no zone at all", "DST OFF"}});
    start();
    form->participants.setText(2, Column::colStart, "tea time");
    for (int i = 0; i < 5; ++i)
        form->refreshButtonClick();
    EXPECT_THAT(page(), HasSubstr(">Zed GMT+25:00</a>"));
    EXPECT_THAT(page(), HasSubstr(">Odd GMT</a>"));
    const std::string log = ReadFile(defaultLog());
    const auto count = [&log](const std::string& part) {
        int n = 0;
        for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Cannot read the UTC offset \"25:00\""), 1);
    EXPECT_EQ(count("Unknown daylight-saving rule \"Martian summer\""), 1);
    EXPECT_EQ(count("\"tea time\""), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---------------------------------------------------------------------------------------------
// Help

// F1 opens the manual at the topic of the dialog or open menu that has the keyboard; in the
// window itself it stays the shortcut of Contents.
TEST_F(ChartWindowTest, F1OpensTheTopicOfTheDialogOrMenuThatHasTheKeyboard)
{
    writeUser("Ana", "Lisbon");
    TForm1& window = start();
    window.show();
    const std::string manual = ApplicationHelpFile();
    ASSERT_THAT(manual, testing::EndsWith("kelvapp.chm"));
    struct Case {
        const char* where;
        std::function<QWidget*()> open;  // what has the keyboard
        std::string opened;
    };
    const Case cases[] = {
        {"participant grid", [&] { return window.usersTree; }, HelpPageUrl(manual, HH_DISPLAY_TOC)},
        {"File menu", [&] { window.File1->popup(QPoint(10, 10)); return window.File1; },
         HelpContextUrl(manual, hcFileMenu)},
        {"Help menu", [&] { window.Help1->popup(QPoint(10, 10)); return window.Help1; },
         HelpContextUrl(manual, hcHelpMenu)},
        {"User Information dialog",
         [&] {
             auto* user = new TuserForm(&window);
             user->setAttribute(Qt::WA_DeleteOnClose);
             user->show();
             return user->Location;
         },
         HelpContextUrl(manual, hcUserInformation)},
        {"web update dialog", [] { return createForm<TupdateForm>()->checkWeb; }, HelpContextUrl(manual, hcUpdateDialog)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget* target = c.open();
        target->activateWindow();
        target->setFocus();
        QCoreApplication::processEvents();
        help.shown.clear();
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_THAT(help.shown, ElementsAre(c.opened));
        if (target->window() != &window) target->window()->close();
        QCoreApplication::processEvents();
    }
    EXPECT_THAT(dialogs.shown, IsEmpty());
}

// An error with a topic of its own (a broken text in a language file) opens that topic on F1 in
// the box that shows it.
TEST_F(ChartWindowTest, F1InAnErrorBoxOpensTheErrorsTopic)
{
    TForm1& window = start();
    window.show();
    TQtMessageDialogs boxes;
    TMessageDialogs::setCurrent(&boxes);
    help.shown.clear();
    QString shownText;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        shownText = box->findChild<QLabel*>("qt_msgbox_label")->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F1);
        box->close();
    });
    RunGuarded([] { throw EUnescapeError("Invalid escape sequence\r\n\r\n\\q"); });
    TMessageDialogs::setCurrent(&dialogs);
    EXPECT_TRUE(shownText.startsWith("Invalid escape sequence")) << shownText.toStdString();
    EXPECT_THAT(help.shown, ElementsAre(HelpContextUrl(ApplicationHelpFile(), hcLanguageText)));
}

}  // namespace
}  // namespace kelvara::test
