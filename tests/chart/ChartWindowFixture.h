// The chart window made and started as the program makes it, over a temporary root, on a machine
// in London in summer with the clock standing still: the framework's units, the chart document
// class, scripted prompts and dialogs, a recording opener and help viewer.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartFixtures.h"
#include "chart/DefaultFormDataKVR.h"
#include "chart/gui/ChartView.h"
#include "chart/gui/ChartWindow.h"
#include "chart/gui/ParticipantGrid.h"
#include "chart/gui/UserForm.h"
#include "Common/HelpViewer.h"
#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "KvrCommon/Settings.h"
#include "platform/CommandLine.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/gui/Application.h"
#include "support/LoggingFixture.h"
#include "support/MainWindowHooks.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingHelpViewer.h"
#include "support/RecordingShellOpen.h"

namespace kelvara::test {

inline const std::string Calcutta = "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi";

struct ChartRow {
    std::string name, location, zone, rule;
    TDateTime start = EncodeTime(9, 0, 0, 0);
    TDateTime end = EncodeTime(17, 30, 0, 0);
};

struct ChartWindowDeleter {
    void operator()(TForm1* form) const { destroyMainForm(form); }
};

class ChartWindowTestBase : public LoggingTestBase {
protected:
    static void SetUpTestSuite() { EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        clock_ = std::make_unique<ScopedFixedClock>(EncodeDateTime(2026, 7, 15, 11, 0, 0, 0));
        machineZone_ = std::make_unique<ScopedMachineZone>("Europe/London");
        InitializeLoggingUnit();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        InitializeDefaultFormDataUnit();
        InitializeDefaultFormDataKVRUnit();
        RegisterSettingsClasses();
        env().unset("LC_ALL");
        env().unset("LC_MESSAGES");
        env().set("LANG", "en_GB.UTF-8");
        QLocale::setDefault(QLocale("en_GB"));
        Application().Reset();
        TMessageDialogs::setCurrent(&dialogs);
        TShellOpen::setCurrent(&shell);
        THelpViewer::setCurrent(&help);
        platform::SetParamList({});
        std::filesystem::create_directories(userFolder() / "Languages");
        std::ofstream(userFolder() / "Languages/English.ini", std::ios::binary) << "[global]\n";
        SetModalRunner([this](QDialog& dialog) {
            modals.push_back(dialog.objectName().toStdString());
            if (auto* user = qobject_cast<TuserForm*>(&dialog); user && answerUser)
                return answerUser(*user);
            return int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        form.reset();
        test::ResetMainWindowHooks();
        QLocale::setDefault(QLocale::c());
        SetStringLoader(nullptr);
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        FinalizeLoggingUnit();
        machineZone_.reset();
        clock_.reset();
        LoggingTestBase::TearDown();
    }

    // The per-user values of an earlier run: the language (so no language dialog comes up), and
    // the user unless empty.
    void writeUser(const std::string& name, const std::string& location, const std::string& language = "English")
    {
        auto& data = GetAppRegistry(qvaCurrent, frftUser).GetOrCreate<TDefaultFormDataKVR>();
        data.Language = language;
        data.ShowTips = false;
        if (!name.empty()) {
            data.Name = name;
            data.Location = location;
        }
        SaveAppRegistry(qvaCurrent, frftUser);
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
    }

    // A chart document as the window writes them.
    std::unique_ptr<TSettings> newDocument(const std::vector<ChartRow>& rows, int referenceRow = 0)
    {
        auto doc = New<TSettings>();
        for (const ChartRow& r : rows)
            doc->AddRow(TTZRow::CreateF(r.name, r.location, r.zone, r.start, r.end, r.rule));
        doc->referenceRow = referenceRow;
        doc->includeLegend = false;
        doc->includeParticipants = true;
        doc->fontsize = 6;
        return doc;
    }
    // Writes it as the default document (path empty) or to the path given.
    std::string writeDocument(const std::vector<ChartRow>& rows, const std::string& path = {}, int referenceRow = 0)
    {
        auto doc = newDocument(rows, referenceRow);
        doc->saveToFile(path.empty() ? defaultDocument() : path);
        return doc->current_filename();
    }
    std::string defaultDocument() { return (userFolder() / "settings.kvr").string(); }

    // Makes the window and runs its start-up to the end.
    TForm1& start(std::vector<std::string> params = {})
    {
        platform::SetParamList(std::move(params));
        form.reset(createForm<TForm1>());
        EXPECT_TRUE(WaitFor([this] { return form->Started() || form->acceptDrops(); }));
        // The user-information check follows the second stage in the same turn.
        QCoreApplication::processEvents();
        return *form;
    }

    // Destroys the window as at exit and starts the program again.
    TForm1& restart(std::vector<std::string> params = {})
    {
        form.reset();
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        return start(std::move(params));
    }

    // Puts the machine in another zone and its clock at another instant, for the rest of the test.
    void machineAt(const std::string& zone, TDateTime utc)
    {
        machineZone_.reset();
        clock_.reset();
        clock_ = std::make_unique<ScopedFixedClock>(utc);
        machineZone_ = std::make_unique<ScopedMachineZone>(zone);
    }

    std::string cell(int row, int column) const { return form->participants.text(row, column).toStdString(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (int row = 0; row < form->participants.rowCount(); ++row)
            result.push_back(cell(row, TParticipantModel::colName));
        return result;
    }
    const std::string& page() const { return form->display->lastChartPage(); }
    // The page once the refresh timer has built it.
    const std::string& builtPage() const
    {
        WaitFor([this] { return !page().empty(); });
        return page();
    }

    std::filesystem::path userFolder() { return root().path() / "home/Documents/Quorvane/Kelvara"; }

    RecordingDialogs dialogs;
    RecordingShellOpen shell;
    RecordingHelpViewer help;
    std::vector<std::string> modals;
    std::function<int(TuserForm&)> answerUser;
    std::unique_ptr<TForm1, ChartWindowDeleter> form;

private:
    std::unique_ptr<ScopedFixedClock> clock_;
    std::unique_ptr<ScopedMachineZone> machineZone_;
};

}  // namespace kelvara::test
