// A minimal main window for tests: a document class registered as "TSettings" with one value, and
// a TdefaultForm subclass that records the calls of its virtual operations and edits that value in
// a line edit on its first page (the note "unshowable" it cannot show).
#pragma once

#include <QDropEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include "Common/Registration.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/persistence/ClassRegistry.h"
#include "shell/gui/DefaultForm.h"

namespace kelvara::test {

class TSettings : public TSettingsBase {
    KELVARA_CLASS(TSettings, TSettingsBase)

public:
    std::int32_t thisVersion() const override { return 1; }
    // Indexes not listed here are answered by the base class.
    std::string str(int index) const override
    {
        switch (index) {
        case 0: return "SOFTWARE\\Quorvane\\Kelvapp";
        case 16: return "RecentFiles";
        case 17: return "Language";
        case 19: return "ShowTips";
        case 20: return "CurrentTip";
        default: return TSettingsBase::str(index);
        }
    }
    std::string note;

protected:
    TSettings() = default;
    // Moves a loaded document's values into this one. The cast is unchecked, so loaded must be a
    // TSettings. A value added to this class needs its own line here, or it would not be taken
    // over.
    void TakeLoaded(TSettingsBase& loaded) override
    {
        TSettingsBase::TakeLoaded(loaded);
        note = static_cast<TSettings&>(loaded).note;
    }
};

// Most overrides log their name before calling the inherited operation, so calls shows the order
// in which operations began, nested ones included.
class TTestMain : public TdefaultForm {
    Q_OBJECT

public:
    explicit TTestMain(QWidget* parent = nullptr) : TdefaultForm(parent)
    {
        setObjectName("TestMain");
        OpenDialog.defaultExt = "*.tdoc";
        OpenDialog.filter = "Test documents (*.tdoc)";
        // Copies the extension and filter, so it has to follow the two assignments above.
        SaveDialog.request() = OpenDialog;
        noteEdit = new QLineEdit(TabSheet1);
        noteEdit->setObjectName("noteEdit");
        auto* layout = new QVBoxLayout(TabSheet1);
        layout->addWidget(noteEdit);
        layout->addStretch();
        // textEdited is emitted for the user's typing but not for setText, so filling the edit in
        // loadSettings does not count as a change.
        connect(noteEdit, &QLineEdit::textEdited, this, [this] { changeOccured(); });
    }

    // The cast is unchecked: it holds only while the window's settings exist and are a TSettings.
    TSettings& document() const { return static_cast<TSettings&>(*getSettings()); }

    // Qt delivers a drop only within a drag the window system runs; tests hand it over directly.
    void drop(QDropEvent* event) { dropEvent(event); }

    std::vector<std::string> calls;
    std::function<void()> onProcessCommandLine;  // runs before the inherited operation
    QLineEdit* noteEdit;

protected:
    void FormCreate() override
    {
        calls.push_back("FormCreate");
        TdefaultForm::FormCreate();
    }
    // Records the menu text at this moment, so a test can tell which language was in force.
    void AfterLanguageLoaded() override { calls.push_back("translated: " + Open1->text().toStdString()); }
    void AfterConstruction() override
    {
        calls.push_back("AfterConstruction");
        TdefaultForm::AfterConstruction();
    }

public:
    void afterCreate() override
    {
        // This entry and "afterCreate done" bracket the inherited operation; whatever it calls is
        // logged between them.
        calls.push_back("afterCreate: " + Open1->text().toStdString());
        TdefaultForm::afterCreate();
        calls.push_back("afterCreate done");
    }
    void openFile(const std::string& filename) override
    {
        calls.push_back("openFile " + filename);
        TdefaultForm::openFile(filename);
    }
    void getEmailAttachments(std::vector<TEmailAttachment>& files) override { files.push_back({"attachment", true}); }
    void createRegistration() override
    {
        calls.push_back("createRegistration");
        // The About box's buttons reach the help dispatch, as in the chart window.
        setTheRegistration(TRegistration::create(
            "Kelvara", "quorvane", "", [this](QObject* source, int which) { onAboutButton(source, which); }, "", "",
            "kelvapp.chm"));
    }
    // The call is logged before the note is tested, so a refused document still leaves an entry.
    // The exception comes before the line edit is changed and before the inherited operation runs.
    void loadSettings() override
    {
        calls.push_back("loadSettings" + std::string(suppressed ? " (suppressed)" : ""));
        if (document().note == "unshowable")
            throw Exception("The note cannot be shown.");
        noteEdit->setText(QString::fromStdString(document().note));
        TdefaultForm::loadSettings();
    }
    // Writes to the settings passed in, which need not be the window's own document, and must be a
    // TSettings for the cast to hold. It leaves no entry in calls.
    void saveSettings(TSettingsBase& settings) override
    {
        static_cast<TSettings&>(settings).note = noteEdit->text().toStdString();
    }
    void processCommandLine() override
    {
        calls.push_back("processCommandLine");
        // An empty std::function throws when called, so the hook is tested first; tests that do
        // not set it get the inherited behaviour alone.
        if (onProcessCommandLine)
            onProcessCommandLine();
        TdefaultForm::processCommandLine();
    }
    void loadRegistry() override
    {
        calls.push_back("loadRegistry");
        TdefaultForm::loadRegistry();
    }
    void saveRegistry() override
    {
        calls.push_back("saveRegistry");
        TdefaultForm::saveRegistry();
    }
    void copyInstallFiles(TCopyInstallFileMode mode) override
    {
        // Any mode other than cifmFirstRun is logged as an upgrade.
        calls.push_back(mode == cifmFirstRun ? "copyInstallFiles first run" : "copyInstallFiles upgrade");
        TdefaultForm::copyInstallFiles(mode);
    }
};

}  // namespace kelvara::test
