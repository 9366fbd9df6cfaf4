/*
 * Classifies Windows from a record of system facts by chains of comparisons, collecting log lines
 * along the way instead of writing them. The detected version selects the branch of the
 * product-type detection, so it has to be determined first; the user report depends on neither.
 * Queries that failed inside the record turn into log text and a fallback or an unknown result.
 * WriteDiagnosis alone hands the collected entries to the logs.
 */
#include "Common/WindowsDiagnostics.h"

#include <array>

#include "CommonUtils/logging/Logger.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// These constants carry the values that the Windows API itself uses for platform, product type and
// suite bits. They are compared with raw fields of the record, so they cannot be renumbered.
constexpr std::uint32_t PlatformWin9x = 1;
constexpr std::uint32_t PlatformNT = 2;
constexpr std::uint8_t NtWorkstation = 1;
constexpr std::uint8_t NtDomainController = 2;
constexpr std::uint8_t NtServer = 3;
constexpr std::uint16_t SuiteEnterprise = 0x0002;
constexpr std::uint16_t SuiteDatacenter = 0x0080;
constexpr std::uint16_t SuitePersonal = 0x0200;
constexpr std::uint16_t SuiteBlade = 0x0400;
constexpr std::string_view CrLf = "\r\n";

// Appends to a vector owned by the caller, held by reference, so it must not outlive that vector.
// Calling the object uses the level fixed at construction; At overrides it for a single entry.
class Entries {
public:
    explicit Entries(std::vector<TLogEntry>& out, TLevels level) : out_(out), level_(level) {}
    void operator()(std::string text) { out_.push_back({level_, std::move(text)}); }
    void At(TLevels level, std::string text) { out_.push_back({level, std::move(text)}); }

private:
    std::vector<TLogEntry>& out_;
    TLevels level_;
};

bool IsServerType(std::uint8_t type) { return type == NtServer || type == NtDomainController; }

bool Has(std::uint16_t mask, std::uint16_t suite) { return (mask & suite) != 0; }

// The text without leading and trailing blanks and control characters.
std::string Trim(std::string_view s)
{
    // The bounds form a half-open range, so a text of blanks alone ends with b equal to e and
    // gives an empty string. The unsigned casts keep bytes from 0x80 up from comparing as negative
    // and being trimmed.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}


}  // namespace

// The enum value is the index into the table, so both must keep the same order and length: wvWin7
// is 17 and names[17] is its text. A value beyond the table reads as unknown.
std::string_view WindowsVersionName(TWindowsVersion v)
{
    static constexpr std::array<std::string_view, 23> names = {
        "wvUnknown", "wvWin95", "wvWin95OSR2", "wvWin98", "wvWin98SE", "wvWinME", "wvWinNT31", "wvWinNT35",
        "wvWinNT351", "wvWinNT4", "wvWin2000", "wvWinXP", "wvWin2003", "wvWinXP64", "wvWin2003R2", "wvWinVista",
        "wvWinServer2008", "wvWin7", "wvWinServer2008R2", "wvWin8", "wvWinServer2012", "wvWin81", "wvWinServer2012R2",
    };
    return v < names.size() ? names[v] : "wvUnknown";
}

// Indexed by enum value like the version names, so a new product type needs its text at the same
// position.
std::string_view NtProductTypeName(TNtProductType t)
{
    static constexpr std::array<std::string_view, 9> names = {
        "ptUnknown", "ptWorkStation", "ptServer", "ptAdvancedServer", "ptPersonal", "ptProfessional",
        "ptDatacenterServer", "ptEnterprise", "ptWebEdition",
    };
    return t < names.size() ? names[t] : "ptUnknown";
}

TDiagnosis<TWindowsVersion> InitSysInfoLogged(const platform::TOsInformation& os, TLevels level)
{
    TDiagnosis<TWindowsVersion> d;
    const bool isNT = os.Win32Platform == PlatformNT;
    d.Entries.push_back({level, Format("InitSysInfo: IsWinNT = %s", {isNT ? "True" : "False"})});
    auto version = GetWindowsVersionLogged(os, level);
    d.Entries.insert(d.Entries.end(), version.Entries.begin(), version.Entries.end());
    d.Result = version.Result;
    return d;
}

