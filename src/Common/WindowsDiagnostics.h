// The operating-system and user diagnostics that the environment unit writes to the log when it
// starts: pure functions over an OS-information record, each answering its result and the log
// entries to write (so tests can feed Windows-shaped records and compare the lines).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Logging.h"
#include "platform/OsInformation.h"

namespace kelvara {

enum TWindowsVersion : std::uint8_t {
    wvUnknown, wvWin95, wvWin95OSR2, wvWin98, wvWin98SE, wvWinME, wvWinNT31, wvWinNT35, wvWinNT351,
    wvWinNT4, wvWin2000, wvWinXP, wvWin2003, wvWinXP64, wvWin2003R2, wvWinVista, wvWinServer2008,
    wvWin7, wvWinServer2008R2, wvWin8, wvWinServer2012, wvWin81, wvWinServer2012R2,
};

enum TNtProductType : std::uint8_t {
    ptUnknown, ptWorkStation, ptServer, ptAdvancedServer, ptPersonal, ptProfessional, ptDatacenterServer,
    ptEnterprise, ptWebEdition,
};

std::string_view WindowsVersionName(TWindowsVersion v);
std::string_view NtProductTypeName(TNtProductType t);

// One log entry: its level and text. Error entries (lvError) are written through the default
// file logger's error path, not the CSV error log.
struct TLogEntry {
    TLevels Level;
    std::string Text;
    bool operator==(const TLogEntry&) const = default;
};

template <class T>
struct TDiagnosis {
    T Result{};
    std::vector<TLogEntry> Entries;
};

// "InitSysInfo: IsWinNT = ..." and the version detection.
TDiagnosis<TWindowsVersion> InitSysInfoLogged(const platform::TOsInformation& os, TLevels level);
TDiagnosis<TWindowsVersion> GetWindowsVersionLogged(const platform::TOsInformation& os, TLevels level);
TDiagnosis<TNtProductType> GetNtProductTypeLogged(const platform::TOsInformation& os, TWindowsVersion version,
                                                  TLevels level);
// The interactive user and the group and elevation checks, as one text (CR LF between lines).
TDiagnosis<std::string> GetUserInfoReport(const platform::TOsInformation& os);

// Writes the entries to the log.
void WriteDiagnosis(const std::vector<TLogEntry>& entries);

}  // namespace kelvara
