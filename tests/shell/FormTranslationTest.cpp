/*
 * Checks how LoadForm, LoadCombo and LoadCheckListBox put the texts of a language file into live
 * Qt objects, and what they store back in that file. A test builds a form with English texts, runs
 * a loader over it, then compares the widgets' texts or reads the file afresh. The class name of a
 * form selects the section and the object names give the first part of the keys, so a change of
 * either here must match the language file. The fixture works on a copy below the test's temporary
 * root, so entries added by one test don't reach the next.
 */
#include "shell/gui/FormTranslation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Encoding.h"
#include "shell/StringLoader.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {

// A small dialog with one component of every kind the translation handles.
class TTestForm : public QDialog {
    Q_OBJECT
public:
    TTestForm()
    {
        // The object name differs from the class name. The tests expect the section TTestForm, so
        // it is the class that selects the section, not this name.
        setObjectName("TestForm");
        setWindowTitle("Test form");
        auto* layout = new QVBoxLayout(this);
        // Adding to the layout makes the form the widget's parent and owner. The lambda returns a
        // plain QWidget pointer, so each caller casts back to the type it has just created.
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(name);
            layout->addWidget(w);
            return w;
        };
        ok = static_cast<QPushButton*>(add(new QPushButton("&OK"), "OkButton"));
        cancel = static_cast<QPushButton*>(add(new QPushButton("Cancel"), "CancelButton"));
        help = static_cast<QPushButton*>(add(new QPushButton("Help"), "HelpButton"));
        tool = static_cast<QToolButton*>(add(new QToolButton(), "ToolButton1"));
        tool->setText("Tool");
        nameLabel = static_cast<QLabel*>(add(new QLabel("Your name:"), "NameLabel"));
        // The language file does hold a text for this label ("nie"), so a lookup in spite of the
        // empty caption would show as a changed text.
        never = static_cast<QLabel*>(add(new QLabel(""), "NeverLabel"));
        // With an empty object name the key would be ".Caption", which the write-back test looks
        // for and must not find.
        unnamed = static_cast<QLabel*>(add(new QLabel("no name"), ""));
        nameEdit = static_cast<QLineEdit*>(add(new QLineEdit("Your name"), "NameEdit"));
        combo = static_cast<QComboBox*>(add(new QComboBox(), "ChoiceCombo"));
        combo->addItems({"one", "two", "three"});
        list = static_cast<QListWidget*>(add(new QListWidget(), "ChoiceList"));
        list->addItems({"red", "green"});
        // The action and the file dialog are in no layout. They belong to the form through the
        // parent argument alone, and that is enough for LoadForm to reach them.
        open = new QAction("&Open...", this);
        open->setObjectName("OpenAction");
        dialog = new QFileDialog(this, "Open document");
        dialog->setObjectName("OpenDialog");
        dialog->setNameFilters({"Documents (*.kvr)", "All files (*)"});
    }

    QPushButton *ok, *cancel, *help;
    QToolButton* tool;
    QLabel *nameLabel, *never, *unnamed;
    QLineEdit* nameEdit;
    QComboBox* combo;
    QListWidget* list;
    QAction* open;
    QFileDialog* dialog;
};

// The same form after a rename of its class and of one button; the language file has the old names.
class TRenamedForm : public TTestForm, public PreviousNameMap {
    Q_OBJECT
public:
    // The base constructor has already run, so the button exists and its first name is replaced
    // here.
    TRenamedForm() { ok->setObjectName("AcceptButton"); }
    // Class names and component names both go through this function. "AcceptButton" gives
    // "OkButton", so the caption is read from OkButton.Caption; "CancelButton" has no older name
    // and comes back unchanged.
    std::string PreviousName(std::string_view name) const override
    {
        // Qt's meta-object reports the class with its namespace, as kelvara::TRenamedForm. The
        // comparison is with the bare name, so the namespace has to be gone before this is called.
        if (name == "TRenamedForm")
            return "TTestForm";
        if (name == "AcceptButton")
            return "OkButton";
        return std::string(name);
    }
};

