/*
 * Sends a support request through the handler that InstallOutlookSupportEmail puts behind
 * TSupportEmail::current(), and checks that it arrives at the fake mail composer. The loader unit
 * and the writer path are set up before the handler is used.
 */
#include <gtest/gtest.h>

#include "OutlookAutomation/MailDraft.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/gui/OutlookSupportEmail.h"
#include "support/LoggingFixture.h"
#include "support/MailFixtures.h"

namespace kelvara {
namespace {

using OutlookSupportEmailTest = test::LoggingTestBase;

// The main window's request, as its help command 11 makes it, reaches the mail composer; the
// window's documents stay where they are.
TEST_F(OutlookSupportEmailTest, TheMainWindowsRequestReachesTheMailComposer)
{
    InitializeRedemptionLoaderUnit();
    theRedemptionLoader()->SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
    outlook::SetEmlWriterPath(KELVARA_EML_WRITER);
    test::FakeMailComposer composer(root());
    const auto document = root().writeFile("home/Documents/team.kvr", "<settings/>");
    InstallOutlookSupportEmail();

    TSupportEmail::current().SendEmail(
        {"support@quorvane.com", "Kelvara", "3.7.0.0", true,
         [&](std::vector<TEmailAttachment>& files) { files.push_back({document.string(), false}); }});

    // Taken down in the reverse order, so the handler is gone before the loader it relies on.
    UninstallOutlookSupportEmail();
    FinalizeRedemptionLoaderUnit();
    const auto args = composer.arguments();
    // With a single attachment there are 1 + 2 + 2 + 2 + 1 = 8 arguments, the file at index 6 and
    // the address last.
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[2], "Kelvara application support request");
    EXPECT_EQ(args[6], document.string());
    EXPECT_EQ(args[7], "support@quorvane.com");
    EXPECT_TRUE(std::filesystem::exists(document));
}

}  // namespace
}  // namespace kelvara