TDiagnosis<TWindowsVersion> GetWindowsVersionLogged(const platform::TOsInformation& os, TLevels level)
{
    TDiagnosis<TWindowsVersion> d;
    Entries log(d.Entries, level);
    const std::string csd = Trim(os.Win32CSDVersion);
    // On NT the kernel number is replaced by zero, so the log shows 00000000 there whatever the
    // record holds.
    const std::uint32_t kernel = os.Win32Platform == PlatformNT ? 0 : os.KernelVersion;
    // Makes a single entry of several lines. The arguments alternate between line breaks and
    // values, so a field added to the format needs both, in the same order.
    log(Format("GetWindowsVersion: %s"
               "TrimmedWin32CSDVersion = %s%s"
               "Win32Platform = %.d%s"
               "KernelVersionHi = %.8x%s"
               "Win32MajorVersion = %d%s"
               "Win32MinorVersion = %d",
               {CrLf, csd, CrLf, os.Win32Platform, CrLf, kernel, CrLf, os.Win32MajorVersion, CrLf,
                os.Win32MinorVersion}));

    const std::uint32_t major = os.Win32MajorVersion;
    // A copy, because the 8.1 correction below changes it; the entry above has already logged the
    // number as reported.
    std::uint32_t minor = os.Win32MinorVersion;
    TWindowsVersion& v = d.Result;
    // Stays the answer for combinations that match no branch below, such as major 6 with a minor
    // above 3.
    v = wvUnknown;
    auto signals = [&](TWindowsVersion result) {
        log(Format("  GetVersionEx signals product type %d resulting in ", {os.ProductType}) +
            std::string(WindowsVersionName(result)));
        v = result;
    };
    auto previous = [&] { log("  previous GetVersionEx resulted in: " + os.LastErrorMessage); };

    if (os.Win32Platform == PlatformWin9x) {
        // On this platform only the minor number, the service-pack letter and the kernel number
        // decide. Minor 10 with letter "A" gives wvWin98SE, while kernel 0x0004005A, which is 4
        // and 90 in its two halves, gives wvWinME even though the minor is below 90.
        if (minor < 10) v = (csd == "B" || csd == "C") ? wvWin95OSR2 : wvWin95;
        else if (minor < 90) v = kernel == 0x0004005A ? wvWinME : (csd == "A" || csd == "B") ? wvWin98SE : wvWin98;
        else if (minor == 90) v = wvWinME;
    } else if (os.Win32Platform == PlatformNT) {
        if (major == 3 && minor == 10) v = wvWinNT31;
        else if (major == 3 && minor == 50) v = wvWinNT35;
        else if (major == 3 && minor == 51) v = wvWinNT351;
        else if (major == 4) v = wvWinNT4;
        else if (major == 5 && minor == 0) v = wvWin2000;
        else if (major == 5 && minor == 1) v = wvWinXP;
        else if (major == 5 && minor == 2) {
            // The order matters: the R2 flag wins over the processor test, and the 64-bit XP,
            // which shares version 5.2 with the server, is recognised only as a workstation on a
            // processor that is not x86.
            if (os.ServerR2) {
                log("  GetSystemMetrics(SM_SERVERR2) signals wvWin2003R2");
                v = wvWin2003R2;
            } else if (!os.NativeProcessorIsX86 && os.ProductType == NtWorkstation) {
                log(" wProcessorArchitecture is not INTEL and wProductType is workstation resulting in wvWinXP64");
                v = wvWinXP64;
            } else {
                previous();
                signals(wvWin2003);
            }
        } else if (major == 6 && minor <= 3) {
            // Without compatibility information Windows 8.1 reports itself as 6.2.
            if (minor == 2 && (os.ProductName.starts_with("Windows 8.1") ||
                               os.ProductName.starts_with("Windows Server 2012 R2"))) {
                log("  applying workaround for Win8.1 detection forcing Win32MinorVersionEx to 3");
                minor = 3;
            }
            // Both tables are indexed by the minor number, which the enclosing condition limits to
            // 0 to 3. Version 6.1 thus gives wvWin7 for a workstation and wvWinServer2008R2 for
            // other product types.
            static constexpr TWindowsVersion workstations[] = {wvWinVista, wvWin7, wvWin8, wvWin81};
            static constexpr TWindowsVersion servers[] = {wvWinServer2008, wvWinServer2008R2, wvWinServer2012,
                                                          wvWinServer2012R2};
            if (os.ProductType == NtWorkstation) {
                signals(workstations[minor]);
            } else {
                previous();
                signals(servers[minor]);
            }
        }
    }
    log("GetWindowsVersion = " + std::string(WindowsVersionName(v)));
    return d;
}

