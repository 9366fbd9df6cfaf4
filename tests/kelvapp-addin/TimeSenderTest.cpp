// The sender time form's model: the zones that match an offset at an instant, the sender's time on
// a fixed clock in either clock style, and the chart program started from real folders.
#include "kelvapp-addin/TimeSender.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Common/InstallFolder.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "kelvapp-addin/ChartProgram.h"
#include "platform/Registry.h"
#include "platform/TextCase.h"
#include "platform/UserClock.h"
#include "support/LoggingFixture.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Exercises the sender model on three levels: the zones matched to an offset at an instant, the
// clock text under a fixed clock, and the start of an external program. The zone tests mostly go
// through Names, which reduces the items to their names so that lists compare directly. The start
// tests share a fixture that lays out folders under a temporary root, and the started program
// reports back through a record file there. So the folders and programs have to be in place before
// a start, and Recorded is read after it.
std::vector<std::string> Names(std::string_view offset, TDateTime reference)
{
    std::vector<TZoneItem> zones;
    TTimeSender::GetTimeZones(zones, offset, reference);
    std::vector<std::string> names;
    for (const auto& zone : zones) names.push_back(zone.Name);
    return names;
}

// Counts repetitions, not bytes: a two-byte UTF-8 character repeated 255 times gives 510 bytes but
// 255 characters.
std::string Repeat(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(TimeSenderZones, TheZonesAtTheSendersOffsetAtTheInstant)
{
    const TDateTime winter = EncodeDateTime(2015, 1, 15, 12, 0, 0, 0);
    const TDateTime summer = EncodeDateTime(2015, 7, 1, 12, 0, 0, 0);
    const TDateTime november = EncodeDateTime(2015, 11, 3, 1, 0, 0, 0);
    const struct {
        const char* offset;
        TDateTime at;
        // Samples rather than whole results: names that have to appear and near misses that must
        // not. London is at +0000 in January and +0100 in July, so it changes from listed to not
        // listed for +0000, while Berlin at +0200 in July stays out of +0100.
        std::vector<std::string> listed, notListed;
    } cases[] = {
        {"+0000", winter, {"Africa/Abidjan", "Europe/London", "Etc/UTC"}, {"Europe/Berlin"}},
        {"+0000", summer, {"Africa/Abidjan", "Etc/UTC"}, {"Europe/London"}},
        {"+0100", summer, {"Europe/London", "Africa/Lagos"}, {"Europe/Berlin"}},
        // New York is back on standard time since 1 November.
        {"-0500", november, {"America/Bogota", "America/New_York", "Etc/GMT+5"}, {"America/Chicago"}},
        {"+0530", summer, {"Asia/Kolkata", "Asia/Colombo"}, {"Asia/Kathmandu"}},
        {"+1400", summer, {"Pacific/Kiritimati", "Etc/GMT-14"}, {"Pacific/Apia"}},
        // Today's rules: Moscow and Istanbul on +3 all year, Kaliningrad and Khartoum on +2; Iran,
        // Brazil and Mexico without daylight saving; Ojinaga on the United States' rules.
        {"+0300", EncodeDateTime(2026, 12, 17, 6, 0, 0, 0), {"Europe/Moscow", "Europe/Istanbul", "Africa/Nairobi"},
         {"Europe/Kaliningrad", "Africa/Khartoum"}},
        {"+0330", EncodeDateTime(2026, 7, 13, 5, 30, 0, 0), {"Asia/Tehran"}, {}},
        {"-0300", EncodeDateTime(2026, 12, 17, 12, 0, 0, 0), {"America/Sao_Paulo", "America/Argentina/Buenos_Aires"},
         {"America/Cuiaba", "America/Campo_Grande"}},
        {"-0600", EncodeDateTime(2026, 7, 13, 15, 0, 0, 0), {"America/Mexico_City", "America/Regina"},
         {"America/Mazatlan", "America/Ojinaga", "America/Chicago"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + " " + FormatDateTime("yyyy-mm-dd", c.at));
        const auto names = Names(c.offset, c.at);
        for (const auto& name : c.listed) EXPECT_TRUE(Has(names, name)) << name;
        for (const auto& name : c.notListed) EXPECT_FALSE(Has(names, name)) << name;
        // The comparison has to be strict, as is_sorted requires, and it ignores case, so the
        // order checked is that of the upper-cased names.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
            return AnsiUpperCase(a) < AnsiUpperCase(b);
        })) << "the zone table's order";
    }
    // These pin down what the samples above leave open: the first entry, lists of exactly one
    // zone, and an offset that matches nothing, which gives an empty list rather than an error.
    EXPECT_EQ(Names("+0000", winter).front(), "Africa/Abidjan");
    EXPECT_EQ(Names("+0545", summer), std::vector<std::string>{"Asia/Kathmandu"});
    EXPECT_TRUE(Names("+0317", summer).empty());
    EXPECT_EQ(Names("+0330", EncodeDateTime(2026, 7, 13, 5, 30, 0, 0)), std::vector<std::string>{"Asia/Tehran"});
}

