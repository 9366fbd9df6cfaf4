// The update dialog's test set-up: the framework units and a fresh identity for "Kelvara" in a
// temporary root, message boxes answered without a window, and the maker's site pointed at a
// server of the test.
#pragma once

#include <QApplication>
#include <QPointer>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/FileRegistry.h"
#include "CommonUtils/MessageDialogs.h"
#include "CommonUtils/SerializableObject.h"
#include "UserComponents/FormInfo.h"
#include "shell/StringLoader.h"
#include "shell/gui/UpdateForm.h"
#include "support/LocalHttpServer.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara::test {

// Message boxes answered without a window: confirmations with `answer`, the rest with OK.
class AnsweringDialogs final : public TMessageDialogs {
public:
    int Show(const std::string&, const std::string& text, TMsgDlgType type, unsigned) override
    {
        shown.push_back(text);
        return type == mtConfirmation ? answer : mrOk;
    }
    std::vector<std::string> shown;
    int answer = mrNo;
};

class UpdateFormFixture : public LoggingTestBase {
protected:
    static void SetUpTestSuite() { EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        InitializeFormInfoUnit();
        GetCurrentApplicationIDProc = [] { return qvaKelvara; };
        setTheRegistration(TRegistration::create("Kelvara", "quorvane", "", {}, "", "", "kelvapp.chm"));
        theRegistration().SetEmailAddress("ann b@example.com");
        TMessageDialogs::setCurrent(&dialogs_);
    }

    void TearDown() override
    {
        delete form_.data();
        SetWebSites({});
        TMessageDialogs::setCurrent(nullptr);
        SetStringLoader(nullptr);
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    // The maker's site is the server.
    void Serve(const LocalHttpServer& server)
    {
        TWebSites sites;
        sites.QuorvaneHomePage = server.url();
        SetWebSites(sites);
    }

    TupdateForm& Open()
    {
        form_ = createForm<TupdateForm>();
        return *form_;
    }

    AnsweringDialogs dialogs_;
    QPointer<TupdateForm> form_;
};

}  // namespace kelvara::test