// Components that Qt keeps below its own parts: a scroll area's viewport, a tab widget's stack of
// pages, a splitter; and Qt's own parts beside them (a spin box's editor, a button box's buttons).
class TNestedForm : public QWidget {
    Q_OBJECT
public:
    TNestedForm()
    {
        setObjectName("NestedForm");
        auto* layout = new QVBoxLayout(this);
        auto* scroller = new QScrollArea(this);
        scroller->setObjectName("Scroller");
        layout->addWidget(scroller);
        // Created without a parent; setWidget below gives it to the scroll area. Its layout is in
        // place before that call, as QScrollArea requires for the contents to become visible.
        auto* inner = new QWidget;
        inner->setObjectName("Inner");
        auto* innerLayout = new QVBoxLayout(inner);
        deepButton = new QPushButton("Deep button", inner);
        deepButton->setObjectName("DeepButton");
        innerLayout->addWidget(deepButton);
        auto* plain = new QWidget(inner);  // unnamed: passed through
        // Its parent has no name and adds nothing to the key, which is PlainLabel.Caption and not
        // a path through the parents.
        plainLabel = new QLabel("Plain label", plain);
        plainLabel->setObjectName("PlainLabel");
        innerLayout->addWidget(plain);
        scroller->setWidget(inner);

        tabs = new QTabWidget(this);
        tabs->setObjectName("Pages");
        layout->addWidget(tabs);
        auto* sheet = new QWidget;
        sheet->setObjectName("Sheet1");
        // The text given here is held by the tab bar, not by the page, yet it is translated as the
        // page's own caption under Sheet1.Caption.
        tabs->addTab(sheet, "&1. Actions");
        splitter = new QSplitter(sheet);
        splitter->setObjectName("Split");
        // A splitter takes in widgets created with it as their parent. This label becomes widget 0
        // and the unnamed one below widget 1, the index by which the test finds it.
        splitLabel = new QLabel("Participants", splitter);
        splitLabel->setObjectName("SplitLabel");
        new QLabel("Second", splitter);

        size = new QSpinBox(this);
        size->setObjectName("Size");
        size->setValue(6);
        layout->addWidget(size);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        buttons->setObjectName("Buttons");
        layout->addWidget(buttons);
    }

    QPushButton* deepButton;
    QLabel *plainLabel, *splitLabel;
    QTabWidget* tabs;
    QSplitter* splitter;
    QSpinBox* size;
    QDialogButtonBox* buttons;
};

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh language file and a loader already opened on it. Tests that need other
// entries write them to file_ and open a loader of their own.
class FormTranslationTest : public test::LoggingTestBase {
protected:
    // Widgets can't be created before a QApplication exists, so it is made before the first test
    // of the suite.
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        file_ = root() / "Languages/lang-de.ini";
        // copy_file creates no folders and throws when its target's folder is missing, so this has
        // to come first.
        fs::create_directories(file_.parent_path());
        fs::copy_file(KELVARA_TEST_DATA_DIR "/shell/lang-de.ini", file_);
        loader_ = std::make_unique<TStringLoader>(file_.string());
    }

    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the loader goes while logging still
        // runs, and the base class comes last.
        loader_.reset();
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    std::string stored(const std::string& key)
    {
        return TQVMemIniFile(file_.string(), &platform::TEncoding::UTF8()).ReadString("TTestForm", key, "<none>");
    }

    fs::path file_;
    std::unique_ptr<TStringLoader> loader_;
};

TEST_F(FormTranslationTest, TranslatesEveryKindOfComponent)
{
    TTestForm form;
    // Has to come before LoadForm, which replaces the texts. The mark covers one property of one
    // control, not the whole button.
    loader_->MakeUntranslatable(form.cancel, "hint");
    LoadForm(*loader_, &form);
    EXPECT_EQ(loader_->FSection, "TTestForm");
    EXPECT_EQ(form.windowTitle(), "Testformular");
    EXPECT_EQ(form.ok->text(), "&Übernehmen");
    EXPECT_EQ(form.ok->toolTip(), "Übernimmt die Eingaben");  // an empty hint gains a translation
    EXPECT_EQ(form.cancel->toolTip(), "");                     // untranslatable
    EXPECT_EQ(form.cancel->text(), "Cancel");                  // no translation
    EXPECT_EQ(form.nameLabel->text(), "Name:");
    EXPECT_EQ(form.never->text(), "");  // an empty caption is never looked up
    EXPECT_EQ(form.nameEdit->text(), "Ihr Name");
    EXPECT_EQ(form.open->text(), "Ö&ffnen…");
    EXPECT_EQ(form.open->statusTip(), "Öffnet ein Dokument");
    EXPECT_EQ(form.dialog->windowTitle(), "Dokument öffnen");
    // The form starts with two filters and the translation has one. The list is replaced as a
    // whole, so no English filter is left at the end.
    EXPECT_EQ(form.dialog->nameFilters(), QStringList{"Dokumente (*.kvr)"});
}