TEST(TimeSenderZones, EachItemCarriesTheCachedZone)
{
    std::vector<TZoneItem> zones;
    TTimeSender::GetTimeZones(zones, "+0545", EncodeDate(2015, 7, 1));
    ASSERT_EQ(zones.size(), 1u);
    // Addresses are compared, so an equal copy would not pass: the item has to point at the very
    // object that GetTimeZone returns for the name.
    EXPECT_EQ(zones[0].Zone, &TBundledTimeZone::GetTimeZone("Asia/Kathmandu"));
}

TEST(TimeSenderTexts, TabAndOffsetLine)
{
    const TTimeSender sender("+1100", "John Smith", EncodeDate(2015, 11, 2), false);
    EXPECT_EQ(sender.TabCaption(), "Time Zone Information for John Smith");
    EXPECT_EQ(sender.SenderZoneText(), "UTC+1100 (may contain DST. Select location to apply DST rules.)");
    EXPECT_TRUE(sender.IsUTCOffset);
    EXPECT_EQ(sender.Kelvapp, "+1100");
    EXPECT_EQ(sender.senderName, "John Smith");
}

TEST(TimeSenderTime, TheSendersClockWhateverTheMachinesZone)
{
    const TDateTime day = EncodeDate(2015, 11, 3);
    // The instants are chosen at the edges of the dial. 19:00:05 at +0530 is 00:30:05 on the next
    // day, and the midnight hour reads 12 with AM. 03:29:59.999 at -0330 is 23:59:59.999 on the
    // day before, which must be cut to 23:59:59 and not rounded up to midnight.
    const struct {
        const char* offset;
        TDateTime utc;
        const char* dial24;
        const char* designator;
    } cases[] = {
        {"+0000", day + EncodeTime(0, 30, 0, 0), "00:30:00", "12:30:00AM"},
        {"+0000", day + EncodeTime(12, 30, 0, 0), "12:30:00", "12:30:00PM"},
        {"+0530", day + EncodeTime(19, 0, 5, 0), "00:30:05", "12:30:05AM"},
        {"-0330", day + EncodeTime(16, 0, 0, 0), "12:30:00", "12:30:00PM"},
        {"+0545", day + EncodeTime(6, 15, 59, 0), "12:00:59", "12:00:59PM"},
        {"-0330", day + EncodeTime(3, 29, 59, 999), "23:59:59", "11:59:59PM"},
        // A machine at UTC+10 at 08:00 local, a sender at +0000.
        {"+0000", day + EncodeTime(22, 0, 0, 0), "22:00:00", "10:00:00PM"},
    };
    // These machine zones lie on both sides of UTC, two of them off the whole hour, so a sender
    // time that leaned on local time would come out wrong.
    for (const char* machine : {"America/St_Johns", "Australia/Brisbane", "Asia/Kathmandu"}) {
        test::ScopedMachineZone zone(machine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(machine) + " " + c.offset + " " + c.dial24);
            test::ScopedFixedClock clock(c.utc);
            // Without an index only the offset counts. The last constructor argument picks the
            // style: false for the 24-hour dial, true for the one with AM or PM.
            EXPECT_EQ(TTimeSender(c.offset, "x", day, false).GetSenderTime(), c.dial24);
            EXPECT_EQ(TTimeSender(c.offset, "x", day, true).GetSenderTime(), c.designator);
        }
    }
}

