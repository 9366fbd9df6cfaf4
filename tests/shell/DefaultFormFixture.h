// The set-up of the main-window tests: the framework's units over a temporary root, the test
// document class as "TSettings", scripted prompts, a fake opener and help viewer, and the test
// window made and run through its start-up.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/HelpViewer.h"
#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "UserComponents/FormInfo.h"
#include "platform/CommandLine.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/gui/Application.h"
#include "support/IdentityFixture.h"
#include "support/MainWindowHooks.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingHelpViewer.h"
#include "support/RecordingShellOpen.h"
#include "TestMainWindow.h"

namespace kelvara::test {

struct FormDeleter {
    void operator()(TTestMain* form) const { destroyMainForm(form); }
};
using TestMainPtr = std::unique_ptr<TTestMain, FormDeleter>;

class DefaultFormTestBase : public IdentityTestBase {
protected:
    static void SetUpTestSuite() { EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        IdentityTestBase::SetUp();
        InitializeFormInfoUnit();  // the placement of the forms, as the program starts it
        setTheRegistration(nullptr);  // the window makes its own
        InitializeDefaultFormDataUnit();
        RegisterClasses<TSettings>();
        env().unset("LC_ALL");
        env().unset("LC_MESSAGES");
        env().set("LANG", "en_US.UTF-8");
        Application().Reset();
        TMessageDialogs::setCurrent(&dialogs);
        TShellOpen::setCurrent(&shell);
        THelpViewer::setCurrent(&help);
        platform::SetParamList({});
        // The language is chosen: no dialog unless a test asks for one.
        languages = userFolder() / "Languages";
        std::filesystem::create_directories(languages);
        writeFile(languages / "English.ini", "[global]\n");
        writeFile(languages / "German.ini", "\xEF\xBB\xBF[TTestMain]\nOpen1.Caption=&Öffnen...\n");
        SetModalRunner([this](QDialog& dialog) {
            modals.push_back(dialog.objectName().toStdString());
            if (spinInModal)  // as a real modal loop does: posted calls run while the dialog is open
                QCoreApplication::processEvents();
            if (auto* list = dialog.findChild<QListWidget*>("languages")) {
                const auto items = list->findItems(QString::fromStdString(languageAnswer), Qt::MatchExactly);
                if (items.isEmpty())
                    return int(QDialog::Rejected);
                list->setCurrentItem(items.at(0));
            }
            return int(QDialog::Accepted);
        });
    }

    void TearDown() override
    {
        form.reset();
        test::ResetMainWindowHooks();
        IdentityTestBase::TearDown();
    }

    static void writeFile(const std::filesystem::path& path, const std::string& content)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The per-user values of an earlier run, so that no language dialog comes up.
    void configureLanguage(const std::string& language)
    {
        TFileRegistry& registry = GetAppRegistry(qvaCurrent, frftUser);
        registry.GetOrCreate<TDefaultFormData>().Language = language;
        SaveAppRegistry(qvaCurrent, frftUser);
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
    }

    // Makes the window (the first stage) with these parameters.
    TTestMain& create(std::vector<std::string> params = {})
    {
        platform::SetParamList(std::move(params));
        form.reset(createForm<TTestMain>());
        return *form;
    }

    // Makes the window and runs the second stage.
    TTestMain& start(std::vector<std::string> params = {})
    {
        create(std::move(params));
        EXPECT_TRUE(WaitFor([this] { return contains(form->calls, "afterCreate done") || finalStepRan(); }));
        return *form;
    }

    bool finalStepRan() const { return form && form->acceptDrops(); }

    static bool contains(const std::vector<std::string>& list, const std::string& item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }

    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const Shown& s : dialogs.shown)
            texts.push_back(s.text);
        return texts;
    }

    std::filesystem::path rootPath() { return root().path(); }
    std::filesystem::path userFolder() { return rootPath() / "home/Documents/Quorvane/Kelvara"; }

    RecordingDialogs dialogs;
    RecordingShellOpen shell;
    RecordingHelpViewer help;
    std::filesystem::path languages;
    std::string languageAnswer = "English";
    bool spinInModal = false;
    std::vector<std::string> modals;
    TestMainPtr form;
};

}  // namespace kelvara::test
