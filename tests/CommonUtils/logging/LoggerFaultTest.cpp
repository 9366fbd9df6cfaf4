// The logger under load and faults as a user's machine meets them: many entries, two processes on
// one file, a full disk, links, FIFOs and folders at its paths, and the file moved away under it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/Exception.h"
#include "support/FullDisk.h"
#include "support/LoggingFixture.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test::RunThreads;
using test::ReadFile;
using test::ReadLines;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using Clock = std::chrono::steady_clock;

// A fault that used to hang start-up must fail the test instead.
class HangGuard {
public:
    HangGuard() { ::alarm(60); }
    ~HangGuard() { ::alarm(0); }
};

class LoggerFaultTest : public test::LoggingTestBase {
protected:
    // What the files of a cycling log hold: every " entry <key>" line counted by key, anything
    // else that is not a cycling note, and the largest file.
    struct Census {
        std::map<std::string, int> entries;
        std::vector<std::string> strays;
        std::vector<std::string> names;
        std::uintmax_t largest = 0;
    };

    Census Count(const std::string& stem)
    {
        Census census;
        for (const auto& file : fs::directory_iterator(logsFolder())) {
            const std::string name = file.path().filename().string();
            if (name.rfind(stem, 0) != 0) {
                continue;
            }
            census.names.push_back(name);
            census.largest = std::max(census.largest, fs::file_size(file.path()));
            const std::string text = ReadFile(file.path());
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find("\r\n", start);
                const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
                start = end == std::string::npos ? text.size() : end + 2;
                const auto at = line.find(") entry ");
                if (at != std::string::npos && line.rfind("Info [", 0) == 0 && end != std::string::npos) {
                    ++census.entries[line.substr(at + 8)];
                } else if (line != "log file was cycled due to reaching maximum limit.") {
                    census.strays.push_back(name + ": " + line);
                }
            }
        }
        return census;
    }

    // Archive names: the first of a second exactly as named, later ones numbered from 2 on.
    static void ExpectArchiveNames(const std::vector<std::string>& names, const std::string& stem)
    {
        const std::regex archive(stem + R"( Archived 2015-10-21 15-45-07(?: \((\d+)\))?\.log)");
        std::vector<int> numbers;
        for (const auto& name : names) {
            if (name == stem + ".log") {
                continue;
            }
            std::smatch m;
            ASSERT_TRUE(std::regex_match(name, m, archive)) << name;
            numbers.push_back(m[1].matched ? std::stoi(m[1]) : 1);
        }
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << "archive numbers have no gaps";
        }
    }
};

constexpr std::int32_t Limit = 64 * 1024;
constexpr std::uintmax_t LongestEntry = 100;

void LogEntries(const std::string& file, const std::string& key, int count)
{
    TLogger* logger = TLogger::GetLogger(file, Limit);
    for (int i = 0; i < count; ++i) {
        logger->logInfo("entry %s-%d", {key, i});
    }
}

TEST_F(LoggerFaultTest, ManyEntriesCycleIntoNumberedArchivesWithNothingLost)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 50000;
    RunThreads(Threads, [](int t) { LogEntries("load.log", "t" + std::to_string(t), PerThread); });

    const Census census = Count("load");
    EXPECT_EQ(census.entries.size(), static_cast<std::size_t>(Threads * PerThread));
    for (const auto& [key, count] : census.entries) {
        ASSERT_EQ(count, 1) << key;
    }
    EXPECT_THAT(census.strays, ElementsAre());
    EXPECT_LE(census.largest, Limit + LongestEntry);
    EXPECT_GT(census.names.size(), 100u);
    ExpectArchiveNames(census.names, "load");
}

TEST_F(LoggerFaultTest, TwoProcessesShareOneCyclingFile)
{
    constexpr int PerProcess = 100000;
    // Forked before either process opens the file, so that each has its own open file and lock.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LogEntries("shared.log", "child", PerProcess);
        ::_exit(0);
    }
    LogEntries("shared.log", "parent", PerProcess);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const Census census = Count("shared");
    EXPECT_EQ(census.entries.size(), static_cast<std::size_t>(2 * PerProcess));
    for (const auto& [key, count] : census.entries) {
        ASSERT_EQ(count, 1) << key;
    }
    EXPECT_THAT(census.strays, ElementsAre());
    // Far from the limit a process appends without the lock; one whose entry is under way just as
    // the other cycles the file puts that entry into the new archive, one entry past the bound of a
    // single writer. Nothing is lost or split, and the live file stays within its bound.
    EXPECT_LE(census.largest, Limit + 2 * LongestEntry);
    ExpectArchiveNames(census.names, "shared");
}