TEST(TimeSenderTime, ASelectedZoneAppliesItsRules)
{
    // The zone list is matched at this instant in November, when New York is at -0500, while the
    // time is read in July of the next year. That gap is what tells the bare offset from the
    // zone's rules: 12:00 UTC is 07:00 at -0500 but 08:00 in New York.
    const TTimeSender sender("-0500", "x", EncodeDateTime(2015, 11, 3, 1, 0, 0, 0), false);
    const auto& zones = sender.Zones();
    const auto newYork = std::find_if(zones.begin(), zones.end(), [](const auto& z) { return z.Name == "America/New_York"; });
    ASSERT_NE(newYork, zones.end());
    // GetSenderTime takes a position in the list that Zones returns, so the index has to come from
    // the same sender.
    const int index = static_cast<int>(newYork - zones.begin());
    test::ScopedFixedClock clock(EncodeDateTime(2016, 7, 1, 12, 0, 0, 0));
    EXPECT_EQ(sender.GetSenderTime(), "07:00:00");       // the offset alone
    EXPECT_EQ(sender.GetSenderTime(index), "08:00:00");  // daylight time in July
    // One past the last zone is no selection, and the time falls back to the offset alone.
    EXPECT_EQ(sender.GetSenderTime(static_cast<int>(zones.size())), "07:00:00");
}

TEST(UserClock, DesignatorsOfQtTimeFormats)
{
    // Quoted text is literal in a Qt format. The "a" in 'at' is therefore no designator, and a
    // plain search for the letter would get that case wrong.
    const struct {
        const char* format;
        bool designator;
    } cases[] = {
        {"HH:mm:ss", false}, {"HH:mm:ss t", false}, {"h:mm:ss AP", true}, {"h:mm:ss ap t", true},
        {"h:mm:ss A", true}, {"HH 'Uhr' mm", false}, {"'at' HH:mm", false}, {"h:mm a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::TimeFormatShowsDesignator(c.format), c.designator) << c.format;
}

// The chart program's start from folders laid out as an installation would lay them.
class ChartProgramTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the record's path and the environment variable
        // below are taken from its root and environment.
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeInstallFolderUnit();
        // A fixed answer for the whole process, which TearDown takes back so that later tests do
        // not inherit it.
        GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
        record = root() / "kelvapp.args";
        // A child process inherits the environment as it is at its start, so the variable has to
        // be set before a test starts the program.
        env().set("KELVAPP_RECORD", record.string());
    }
    void TearDown() override
    {
        // The install folder is cached beyond a single lookup; a kept entry could send a later
        // test to this test's folder.
        ClearInstallFolderCache();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        LoggingTestBase::TearDown();
    }

    // A chart program (the recording script) at relative; answers its path.
    fs::path Program(const std::string& relative, bool executable = true)
    {
        const fs::path path = root() / relative;
        fs::create_directories(path.parent_path());
        // copy_file throws when the target exists, so a test can place only one program at a given
        // path.
        fs::copy_file(fs::path(KELVARA_TEST_DATA_DIR) / "kelvapp-addin" / "kelvapp", path);
        // permissions replaces the whole mode by default, so this removes the execute bits and
        // leaves a file that is found but cannot be started.
        if (!executable) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }
    // The add-in's install folder, recorded where its installer records it.
    void AddInFolder(const std::string& relative)
    {
        root().writeFile(relative + "/KvrOutlook64.so", "library");
        platform::TRegistry reg;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvara", true));
        reg.WriteString("rootDir", (root() / relative).string());
    }

    // What the started program recorded: its path and its arguments; empty when it did not run
    // within 10 seconds.
    std::vector<std::string> Recorded()
    {
        for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> result;
        const std::string bytes = fs::exists(record) ? test::ReadFile(record) : std::string();
        // A zero byte ends each entry, since an argument can hold line breaks and spaces but no
        // zero byte. "a\0b\0" gives "a" and "b", an empty argument stays as an empty entry, and
        // bytes after the last zero are ignored.
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            result.push_back(bytes.substr(start, end - start));
        return result;
    }

    // Does not exist until the program has run, so its mere presence is the sign of a start.
    fs::path record;
    test::InstalledRecordingDialogs dialogs;
};

