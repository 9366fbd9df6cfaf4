/*
 * Gathers what the system tells about itself and the user from uname, /etc/os-release, the
 * password entry of the effective user and the process's groups. ReadOsInformation fills the
 * record, and the small lookups above it answer a missing entry with an empty string or false, so
 * a source that cannot be read leaves its field at a default or a failure message.
 */
#include "platform/OsInformation.h"

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace kelvara::platform {

namespace {

bool InGroup(const std::vector<gid_t>& groups, const char* name)
{
    const group* g = getgrnam(name);
    if (!g) return false;
    for (gid_t id : groups)
        if (id == g->gr_gid) return true;
    return false;
}

}  // namespace

std::string OsReleaseValue(const std::string& key)
{
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
        // The match must start the line and include the "=", so NAME does not pick up PRETTY_NAME.
        // The first matching line wins.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string LoginUserName()
{
    passwd pw{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // found->pw_name points into buffer, so it must be copied into the returned string before
    // buffer goes.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

TOsInformation ReadOsInformation()
{
    TOsInformation info;
    utsname u{};
    if (uname(&u) == 0) {
        char* end = nullptr;
        info.Win32MajorVersion = static_cast<std::uint32_t>(std::strtoul(u.release, &end, 10));
        // For a release such as "6.8.0-45-generic" the first number stops at the dot, and reading
        // from end + 1 gives the minor number 8.
        if (end && *end == '.') info.Win32MinorVersion = static_cast<std::uint32_t>(std::strtoul(end + 1, nullptr, 10));
        info.Win32CSDVersion = u.version;
    }
    // Version 6.8 becomes 0x00060008; the mask keeps a large minor number out of the major half.
    info.KernelVersion = (info.Win32MajorVersion << 16) | (info.Win32MinorVersion & 0xFFFF);
    info.Edition = OsReleaseValue("PRETTY_NAME");
    info.ProductName = OsReleaseValue("NAME");

    const uid_t uid = geteuid();
    const std::string login = LoginUserName();
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    if (!login.empty())
        info.InteractiveUser = std::string(host) + "\\" + login;
    else
        info.InteractiveUser = TQueried<std::string>::Failure("no password entry for the user id " + std::to_string(uid));

    // A size of 0 only asks for the count; the second call fetches the ids, and a failure (-1)
    // becomes an empty list.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    // getgroups need not report the effective group, so it is added by hand.
    groups.push_back(getegid());
    // The Linux counterparts of the groups that mean something here; the others are not members.
    const bool admin = uid == 0 || InGroup(groups, "sudo") || InGroup(groups, "wheel") || InGroup(groups, "admin");
    // Each id from 544 to 561 gets an answer first, so those not set below read as "not a member"
    // and not as absent.
    for (int rid = 544; rid <= 561; ++rid) info.GroupMembership[rid] = false;
    info.GroupMembership[544] = admin;
    info.GroupMembership[545] = true;
    info.GroupMembership[546] = login == "nobody";
    info.GroupMembership[551] = InGroup(groups, "backup");
    info.GroupMembership[559] = InGroup(groups, "adm");
    info.UACEnabled = false;
    info.Elevated = uid == 0;
    return info;
}

}  // namespace kelvara::platform