TEST_F(FormTranslationTest, WriteBackAddsNamedComponentsOnly)
{
    // Must be set before the form is loaded. A caption that the file lacks is then stored with its
    // English text: Cancel has no translation, so CancelButton.Caption becomes "Cancel".
    loader_->writeBack = true;
    TTestForm form;
    LoadForm(*loader_, &form);
    EXPECT_EQ(stored("HelpButton.Caption"), "Help");
    EXPECT_EQ(stored("ToolButton1.Caption"), "Tool");
    EXPECT_EQ(stored("CancelButton.Caption"), "Cancel");
    EXPECT_EQ(stored(".Caption"), "<none>");  // the unnamed label
    EXPECT_EQ(stored("NeverLabel.Caption"), "nie");  // kept as it was, never looked up
}

// Every named component is translated whatever Qt object lies between it and the form; Qt's own
// parts are neither translated nor written back, even where a file names them.
TEST_F(FormTranslationTest, ComponentsBelowQtPartsAreTranslatedAndQtPartsAreNot)
{
    {
        TQVMemIniFile ini(file_.string());
        // The last three entries must have no effect: qt_spinbox_lineedit is the name Qt gives the
        // editor inside a spin box, and the keys without a name would fit any unnamed button,
        // label or edit.
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DeepButton.Caption", "Tiefer Knopf"},
                 {"PlainLabel.Caption", "Schlichtes Etikett"},
                 {"Sheet1.Caption", "&1. Aktionen"},
                 {"SplitLabel.Caption", "Teilnehmer"},
                 {"Size.Hint", "Schriftgröße"},
                 {"qt_spinbox_lineedit.Text", "99"},
                 {".Caption", "Unbenannt"},
                 {".Text", "Unbenannt"},
             })
            ini.WriteString("TNestedForm", key, value);
        // The loader below opens the file by itself, so the entries have to be on disk before it
        // is created.
        ini.UpdateFile();
    }
    TStringLoader loader(file_.string());
    TNestedForm form;
    LoadForm(loader, &form);
    EXPECT_EQ(form.deepButton->text(), "Tiefer Knopf");
    EXPECT_EQ(form.plainLabel->text(), "Schlichtes Etikett");
    EXPECT_EQ(form.tabs->tabText(0), "&1. Aktionen");
    EXPECT_EQ(form.splitLabel->text(), "Teilnehmer");
    EXPECT_EQ(form.size->toolTip(), "Schriftgröße");
    // 99 lies within a spin box's default range of 0 to 99, so if the editor had received the text
    // "99", the value would have changed from 6.
    EXPECT_EQ(form.size->value(), 6);
    EXPECT_EQ(form.buttons->button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_EQ(qobject_cast<QLabel*>(form.splitter->widget(1))->text(), "Second");

    // Written back from a file without translations: the named components, none of Qt's parts.
    const fs::path empty = root() / "Languages/empty.ini";
    // There is no such file in the root yet; writing back creates it.
    TStringLoader writing(empty.string());
    writing.writeBack = true;
    TNestedForm english;
    LoadForm(writing, &english);
    std::vector<std::string> keys;
    TQVMemIniFile(empty.string()).ReadSection("TNestedForm", keys);
    // The list is exact, so a key for one of Qt's parts or for an unnamed label would fail. Size
    // is named but has an empty hint, and no Size.Hint is expected: empty texts are not written.
    EXPECT_THAT(keys, ::testing::UnorderedElementsAre("DeepButton.Caption", "PlainLabel.Caption", "Sheet1.Caption",
                                                      "SplitLabel.Caption"));
}

