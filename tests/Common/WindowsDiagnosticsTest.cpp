// The start-up diagnostics over Windows-shaped records: the version and product-type classifiers
// with their exact log lines, the user report, and the record this machine gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "Common/WindowsDiagnostics.h"

namespace kelvara::test {
namespace {

using platform::TOsInformation;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds the record a case starts from. The default product type 1 makes it a workstation: Os(2,
// 6, 0) is classified as Vista, while Os(2, 6, 0, 3) is Server 2008. Fields not set here keep the
// defaults of TOsInformation.
TOsInformation Os(std::uint32_t platform, std::uint32_t major, std::uint32_t minor, std::uint8_t productType = 1)
{
    TOsInformation os;
    os.Win32Platform = platform;
    os.Win32MajorVersion = major;
    os.Win32MinorVersion = minor;
    os.ProductType = productType;
    // True by default because a 5.2 workstation on another processor is classified as XP 64; the
    // cases for that clear the flag themselves.
    os.NativeProcessorIsX86 = true;
    // VersionLogLines expects this text word for word in the line about the previous GetVersionEx,
    // so the two change together.
    os.LastErrorMessage = "The operation completed successfully.";
    return os;
}

std::vector<std::string> Texts(const std::vector<TLogEntry>& entries)
{
    std::vector<std::string> texts;
    for (const auto& e : entries) texts.push_back(e.Text);
    return texts;
}

TEST(WindowsDiagnostics, VersionClassifier)
{
    struct Case {
        const char* name;
        TOsInformation os;
        TWindowsVersion expected;
    };
    // Takes the record by value, changes that copy and hands it back, so a row can set a further
    // field in place.
    auto with = [](TOsInformation os, auto change) { change(os); return os; };
    // Rows that share platform and numbers show which further field decides. On 4.10 the kernel
    // version 0x0004005A reads as 4 and 0x5A = 90, the numbers of the plain ME row, and gives ME.
    // On 6.2 a product name with 8.1 or Server 2012 R2 lifts the result to the later version, but
    // Windows 10 Pro stays wvWin8. On 5.2 the R2 flag gives 2003 R2; without it, product type and
    // processor separate XP 64 from 2003.
    const Case cases[] = {
        {"95", Os(1, 4, 0), wvWin95},
        {"95 OSR2 B", with(Os(1, 4, 0), [](auto& o) { o.Win32CSDVersion = " B "; }), wvWin95OSR2},
        {"95 OSR2 C", with(Os(1, 4, 0), [](auto& o) { o.Win32CSDVersion = "C"; }), wvWin95OSR2},
        {"98", Os(1, 4, 10), wvWin98},
        {"98 SE", with(Os(1, 4, 10), [](auto& o) { o.Win32CSDVersion = "A"; }), wvWin98SE},
        {"ME by kernel", with(Os(1, 4, 10), [](auto& o) { o.KernelVersion = 0x0004005A; }), wvWinME},
        {"ME", Os(1, 4, 90), wvWinME},
        {"9x beyond ME", Os(1, 4, 95), wvUnknown},
        {"NT 3.1", Os(2, 3, 10), wvWinNT31},
        {"NT 3.5", Os(2, 3, 50), wvWinNT35},
        {"NT 3.51", Os(2, 3, 51), wvWinNT351},
        {"NT 4", Os(2, 4, 0), wvWinNT4},
        {"2000", Os(2, 5, 0), wvWin2000},
        {"XP", Os(2, 5, 1), wvWinXP},
        {"2003 R2", with(Os(2, 5, 2, 3), [](auto& o) { o.ServerR2 = true; }), wvWin2003R2},
        {"XP 64", with(Os(2, 5, 2, 1), [](auto& o) { o.NativeProcessorIsX86 = false; }), wvWinXP64},
        {"2003", Os(2, 5, 2, 3), wvWin2003},
        {"Vista", Os(2, 6, 0), wvWinVista},
        {"2008", Os(2, 6, 0, 3), wvWinServer2008},
        {"7", Os(2, 6, 1), wvWin7},
        {"2008 R2", Os(2, 6, 1, 2), wvWinServer2008R2},
        {"8", Os(2, 6, 2), wvWin8},
        {"8.1 reported as 6.2", with(Os(2, 6, 2), [](auto& o) { o.ProductName = "Windows 8.1 Pro"; }), wvWin81},
        {"2012 R2 reported as 6.2",
         with(Os(2, 6, 2, 3), [](auto& o) { o.ProductName = "Windows Server 2012 R2 Standard"; }), wvWinServer2012R2},
        {"10 without compatibility information",
         with(Os(2, 6, 2), [](auto& o) { o.ProductName = "Windows 10 Pro"; }), wvWin8},
        {"2012", Os(2, 6, 2, 3), wvWinServer2012},
        {"8.1", Os(2, 6, 3), wvWin81},
        {"2012 R2", Os(2, 6, 3, 3), wvWinServer2012R2},
        {"10.0 as reported", Os(2, 10, 0), wvUnknown},
        {"no Windows platform", Os(0, 6, 1), wvUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsVersionName(GetWindowsVersionLogged(c.os, lvInfo).Result), WindowsVersionName(c.expected))
            << c.name;
}

// Entry 0 of GetWindowsVersionLogged is the dump of the record's fields, so a branch that explains
// itself does so from entry 1 on, and the result line comes last.
TEST(WindowsDiagnostics, VersionLogLines)
{
    TOsInformation me = Os(1, 4, 10);
    me.Win32CSDVersion = "  ";
    // Logged as eight hexadecimal digits; it also turns the 4.10 numbers of this record into ME.
    me.KernelVersion = 0x0004005A;
    const auto d = InitSysInfoLogged(me, lvDebug);
    EXPECT_THAT(Texts(d.Entries),
                ElementsAre("InitSysInfo: IsWinNT = False",
                            "GetWindowsVersion: \r\nTrimmedWin32CSDVersion = \r\nWin32Platform = 1\r\n"
                            "KernelVersionHi = 0004005A\r\nWin32MajorVersion = 4\r\nWin32MinorVersion = 10",
                            "GetWindowsVersion = wvWinME"));
    EXPECT_EQ(d.Entries[0].Level, lvDebug);

    // "%.d" writes 0 as "0"; an NT system reports no kernel version.
    EXPECT_THAT(GetWindowsVersionLogged(Os(0, 6, 1), lvInfo).Entries[0].Text,
                HasSubstr("Win32Platform = 0\r\nKernelVersionHi = 00000000\r\n"));

    // The record says 6.2, but the product name holds 8.1, so the minor version is taken as 3, and
    // type 1 then picks wvWin81. The workaround must be logged before the product type line.
    TOsInformation win81 = Os(2, 6, 2);
    win81.ProductName = "Windows 8.1 Enterprise";
    EXPECT_THAT(Texts(GetWindowsVersionLogged(win81, lvInfo).Entries),
                ElementsAre(::testing::_, "  applying workaround for Win8.1 detection forcing Win32MinorVersionEx to 3",
                            "  GetVersionEx signals product type 1 resulting in wvWin81", "GetWindowsVersion = wvWin81"));
    EXPECT_THAT(Texts(GetWindowsVersionLogged(Os(2, 5, 2, 3), lvInfo).Entries),
                ElementsAre(::testing::_, "  previous GetVersionEx resulted in: The operation completed successfully.",
                            "  GetVersionEx signals product type 3 resulting in wvWin2003",
                            "GetWindowsVersion = wvWin2003"));
    // With the R2 flag set, entry 1 already names the result: the flag decides ahead of product
    // type 3, which would give wvWin2003.
    TOsInformation r2 = Os(2, 5, 2, 3);
    r2.ServerR2 = true;
    EXPECT_EQ(GetWindowsVersionLogged(r2, lvInfo).Entries[1].Text, "  GetSystemMetrics(SM_SERVERR2) signals wvWin2003R2");
    TOsInformation xp64 = Os(2, 5, 2, 1);
    xp64.NativeProcessorIsX86 = false;
    EXPECT_EQ(GetWindowsVersionLogged(xp64, lvInfo).Entries[1].Text,
              " wProcessorArchitecture is not INTEL and wProductType is workstation resulting in wvWinXP64");
}

TEST(WindowsDiagnostics, ProductTypeClassifier)
{
    struct Case {
        const char* name;
        TWindowsVersion version;
        std::uint32_t major, minor;
        std::uint8_t type;
        // Bits that pick the edition. In the rows 0x2 leads to enterprise or, on 2000, advanced
        // server, 0x80 to datacenter, 0x200 to XP home and 0x400 to web edition. Where two are set
        // their rank shows: 0x82 on 2000 gives datacenter, and 0x402 on 2003 gives enterprise.
        std::uint16_t suite;
        // Matters for NT 4: with service pack 6 the product type and suite decide, while the row
        // with 5 takes its answer from the registry.
        std::uint16_t servicePack;
        // A text here makes the version query count as failed; the classifier logs it and turns to
        // the registry, although the record holds a product type.
        std::string queryError;
        // Consulted when the version branches give no answer. Letter case does not matter: WinNT
        // and winnt both give ptWorkStation. LanmanNT gives ptServer, ServerNT gives
        // ptAdvancedServer, and an unknown text gives ptUnknown.
        std::string registry;
        TNtProductType expected;
        const char* line;  // the line that decided, or that led to the registry
    };
    const Case cases[] = {
        {"NT4 SP6 workstation", wvWinNT4, 4, 0, 1, 0, 6, "", "", ptWorkStation, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {"NT4 SP6 enterprise", wvWinNT4, 4, 0, 3, 0x2, 6, "", "", ptEnterprise, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {"NT4 SP6 server", wvWinNT4, 4, 0, 3, 0, 6, "", "", ptServer, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {"NT4 SP5 by registry", wvWinNT4, 4, 0, 3, 0, 5, "", "LanmanNT", ptServer, "JclCheckWinVersion(5, 1) failed"},
        {"2000 datacenter", wvWin2000, 5, 0, 3, 0x82, 0, "", "", ptDatacenterServer, "IsWin2K returns"},
        {"2000 advanced", wvWin2000, 5, 0, 2, 0x2, 0, "", "", ptAdvancedServer, "IsWin2K returns"},
        {"2000 server", wvWin2000, 5, 0, 3, 0, 0, "", "", ptServer, "IsWin2K returns"},
        {"2000 professional", wvWin2000, 5, 0, 1, 0, 0, "", "", ptProfessional, "IsWin2K returns"},
        {"2000 query fails", wvWin2000, 5, 0, 1, 0, 0, "Access is denied.", "ServerNT", ptAdvancedServer,
         "IsWin2K GetVersionEx failed with Access is denied."},
        {"2003 web edition", wvWin2003, 5, 2, 3, 0x400, 0, "", "", ptWebEdition, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {"2003 blade and enterprise", wvWin2003, 5, 2, 3, 0x402, 0, "", "", ptEnterprise, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {"XP64 workstation", wvWinXP64, 5, 2, 1, 0, 0, "", "", ptProfessional, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {"2003 R2 odd type", wvWin2003R2, 5, 2, 7, 0, 0, "", "WinNT", ptWorkStation,
         "IsWinXP64 or IsWin2003 or IsWin2003R2 unknown product type 7"},
        {"XP home", wvWinXP, 5, 1, 1, 0x200, 0, "", "", ptPersonal, "IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns"},
        {"7 professional", wvWin7, 6, 1, 1, 0, 0, "", "", ptProfessional, "IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns"},
        {"2008 R2 enterprise", wvWinServer2008R2, 6, 1, 3, 0x2, 0, "", "", ptEnterprise, "IsWinServer2008 or IsWinServer2008R2 returns"},
        {"2012 datacenter controller", wvWinServer2012, 6, 2, 2, 0x80, 0, "", "", ptDatacenterServer,
         "IsWinServer2008 or IsWinServer2008R2 returns"},
        {"7 odd type, unknown registry text", wvWin7, 6, 1, 0, 0, 0, "", "Other", ptUnknown,
         "IsWinServer2008 or IsWinServer2008R2 OSVersionInfo.wProductType 0 not server or domain controller"},
        {"later query fails", wvWin7, 6, 1, 1, 0, 0, "Access is denied.", "winnt", ptWorkStation,
         "JclCheckWinVersion(5, 1) GetVersionEx failed with Access is denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOsInformation os = Os(2, c.major, c.minor, c.type);
        os.SuiteMask = c.suite;
        os.ServicePackMajor = c.servicePack;
        os.VersionQueryError = c.queryError;
        os.RegistryProductType = c.registry;
        const auto d = GetNtProductTypeLogged(os, c.version, lvInfo);
        EXPECT_EQ(NtProductTypeName(d.Result), NtProductTypeName(c.expected));
        const auto texts = Texts(d.Entries);
        // Looks for the line anywhere in the log, because its position and its neighbours differ
        // from branch to branch.
        EXPECT_THAT(texts, ::testing::Contains(c.line));
        EXPECT_EQ(texts.back(), "NtProductType = " + std::string(NtProductTypeName(c.expected)));
    }
}

TEST(WindowsDiagnostics, ProductTypeFromTheRegistryAndItsFailure)
{
    // Type 0 is neither workstation nor server, so both branches decline in turn and the registry
    // text has to decide.
    TOsInformation os = Os(2, 6, 1, 0);
    os.RegistryProductType = std::string("SERVERNT");
    EXPECT_THAT(Texts(GetNtProductTypeLogged(os, wvWin7, lvInfo).Entries),
                ElementsAre("IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 product type 0 not workstation",
                            "IsWinServer2008 or IsWinServer2008R2 OSVersionInfo.wProductType 0 not server or domain "
                            "controller",
                            "  read prodcut from registry: SERVERNT", "NtProductType = ptAdvancedServer"));
    // Failure stores an error in place of a value. The log then ends with an entry at lvError
    // instead of the usual result line, although lvInfo was handed in.
    os.RegistryProductType = platform::TQueried<std::string>::Failure("Registry key not found");
    const auto d = GetNtProductTypeLogged(os, wvWin7, lvInfo);
    EXPECT_EQ(d.Result, ptUnknown);
    EXPECT_EQ(d.Entries.back(), (TLogEntry{lvError, "cannot get NtProductType: Registry key not found"}));
}

// The report is one text with a line for each query. A failed query puts its message in its own
// line, and the lines after it still follow.
TEST(WindowsDiagnostics, UserReport)
{
    TOsInformation os;
    os.InteractiveUser = std::string("OFFICE\\pat");
    // Groups are looked up by number: 544 fills IsAdministrator, 545 IsUser and 547 IsPowerUser.
    // Groups without an entry here come out as False.
    os.GroupMembership[544] = true;
    os.GroupMembership[545] = true;
    os.GroupMembership[547] = platform::TQueried<bool>::Failure("Access is denied.");
    os.Elevated = true;
    const auto d = GetUserInfoReport(os);
    const std::string expected =
        "Interactive user name = OFFICE\\pat\r\n  IsAdministrator = True\r\n  IsUser = True\r\n  IsGuest = False\r\n"
        "  IsPowerUser = Cannot get function value for IsPowerUser: Access is denied.\r\n"
        "  IsAccountOperator = False\r\n  IsSystemOperator = False\r\n  IsPrintOperator = False\r\n"
        "  IsBackupOperator = False\r\n  IsReplicator = False\r\n  IsRASServer = False\r\n"
        "  IsPreWin2000CompAccess = False\r\n  IsRemoteDesktopUser = False\r\n"
        "  IsNetworkConfigurationOperator = False\r\n  IsIncomingForestTrustBuilder = False\r\n"
        "  IsMonitoringUser = False\r\n  IsLoggingUser = False\r\n  IsAuthorizationAccess = False\r\n"
        "  IsTSLicenseServer = False\r\n  IsUACEnabled = False\r\n  IsElevated = True";
    EXPECT_EQ(d.Result, expected);
    // One failed query leaves two entries: first the message being returned, at lvNone, then the
    // same message at lvError.
    EXPECT_THAT(d.Entries, ElementsAre(TLogEntry{lvNone, "  returning Cannot get function value for IsPowerUser: Access is denied."},
                                       TLogEntry{lvError, "Cannot get function value for IsPowerUser: Access is denied."}));

    // The failure of group 547 is still in the record, so just the start of the report and the
    // front entry are checked.
    os.InteractiveUser = platform::TQueried<std::string>::Failure("Access is denied.");
    const auto failed = GetUserInfoReport(os);
    EXPECT_THAT(failed.Result,
                ::testing::StartsWith("Interactive user name = Cannot get function value for QV_GetInteractiveUserName: "
                                      "Access is denied.\r\n"));
    EXPECT_EQ(failed.Entries.front().Level, lvError);
}

// Reads the real record of the machine running the tests, which must not be Windows, and expects
// that no user query fails there.
TEST(WindowsDiagnostics, ThisMachineReportsNoWindowsVersion)
{
    const TOsInformation os = platform::ReadOsInformation();
    EXPECT_EQ(GetWindowsVersionLogged(os, lvInfo).Result, wvUnknown);
    const auto user = GetUserInfoReport(os);
    // The part before the backslash may be empty, the part after it may not. MatchesRegex has to
    // match the whole text, so the closing .* takes the remaining lines.
    EXPECT_THAT(user.Result, ::testing::MatchesRegex("Interactive user name = [^\\\\\r\n]*\\\\[^\r\n]+\r\n.*"));
    EXPECT_TRUE(user.Entries.empty());
    EXPECT_EQ(GetNtProductTypeLogged(os, wvUnknown, lvInfo).Entries.back().Text, "NtProductType = ptUnknown");
}

}  // namespace
}  // namespace kelvara::test
