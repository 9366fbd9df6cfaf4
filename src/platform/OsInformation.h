// What the start-up diagnostics report about the operating system and the user, in the shape the
// Windows version and user checks have. On Linux the record is filled from uname, /etc/os-release
// and the user's password entry: the platform id is 0 (no Windows platform), so the version
// classifies as unknown, and the version numbers are the kernel's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kelvara::platform {

// A value the system answered, or the message of the error its query raised.
template <class T>
struct TQueried {
    TQueried(T value = T()) : Value(std::move(value)) {}
    static TQueried Failure(std::string error)
    {
        TQueried q;
        q.Error = std::move(error);
        return q;
    }
    bool Failed() const { return !Error.empty(); }

    T Value;
    std::string Error;
};

struct TOsInformation {
    // ---- version (GetVersionEx and friends)
    std::uint32_t Win32Platform = 0;  // 0 none, 1 Windows 9x, 2 Windows NT
    std::uint32_t Win32MajorVersion = 0;
    std::uint32_t Win32MinorVersion = 0;
    std::string Win32CSDVersion;        // service-pack text
    std::uint32_t KernelVersion = 0;    // non-NT: major in the high half, minor in the low half
    std::string Edition;                // the edition's name
    // The extended version query: product type (1 workstation, 2 domain controller, 3 server),
    // suite mask and service pack; empty VersionQueryError when it succeeded.
    std::uint8_t ProductType = 0;
    std::uint16_t SuiteMask = 0;
    std::uint16_t ServicePackMajor = 0;
    std::string VersionQueryError;
    std::string LastErrorMessage;       // the system message of the last error before the decision
    bool ServerR2 = false;              // the system metric SM_SERVERR2
    bool NativeProcessorIsX86 = false;
    std::string ProductName;            // "ProductName" of the current-version key
    TQueried<std::string> RegistryProductType;  // "ProductType" of the product options

    // ---- user
    TQueried<std::string> InteractiveUser;
    // Membership of the built-in groups by relative identifier (544 to 561), then the UAC checks.
    std::map<int, TQueried<bool>> GroupMembership;
    TQueried<bool> UACEnabled = false;
    TQueried<bool> Elevated = false;
};

// The record for this machine and user.
TOsInformation ReadOsInformation();
// The login name of the user the process runs as (its password entry); empty when it has none.
std::string LoginUserName();

// The value of a key of /etc/os-release without its quotes; empty when missing.
std::string OsReleaseValue(const std::string& key);

}  // namespace kelvara::platform