TEST_F(FormTranslationTest, ItemListsAreCompletedFromEnglishAndWrittenBack)
{
    TTestForm form;
    // No LoadForm has run here. The call gets just the combo box and has to find the form around
    // it to select the section.
    LoadCombo(*loader_, form.combo);
    EXPECT_EQ(loader_->FSection, "TTestForm");
    ASSERT_EQ(form.combo->count(), 3);
    EXPECT_EQ(form.combo->itemText(0), "eins");
    EXPECT_EQ(form.combo->itemText(1), "zwei");
    // The file's list has no third entry, so the English one stays in its place and the count
    // remains 3.
    EXPECT_EQ(form.combo->itemText(2), "three");
    // The items are kept as one string, each ended by a line break. The doubled backslashes in
    // this literal mean that the file holds a visible \r\n, not real control characters.
    EXPECT_EQ(stored("ChoiceCombo.items"), "eins\\r\\nzwei\\r\\nthree\\r\\n");  // whatever writeBack says

    LoadCheckListBox(*loader_, form.list);  // no translation: unchanged, nothing written
    EXPECT_EQ(form.list->item(1)->text(), "green");
    EXPECT_EQ(stored("ChoiceList.items"), "<none>");
}

TEST_F(FormTranslationTest, RenamedFormsAndComponentsUseTheirPreviousNames)
{
    TRenamedForm form;
    LoadForm(*loader_, &form);
    EXPECT_EQ(loader_->FSection, "TTestForm");
    EXPECT_EQ(form.ok->text(), "&Übernehmen");
    EXPECT_EQ(form.windowTitle(), "Testformular");
}

TEST_F(FormTranslationTest, PassThroughLeavesTheFormInEnglish)
{
    // The fixture's loader_ has translations for both texts checked below, so the English results
    // show that this loader alone decides.
    TStringLoader english("");
    TTestForm form;
    LoadForm(english, &form);
    EXPECT_EQ(form.windowTitle(), "Test form");
    EXPECT_EQ(form.ok->text(), "&OK");
}

TEST_F(FormTranslationTest, AMalformedEscapeReachesTheCaller)
{
    TQVMemIniFile ini(file_.string());
    // The file receives bad\1, a backslash followed by a digit, which the loader can't turn back
    // into text.
    ini.WriteString("TTestForm", "NameLabel.Caption", "bad\\1");
    ini.UpdateFile();
    TStringLoader loader(file_.string());
    TTestForm form;
    EXPECT_THROW(LoadForm(loader, &form), EUnescapeError);
}

TEST_F(FormTranslationTest, AdapterMapsTheNamesOntoQt)
{
    TTestForm form;
    // An empty string means that the property exists and is empty; nullopt means that the object
    // has no property of that name, as with Text on a label.
    EXPECT_EQ(GetTranslatableProperty(form.nameLabel, "Hint"), std::optional<std::string>(""));
    EXPECT_EQ(GetTranslatableProperty(form.nameLabel, "Text"), std::nullopt);
    EXPECT_EQ(GetTranslatableProperty(form.dialog, "Title"), std::optional<std::string>("Open document"));
    EXPECT_EQ(GetTranslatableProperty(form.dialog, "Caption"), std::nullopt);
    // The return value tells whether the object has the property at all: a push button has no
    // filter.
    EXPECT_FALSE(SetTranslatableProperty(form.ok, "Filter", "x"));
    EXPECT_TRUE(SetTranslatableProperty(form.combo, "Hint", "Wahl"));
    EXPECT_EQ(form.combo->toolTip(), "Wahl");

    // A tab widget's page: its caption is its tab's text, the tab widget itself has none.
    QTabWidget tabs;
    auto* page = new QWidget;
    tabs.addTab(new QWidget, "First");
    tabs.addTab(page, "Update");
    EXPECT_EQ(GetTranslatableProperty(page, "Caption"), std::optional<std::string>("Update"));
    // The new text must arrive at the tab, index 1 as the page was added second, and leave the
    // page's window title untouched.
    EXPECT_TRUE(SetTranslatableProperty(page, "Caption", "Aktualisierung"));
    EXPECT_EQ(tabs.tabText(1), "Aktualisierung");
    EXPECT_EQ(page->windowTitle(), "");
}

}  // namespace
}  // namespace kelvara

#include "FormTranslationTest.moc"
