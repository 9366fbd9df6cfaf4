// A program started by a test with an argument vector (no shell), in a process group of its own
// that is killed and reaped when the object goes, grandchildren included (flock(1) runs its command
// as a child that keeps the lock).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kelvara::test {

class ChildProcess {
public:
    // With output files, the child's standard output and error go there (created or emptied).
    explicit ChildProcess(std::vector<std::string> argv, const std::string& outputFile = {},
                          const std::string& errorFile = {})
    {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawnattr_t attr;
        ::posix_spawnattr_init(&attr);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attr, 0);
        posix_spawn_file_actions_t files;
        ::posix_spawn_file_actions_init(&files);
        if (!outputFile.empty())
            ::posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!errorFile.empty())
            ::posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawnp(&pid_, args[0], &files, &attr, args.data(), environ) != 0) pid_ = -1;
        ::posix_spawn_file_actions_destroy(&files);
        ::posix_spawnattr_destroy(&attr);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    bool started() const { return pid_ > 0; }
    // Waits for the program to end and answers its exit status (-1 when it did not start or was killed).
    int wait()
    {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid() const { return pid_; }

    // Waits up to milliseconds for the child to end; its exit status (-1 when a signal ended it),
    // or nothing while it still runs.
    std::optional<int> wait(int milliseconds)
    {
        if (exitStatus_) return exitStatus_;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // Its own children (none expected) go with its group.
                ::kill(-pid_, SIGKILL);
                pid_ = -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exitStatus_;
    }
    void stop()
    {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace kelvara::test