// Works in two stages: the version selects how product type and suite bits are read, and whatever
// is still ptUnknown afterwards is looked up in the registry value. The version passed in should
// come from the same record, since later branches test the record's own version numbers.
TDiagnosis<TNtProductType> GetNtProductTypeLogged(const platform::TOsInformation& os, TWindowsVersion version,
                                                  TLevels level)
{
    TDiagnosis<TNtProductType> d;
    Entries log(d.Entries, level);
    TNtProductType& t = d.Result;
    t = ptUnknown;
    // An empty error text means that the version query succeeded. The failure message is built in
    // any case but used only where the query failed.
    const bool queried = os.VersionQueryError.empty();
    const std::string failed = "GetVersionEx failed with " + os.VersionQueryError;
    const std::uint8_t type = os.ProductType;
    const std::uint16_t suite = os.SuiteMask;
    // Datacenter is tested first because a mask can hold both bits: 0x0082 gives
    // ptDatacenterServer. The parameter exists because Windows 2000 reports the enterprise bit as
    // ptAdvancedServer and the later servers as ptEnterprise.
    auto serverType = [&](TNtProductType enterprise) {
        return Has(suite, SuiteDatacenter) ? ptDatacenterServer : Has(suite, SuiteEnterprise) ? enterprise : ptServer;
    };

    // NT 4 with an older service pack skips this branch, fails the 5.1 test further down and so
    // gets its type from the registry.
    if (version == wvWinNT4 && os.ServicePackMajor >= 6) {
        const std::string what = "IsWinNT4 and (GetWindowsServicePackVersion >= 6) ";
        if (!queried) {
            log(what + failed);
        } else {
            t = type == NtWorkstation ? ptWorkStation : Has(suite, SuiteEnterprise) ? ptEnterprise : ptServer;
            log(what + "returns");
        }
    } else if (version == wvWin2000) {
        if (!queried) {
            log("IsWin2K " + failed);
        } else {
            t = IsServerType(type) ? serverType(ptAdvancedServer) : ptProfessional;
            log("IsWin2K returns");
        }
    } else if (version == wvWinXP64 || version == wvWin2003 || version == wvWin2003R2) {
        const std::string what = "IsWinXP64 or IsWin2003 or IsWin2003R2 ";
        if (!queried) {
            log(what + failed);
        } else {
            if (IsServerType(type)) {
                // The web edition requires the mask to equal the blade bit exactly, whereas the
                // tests before it accept other bits alongside. A mask of 0x0402 is therefore
                // ptEnterprise.
                t = Has(suite, SuiteDatacenter)   ? ptDatacenterServer
                    : Has(suite, SuiteEnterprise) ? ptEnterprise
                    : suite == SuiteBlade         ? ptWebEdition
                                                  : ptServer;
            } else if (type == NtWorkstation) {
                t = ptProfessional;
            } else {
                log(Format(what + "unknown product type %d", {type}));
            }
            log(what + "returns");
        }
    } else if (os.Win32MajorVersion < 5 || (os.Win32MajorVersion == 5 && os.Win32MinorVersion < 1)) {
        // Sets no type, which leaves the decision to the registry stage below.
        log("JclCheckWinVersion(5, 1) failed");
    } else if (!queried) {
        log("JclCheckWinVersion(5, 1) " + failed);
    } else if (type == NtWorkstation) {
        t = Has(suite, SuitePersonal) ? ptPersonal : ptProfessional;
        log("IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns");
    } else {
        log(Format("IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 product type %d not workstation", {type}));
        if (IsServerType(type)) {
            // Domain controllers count as servers here, so the suite bits alone separate the
            // editions.
            t = serverType(ptEnterprise);
            log("IsWinServer2008 or IsWinServer2008R2 returns");
        } else {
            log(Format("IsWinServer2008 or IsWinServer2008R2 OSVersionInfo.wProductType %d not server or domain "
                       "controller",
                       {type}));
        }
    }

    // Also catches failed version queries and product types that no branch recognised. The stored
    // text is compared without regard to case, and a text other than these three leaves ptUnknown.
    if (t == ptUnknown) {
        if (os.RegistryProductType.Failed()) {
            // The early return means that the closing line with the product type is not logged in
            // this case.
            log.At(lvError, "cannot get NtProductType: " + os.RegistryProductType.Error);
            return d;
        }
        const std::string& stored = os.RegistryProductType.Value;
        log("  read prodcut from registry: " + stored);
        if (AnsiSameText(stored, "WINNT")) t = ptWorkStation;
        else if (AnsiSameText(stored, "SERVERNT")) t = ptAdvancedServer;
        else if (AnsiSameText(stored, "LANMANNT")) t = ptServer;
    }
    log("NtProductType = " + std::string(NtProductTypeName(t)));
    return d;
}