TEST_F(ChartProgramTest, TheProgramBesideTheAddInGetsOffsetAndNameAsTwoArguments)
{
    AddInFolder("opt/addin");
    const fs::path program = Program("opt/addin/kelvapp");
    // A second candidate in the other folder: the path recorded below shows that the one beside
    // the add-in wins.
    Program("opt/Quorvane/Kelvara/kelvapp");
    TTimeSender("+1100", "John Smith", EncodeDate(2015, 11, 2), false).chartButtonClick();
    EXPECT_EQ(Recorded(), (std::vector<std::string>{program.string(), "/TZ=+1100", "/NAME=John Smith"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ChartProgramTest, OtherwiseTheChartProgramsFolderAndNeverTheCurrentFolder)
{
    AddInFolder("opt/addin");
    const fs::path program = Program("opt/Quorvane/Kelvara/kelvapp");
    const fs::path planted = Program("cwd/kelvapp");
    const fs::path previous = fs::current_path();
    fs::current_path(planted.parent_path());
    StartChartProgram("-0500", "Ann");
    // Read before the current folder is put back, so the planted program's folder is still current
    // while the started one reports.
    const auto recorded = Recorded();
    fs::current_path(previous);
    EXPECT_EQ(recorded, (std::vector<std::string>{program.string(), "/TZ=-0500", "/NAME=Ann"}));
}

TEST_F(ChartProgramTest, AProgramThatCannotStartIsReportedWithTheSystemsReason)
{
    AddInFolder("opt/addin");
    // Beside the add-in lies only the library, so the search moves on to this file, and the
    // message has to name it.
    const fs::path program = Program("opt/Quorvane/Kelvara/kelvapp", false);
    StartChartProgram("+0100", "Ann");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Error starting Kelvara chart program in \"" + program.string() +
                                         "\".\r\nPossible problem description: Permission denied");
    EXPECT_EQ(dialogs.shown[0].type, mtError);
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(ChartProgramTest, ASendersNameIsOnlyEverAName)
{
    // Quotes and slashes are kept, because the name travels as one argument and is not split
    // again. Control characters are dropped, including U+0085, which takes two bytes in UTF-8. A
    // lone byte E9 is no valid UTF-8 and becomes é. The limit is 255 characters, not bytes: 300 é
    // are cut to 255, which is 510 bytes. The literal is broken before D and E because a hex
    // escape would otherwise swallow those letters.
    const struct {
        const char* name;
        std::string sender;
        std::string argument;
    } cases[] = {
        {"switches in quotes", "x\" /F=/some/other.kvr", "/NAME=x\" /F=/some/other.kvr"},
        {"uninstall", "x\" /UNINSTALL", "/NAME=x\" /UNINSTALL"},
        {"controls", "A\r\nB\tC\x01\x7F" "D\xC2\x85" "E", "/NAME=ABCDE"},
        {"not UTF-8", "Ren\xE9", "/NAME=Ren\xC3\xA9"},
        {"long", std::string(300, 'n'), "/NAME=" + std::string(255, 'n')},
        {"long, wide characters", Repeat("\xC3\xA9", 300), "/NAME=" + Repeat("\xC3\xA9", 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arguments = ChartProgramArguments("+0100", c.sender);
        EXPECT_EQ(arguments, (std::vector<std::string>{"/TZ=+0100", c.argument}));
    }

    // Through the real start: 10,000 characters of quotes and controls stay one argument.
    AddInFolder("opt/addin");
    Program("opt/addin/kelvapp");
    std::string hostile;
    while (hostile.size() < 10000) hostile += "\"a\" /UNINSTALL\r\n\x1B[2J'$(x)` ";
    StartChartProgram("+0100", hostile);
    const auto recorded = Recorded();
    // The program's path, the offset and the name; a name split at its spaces or quotes would give
    // more entries.
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[2], ChartProgramArguments("+0100", hostile)[1]);
    // Six for "/NAME=" and 255 for the name, all ASCII, so bytes equal characters. Reaching the
    // full 255 shows that the limit counts what remains after the control characters are dropped.
    EXPECT_EQ(recorded[2].size(), 6u + 255u);
}

}  // namespace
}  // namespace kelvara
