/*
 * Starts a desktop opener as a child process and turns its ending into a shell result code.
 * RunOpener spawns the child, then a detached thread waits for it and stores the wait status in a
 * shared TOpenerExit, while the caller watches that state until its patience runs out. ShellOpen
 * is RunOpener with xdg-open as the program.
 */
#include "platform/ShellExecute.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kelvara::platform {

namespace {

// What the reaper thread hands back: the child's wait status once it has ended.
struct TOpenerExit {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> status;
};

}  // namespace

int ShellResultOfOpenerExit(int exitStatus)
{
    switch (exitStatus) {
    case 0: return SHELL_OPEN_SUCCESS;
    case 1: return ERROR_BAD_FORMAT;
    case 2: return ERROR_FILE_NOT_FOUND;
    case 3: return SE_ERR_NOASSOC;
    default: return SE_ERR_DDEFAIL;
    }
}

std::string ShellResultReason(int result)
{
    switch (result) {
    case ERROR_FILE_NOT_FOUND: return "the file does not exist";
    case SE_ERR_OOM: return "the desktop's opener could not be started";
    case ERROR_BAD_FORMAT: return "the desktop's opener refused it";
    case SE_ERR_NOASSOC: return "no program is set to open it";
    default: return "the desktop's opener failed";
    }
}

int ShellOpen(const std::string& file, std::chrono::milliseconds patience)
{
    return RunOpener({"xdg-open", file}, patience);
}

int RunOpener(std::vector<std::string> arguments, std::chrono::milliseconds patience)
{
    // The pointers lead into the strings of arguments, which is held by value and so outlives the
    // spawn call.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno.
    if (const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); error != 0)
        return error == ENOENT || error == EACCES ? SE_ERR_NOASSOC : SE_ERR_OOM;

    // A thread of its own waits for the child, so the status is collected (no zombie) even when
    // this call stops waiting first.
    auto exit = std::make_shared<TOpenerExit>();
    // Captures exit by value: the shared pointer keeps the mutex and status alive for this thread
    // after the caller has returned.
    std::thread([pid, exit] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(exit->mutex);
        exit->status = status;
        exit->ended.notify_all();
    }).detach();

    const bool eventThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(exit->mutex);
    while (!exit->status && std::chrono::steady_clock::now() < deadline) {
        // With 5 ms left the wait is 5 ms, not 20, so a slice does not overrun the deadline.
        const auto slice = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(20),
                                                                         deadline - std::chrono::steady_clock::now());
        exit->ended.wait_for(lock, slice, [&] { return exit->status.has_value(); });
        if (!exit->status && eventThread) {
            // Released while events run, or the reaper could not store the status and a handler
            // could hold it up for long.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
    }
    if (!exit->status) return SHELL_OPEN_SUCCESS;
    const int status = *exit->status;
    // The exit status only has meaning after a normal exit: exit 3 gives 31, while a child ended
    // by a signal gives 29.
    return WIFEXITED(status) ? ShellResultOfOpenerExit(WEXITSTATUS(status)) : SE_ERR_DDEFAIL;
}

}  // namespace kelvara::platform