// Another process cycles the file again and again while an entry waits for its lock: each file it
// leaves behind is progress, and the entry follows to the next one instead of giving up.
TEST_F(LoggerFaultTest, AnEntryFollowsAFileCycledAwayUnderItAgainAndAgain)
{
    const HangGuard guard;
    constexpr int Cycles = 6;
    const fs::path live = logsFolder() / "churn.log";
    // Inside the last quarter below the limit, where writers take the lock.
    const std::string filler = std::string(Limit - 1000, 'f') + "\r\n";
    root().writeFile(live.lexically_relative(root().path()).string(), filler);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a writer of another process does it: holds the lock while it moves the full file
        // away and fills the new one, then lets the old one go.
        int fd = ::open(live.c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "r", 1) != 1) ::_exit(1);
        for (int i = 1; i <= Cycles; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const fs::path archive = logsFolder() / ("churn Archived " + std::to_string(i) + ".log");
            if (::rename(live.c_str(), archive.c_str()) != 0) ::_exit(2);
            const int next = ::open(live.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (next < 0 || ::flock(next, LOCK_EX) != 0) ::_exit(3);
            if (::write(next, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) ::_exit(4);
            ::close(fd);
            fd = next;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
        ::_exit(0);
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    TLogger::GetLogger("churn.log", Limit)->logInfo("entry waited through the cycles");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const Census census = Count("churn");
    EXPECT_EQ(census.entries, (std::map<std::string, int>{{"waited through the cycles", 1}}));
    EXPECT_EQ(census.names.size(), static_cast<std::size_t>(Cycles + 1));
    if (fs::exists(criticalLog())) EXPECT_THAT(ReadFile(criticalLog()), Not(HasSubstr("waited through")));
}

// The file size limit makes every write past it fail as a full disk does (with the signal
// ignored, as a write error): a partly written entry is taken back, and the entry goes to the
// critical file instead, naming the limit as the reason, then to stderr, at once.
TEST_F(LoggerFaultTest, FullDiskLeavesNoPartialLineAndNeverWaits)
{
    TLogger* logger = TLogger::GetLogger("full.log");
    // Larger than the critical file's line about a lost entry, which must still fit there.
    const std::string before(1000, 'b');
    logger->logInfo(before);
    const fs::path file = logsFolder() / "full.log";
    const auto size = fs::file_size(file);

    std::optional<test::ScopedFullDisk> full(std::in_place, size + 30);

    logger->logInfo("an entry that does not fit " + std::string(100, 'x'));
    const auto afterOne = fs::file_size(file);
    const std::string critical = ReadFile(criticalLog());

    // Every file full now: each entry fails through both files to stderr, which is muted here.
    ASSERT_TRUE(full->Resize(16));
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    constexpr int Threads = 4;
    constexpr int PerThread = 250;
    const auto start = Clock::now();
    RunThreads(Threads, [logger](int t) {
        for (int i = 0; i < PerThread; ++i) {
            logger->logInfo("lost %d-%d", {t, i});
        }
    });
    const auto elapsed = Clock::now() - start;
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(devNull);
    full.reset();

    EXPECT_EQ(afterOne, size) << "the partial entry was taken back";
    EXPECT_THAT(ReadLines(file), ElementsAre(Entry("Info", before)));
    EXPECT_THAT(critical, HasSubstr("while logging message: <an entry that does not fit "));
    // The limit, not a full disk, is named: the write stopped short at it with no error of its own.
    EXPECT_THAT(critical, HasSubstr("critical error: <" + SysErrorMessage(EFBIG) + ">"));
    EXPECT_EQ(fs::file_size(file), size);
    // Generous: a waiting write took 80 ms an entry, and every thread queued behind it.
    EXPECT_LT(elapsed, std::chrono::milliseconds(Threads * PerThread));

    logger->logInfo("after");
    EXPECT_THAT(ReadLines(file), ElementsAre(Entry("Info", before), Entry("Info", "after")));
}

enum class Planted { Link, Fifo, FifoWithReader, Folder };

struct PlantedRow {
    const char* name;
    Planted kind;
};

class PlantedAtLogPaths : public LoggerFaultTest, public testing::WithParamInterface<PlantedRow> {
protected:
    // Puts the thing at path; a link points at a victim file that must stay as it is.
    void Plant(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        fs::remove(path);
        switch (GetParam().kind) {
        case Planted::Link:
            fs::create_symlink(victim_, path);
            break;
        case Planted::Fifo:
        case Planted::FifoWithReader:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            if (GetParam().kind == Planted::FifoWithReader) {
                reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
                ASSERT_GE(reader_, 0);
            }
            break;
        case Planted::Folder:
            fs::create_directory(path);
            break;
        }
    }

    void SetUp() override
    {
        LoggerFaultTest::SetUp();
        victim_ = root().writeFile("victim.txt", "keep");
    }

    void TearDown() override
    {
        if (reader_ >= 0) {
            ::close(reader_);
        }
        EXPECT_EQ(ReadFile(victim_), "keep") << "nothing followed the link";
        LoggerFaultTest::TearDown();
    }

    fs::path victim_;
    int reader_ = -1;
};

TEST_P(PlantedAtLogPaths, TraceFileGoesOnAtOnce)
{
    const HangGuard guard;
    Plant(tempFolder() / "Quorvane.log");
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        WriteSimpleLog("unit - init");
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_P(PlantedAtLogPaths, LogFileFallsBackToTemp)
{
    const HangGuard guard;
    Plant(defaultLog());
    TLogger* logger = TLogger::GetLogger();
    logger->logInfo("entry");
    EXPECT_EQ(logger->LogFile(), (tempFolder() / "Criticalquorvane.log").string());
    EXPECT_THAT(ReadLines(logger->LogFile()), Contains(Entry("Info", "entry")));
    EXPECT_THAT(ReadLines(logger->LogFile()).front(),
                StartsWith(Entry("Error", "Error initializing log file: " + defaultLog().string())));
}

TEST_P(PlantedAtLogPaths, CriticalFileFallsBackToTemp)
{
    const HangGuard guard;
    Plant(criticalLog());
    TLogger* logger = TLogger::GetLogger("broken.log");
    // A failed write reaches the critical logger's own fallback.
    fs::remove(logsFolder() / "broken.log");
    fs::create_directory(logsFolder() / "broken.log");
    logger->logWarning("lost entry");
    const fs::path fallback = tempFolder() / ("Critical" + criticalLog().filename().string());
    EXPECT_THAT(ReadFile(fallback), HasSubstr("while logging message: <lost entry>"));
}

// Planted after the log was opened: the next entry notices that the path holds something else.
TEST_P(PlantedAtLogPaths, ReplacedLiveFileIsNotWrittenThrough)
{
    const HangGuard guard;
    TLogger* logger = TLogger::GetLogger("live.log");
    logger->logInfo("first");
    Plant(logsFolder() / "live.log");
    logger->logInfo("second");
    EXPECT_THAT(ReadFile(criticalLog()), HasSubstr("while logging message: <second>"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedAtLogPaths,
                         testing::Values(PlantedRow{"link", Planted::Link}, PlantedRow{"fifo", Planted::Fifo},
                                         PlantedRow{"fifoWithReader", Planted::FifoWithReader},
                                         PlantedRow{"folder", Planted::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoggerFaultTest, MovedOrDeletedLiveFileIsReplacedByANewOne)
{
    TLogger* logger = TLogger::GetLogger("live.log");
    const fs::path live = logsFolder() / "live.log";
    logger->logInfo("one");
    fs::rename(live, logsFolder() / "moved.log");
    logger->logInfo("two");
    fs::remove(live);
    logger->logInfo("three");
    logger->logInfo("four");

    EXPECT_THAT(ReadLines(logsFolder() / "moved.log"), ElementsAre(Entry("Info", "one")));
    EXPECT_THAT(ReadLines(live), ElementsAre(Entry("Info", "three"), Entry("Info", "four")));
}

}  // namespace
}  // namespace kelvara