TDiagnosis<std::string> GetUserInfoReport(const platform::TOsInformation& os)
{
    TDiagnosis<std::string> d;
    // Logs the failure and returns the text that stands in the report in place of the value, so
    // one failed query does not cut the report short. With returning set, an entry quoting that
    // text goes before the error entry.
    auto failure = [&](std::string_view name, const std::string& message, bool returning) {
        const std::string text = Format("Cannot get function value for %s: %s", {name, message});
        if (returning) d.Entries.push_back({lvNone, "  returning " + text});
        d.Entries.push_back({lvError, Format("Cannot get function value for %s: ", {name}) + message});
        return text;
    };
    std::string& report = d.Result;
    report = "Interactive user name = " + (os.InteractiveUser.Failed()
                                               ? failure("QV_GetInteractiveUserName", os.InteractiveUser.Error, false)
                                               : os.InteractiveUser.Value);

    auto line = [&](std::string_view name, const platform::TQueried<bool>& value) {
        // Each line brings its own leading break, so the report ends without a trailing one.
        report += std::string(CrLf) + "  " + std::string(name) + " = " +
                  (value.Failed() ? failure(name, value.Error, true) : value.Value ? "True" : "False");
    };
    static constexpr std::string_view groups[] = {
        "IsAdministrator", "IsUser", "IsGuest", "IsPowerUser", "IsAccountOperator", "IsSystemOperator",
        "IsPrintOperator", "IsBackupOperator", "IsReplicator", "IsRASServer", "IsPreWin2000CompAccess",
        "IsRemoteDesktopUser", "IsNetworkConfigurationOperator", "IsIncomingForestTrustBuilder", "IsMonitoringUser",
        "IsLoggingUser", "IsAuthorizationAccess", "IsTSLicenseServer",
    };
    // These are the Windows relative identifiers of the built-in local groups, and the table above
    // must follow them without gaps: 555 reads groups[11], IsRemoteDesktopUser.
    for (int rid = 544; rid <= 561; ++rid) {
        const auto it = os.GroupMembership.find(rid);
        // A group missing from the map is reported as False, not as a failed query.
        line(groups[rid - 544], it == os.GroupMembership.end() ? platform::TQueried<bool>(false) : it->second);
    }
    line("IsUACEnabled", os.UACEnabled);
    line("IsElevated", os.Elevated);
    return d;
}

// Keeps the order of collection, since many entries only make sense after the one before them.
void WriteDiagnosis(const std::vector<TLogEntry>& entries)
{
    for (const TLogEntry& e : entries) {
        // Error entries go to the file logger only: the diagnostics never reach the CSV error log.
        if (e.Level == lvError) TLogger::GetLogger()->log(e.Text, llError);
        else Log(e.Text, e.Level);
    }
}

}  // namespace kelvara
