// A log file that appends whole entries, cycles into an archive at a size limit and notices when
// the file at its path was moved, replaced or deleted by someone else.
//
// Each entry is one write on an O_APPEND descriptor, without a user-space buffer: a crash loses
// nothing, and other programs (and other processes logging into the same file) see whole entries
// only. Before each entry one lstat of the path, compared with the descriptor's device and inode,
// tells whether the file is still the one at the path; when it is not, the file is opened again.
// Near its limit, processes sharing the file take an advisory lock around the size test, cycle and
// write, waited for only briefly: a stuck process can make the limit inexact, never stall this one.
//
// Not thread-safe: its owner serialises calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

class CyclingLogFile {
public:
    // keepOpen false opens and closes the file for every entry (the trace file, which many
    // short-lived units write through).
    CyclingLogFile(std::string path, std::int64_t maxSize, bool keepOpen);
    CyclingLogFile(const CyclingLogFile&) = delete;
    CyclingLogFile& operator=(const CyclingLogFile&) = delete;
    ~CyclingLogFile();

    // Opens (creating) the file to see that it can be written. False with the reason otherwise.
    bool Open(std::string& failure);
    // Appends entry in one write, cycling first when the file has reached its limit; the new file
    // then begins with "log file was cycled due to reaching maximum limit.", and a cycle that failed
    // puts "ERROR - error cycling file." before the entry (once: it is tried again only after the
    // file has grown by another limit). False with the reason when the entry could not be written;
    // nothing of it is then left in the file. Only interrupted writes are tried again.
    bool Append(std::string_view entry, std::string& failure);
    void Close();

    const std::string& Path() const { return path_; }

    // The archive of path: its extension replaced by " Archived " + stamp, " (n)" for n > 1, ".log".
    static std::string ArchiveName(std::string_view path, std::string_view stamp, int n);

private:
    bool Attach(std::string& failure);
    // Whether the path still names the open file; reads its size.
    bool StillAtPath();
    bool OpenDescriptor(std::string& failure);
    void Detach();
    enum class CycleResult { Cycled, MovedAway, Failed };
    // Moves the file to a free archive name and lets it go. MovedAway: another process moved it
    // first (it let go of the lock too soon for this one), and the file is let go as well.
    CycleResult Cycle();

    std::string path_;
    std::int64_t maxSize_;
    bool keepOpen_;
    int fd_ = -1;
    bool locked_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t size_ = 0;
    std::int64_t retryCycleAt_ = 0;  // after a failed cycle: the size at which to try again
    std::uint64_t lockWaitedInVain_ = 0;  // the file whose lock was not had in time
    std::string lastStamp_;         // the stamp of the last archive and its number, so that many
    int lastNumber_ = 0;            // cycles within one second find a free name at once
};

}  // namespace kelvara
