// The update dialog's test set-up: the program's identity (IdentityTestBase) with an e-mail
// address, the form-placement unit, message boxes answered without a window, and the maker's site
// pointed at a server of the test.
#pragma once

#include <QApplication>
#include <QPointer>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommonUtils/MessageDialogs.h"
#include "UserComponents/FormInfo.h"
#include "shell/gui/UpdateForm.h"
#include "support/IdentityFixture.h"
#include "support/LocalHttpServer.h"
#include "support/QtApplication.h"

namespace kelvara::test {

// Message boxes answered without a window: confirmations with `answer`, the rest with OK.
class AnsweringDialogs final : public TMessageDialogs {
public:
    int Show(const std::string&, const std::string& text, TMsgDlgType type, unsigned, int) override
    {
        shown.push_back(text);
        return type == mtConfirmation ? answer : mrOk;
    }
    std::vector<std::string> shown;
    int answer = mrNo;
};

class UpdateFormFixture : public IdentityTestBase {
protected:
    void SetUp() override
    {
        EnsureQtApplication<QApplication>();
        IdentityTestBase::SetUp();
        InitializeFormInfoUnit();
        theRegistration().SetEmailAddress("ann b@example.com");
        TMessageDialogs::setCurrent(&dialogs_);
    }

    void TearDown() override
    {
        delete form_.data();
        SetWebSites({});
        TMessageDialogs::setCurrent(nullptr);
        IdentityTestBase::TearDown();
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
