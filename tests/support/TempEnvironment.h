// Fixtures that keep tests away from the real user: a temporary root with HOME, the XDG folders
// and the Windows-named folders pointing into it, a fixed clock and a fixed machine zone.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/MachineTimeZone.h"

namespace kelvara::test {

// Sets environment variables for its lifetime and restores (or unsets) them afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

    void set(const std::string& name, std::string_view value);
    void unset(const std::string& name);

private:
    void remember(const std::string& name);
    std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder with the user's folders inside it, all pointed at by the environment:
//   home/                  HOME
//   home/.local/share      XDG_DATA_HOME, LOCALAPPDATA
//   home/.config           XDG_CONFIG_HOME, APPDATA
//   home/.cache            XDG_CACHE_HOME
//   home/.local/state      XDG_STATE_HOME
//   home/Documents         XDG_DOCUMENTS_DIR, MyDocuments
//   run/                   XDG_RUNTIME_DIR (0700)
//   temp/                  TEMP, TMP (0700)
//   opt/                   ProgramFiles
//   ProgramData/           ALLUSERSPROFILE
//   registry/              the registry store's hives (HKEY_CURRENT_USER.reg, HKEY_LOCAL_MACHINE.reg)
// The folder, every variable and the registry store's place are removed or restored when the
// object goes.
class TempRoot {
public:
    TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    ~TempRoot();

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }
    ScopedEnvironment& environment() { return env_; }
    // Unsets the Windows-named folder variables, as a program meets them before its main fills them.
    void unsetWindowsFolders();

    // A path through a regular file ("blocker/..."): writes below it fail whoever runs the test,
    // root included, where taking permissions away would not stop root.
    std::filesystem::path unwritablePath(std::string_view below = "folder") const;

    // Writes a file below the root, creating its folders; answers its path.
    std::filesystem::path writeFile(std::string_view relative, std::string_view content) const;

private:
    std::filesystem::path root_;
    ScopedEnvironment env_;
};

class TempEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = std::make_unique<TempRoot>(); }
    void TearDown() override { root_.reset(); }

    TempRoot& root() { return *root_; }
    ScopedEnvironment& env() { return root_->environment(); }

private:
    std::unique_ptr<TempRoot> root_;
};

// Installs a clock standing at the given UTC instant until the object goes.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(TDateTime utc);
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
    ~ScopedFixedClock();

    platform::FixedClock& clock() { return clock_; }

private:
    platform::FixedClock clock_;
};

// Installs the named IANA zone as the machine's zone until the object goes.
class ScopedMachineZone {
public:
    explicit ScopedMachineZone(const std::string& ianaId);
    ScopedMachineZone(const ScopedMachineZone&) = delete;
    ScopedMachineZone& operator=(const ScopedMachineZone&) = delete;
    ~ScopedMachineZone();

private:
    platform::QtMachineTimeZone zone_;
};

}  // namespace kelvara::test
