// The tz reference tools of the machine (zic, zdump) run on the project's own tz source, so that
// tests and benchmarks compare the built-in zone database with what they make of the same data.
// Header-only: the benchmarks use it without the test support library. Needs KELVARA_DATA_DIR and
// the add-in's zone tables (kelvapp-addin), which name their tz release.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvapp-addin/TZDBData.h"

extern char** environ;

namespace kelvara::test {

// Starts a program (no shell) with its standard output sent to a file and extra environment
// variables ("NAME=value"); answers the process id.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::filesystem::path& output,
                          const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp(extraEnvironment.size());
    for (std::size_t i = 0; i < extraEnvironment.size(); ++i) envp[i] = const_cast<char*>(extraEnvironment[i].c_str());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

inline void WaitForProgram(pid_t pid, const std::string& name)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " failed");
}

// The folder of the tz source that the built-in tables come from (data/tz2025b).
inline std::filesystem::path TzSourceFolder()
{
    return std::filesystem::path(KELVARA_DATA_DIR) / ("tz" + std::string(tzdb::Release));
}

// A temporary folder holding the project's tz source (its .zi files) compiled by the system's zic:
// one file per zone and link, as TZDIR expects. Removed with the object.
class ZicFolder {
public:
    explicit ZicFolder(const std::filesystem::path& tzSource = TzSourceFolder())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-zic-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        std::vector<std::string> args{"/usr/sbin/zic", "-d", (folder_ / "zones").string()};
        for (const auto& entry : std::filesystem::directory_iterator(tzSource)) {
            if (entry.path().extension() == ".zi") args.push_back(entry.path().string());
        }
        WaitForProgram(StartProgram(args, folder_ / "zic.out"), "zic");
    }
    ZicFolder(const ZicFolder&) = delete;
    ZicFolder& operator=(const ZicFolder&) = delete;
    ~ZicFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::filesystem::path& path() const { return folder_; }
    std::filesystem::path zones() const { return folder_ / "zones"; }

private:
    std::filesystem::path folder_;
};

}  // namespace kelvara::test
