// The chart program's "write to support" and "send settings": the program's units install the
// support e-mail through the mail automation, so the main window's request reaches the user's
// mail program (a recording xdg-email) with the draft kept in the drafts folder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutlookAutomation/MailDraft.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/TemporaryAttachments.h"
#include "platform/KnownFolders.h"
#include "platform/UnitInit.h"
#include "programs/kelvapp/KelvappUnits.h"
#include "shell/gui/MainWindowServices.h"
#include "support/MailFixtures.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

using KelvappSupportEmailTest = test::TempEnvironmentTest;

TEST_F(KelvappSupportEmailTest, TheProgramsRequestsReachTheMailProgram)
{
    test::FakeMailComposer composer(root());
    const fs::path document = root().writeFile("home/Documents/team.kvr", "<settings>team</settings>");
    const fs::path unsaved = root().writeFile("home/.local/share/unsaved.kvr", "<settings>unsaved</settings>");
    platform::FillWindowsFoldersFromXdg();
    platform::UnitInitList units;
    AddKelvappUnits(units);
    units.initialize();
    // The libraries lie beside the chart program, not beside this test.
    theRedemptionLoader()->SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
    outlook::SetEmlWriterPath(KELVARA_EML_WRITER);

    for (const bool toSupport : {true, false}) {
        SCOPED_TRACE(toSupport);
        TSupportEmail::current().SendEmail({"support@quorvane.com", "Kelvara", "3.7.0.0", toSupport,
                                            [&](std::vector<TEmailAttachment>& files) {
                                                files.push_back({document.string(), false});
                                                if (toSupport) files.push_back({unsaved.string(), true});
                                            }});
        const std::vector<std::string> args = composer.arguments();
        ASSERT_GE(args.size(), 7u);
        EXPECT_EQ(args[2], toSupport ? "Kelvara application support request" : "Kelvara settings file");
        EXPECT_EQ(args[6], document.string());
        if (toSupport) {
            EXPECT_EQ(fs::path(args[8]).filename(), "unsaved.kvr");
            EXPECT_EQ(args[8].rfind(TemporaryAttachmentsFolder(), 0), 0u) << args[8];
            EXPECT_EQ(args.back(), "support@quorvane.com");
        } else {
            EXPECT_EQ(args.back(), document.string());  // no recipient for the settings
        }
    }
    std::size_t drafts = 0;
    for (const auto& entry : fs::directory_iterator(outlook::DraftsFolder())) drafts += entry.path().extension() == ".eml";
    EXPECT_EQ(drafts, 2u);
    units.finalize();
    EXPECT_TRUE(fs::exists(document));
}

}  // namespace
}  // namespace kelvara
