// Whole messages through the whole lookup: each message file read by the mail host, looked up by
// the add-in through the automation library, against two independent readings: Python's
// email.utils.parsedate_tz for the offset and the instant, and zdump of the project's tz data
// (compiled by the system's zic) for the zones at that offset at that instant.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "kelvapp-addin/SenderTimeZone.h"
#include "kelvapp-addin/TZDB.h"
#include "kelvapp-addin/TimeSender.h"
#include "mailhost/EmlMessage.h"
#include "mailhost/MailItem.h"
#include "LookupFixture.h"
#include "support/RecordingDialogs.h"
#include "support/TzReference.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

const std::string kSenders = KELVARA_TEST_DATA_DIR "/kelvapp-addin/senders/";
const std::string kRfc5322 = KELVARA_TEST_DATA_DIR "/mailhost/";
const std::string kPython = KELVARA_PYTHON_EMAIL_DATA "/";

// The three text fields must never be null: the test dereferences difference to see whether it is
// empty, and that alone decides whether offset and utc are read or Python's reading is taken
// instead.
struct Row {
    // The full path is also the key under which PythonReadings files its result, so the script has
    // to print it back exactly as it was passed.
    std::string file;
    // Empty: Python's reading. Otherwise why RFC 5322 reads it otherwise, and that reading.
    const char* difference;
    const char* offset;
    const char* utc;
};

// The paths are joined while these statics are initialised, in order of definition, so the folder
// constants have to stay above this table.
const Row kRows[] = {
    // RFC 5322's own examples.
    {kRfc5322 + "rfc5322-a1-1.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a1-2.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a1-3.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a2.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a3.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a4.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a5.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a6-1.eml", "", "", ""},
    {kRfc5322 + "rfc5322-a6-2.eml", "", "", ""},

    // Header blocks as mail programs and servers write them.
    {kSenders + "provider-date.eml", "", "", ""},
    {kSenders + "exchange-encoded-name.eml", "", "", ""},
    {kSenders + "date-obsolete-zone.eml", "", "", ""},
    {kSenders + "date-two-digit-year.eml", "", "", ""},
    {kSenders + "date-folded.eml", "", "", ""},
    {kSenders + "received-by-only.eml", "", "", ""},
    {kSenders + "latin1-headers.eml", "", "", ""},
    // Python's e-mail test messages.
    {kPython + "msg_01.txt", "", "", ""},
    {kPython + "msg_02.txt", "", "", ""},
    {kPython + "msg_15.txt", "", "", ""},
    {kPython + "msg_16.txt", "", "", ""},
    {kPython + "msg_22.txt", "", "", ""},
    {kPython + "msg_25.txt", "", "", ""},
    {kPython + "msg_26.txt", "", "", ""},
    // Where RFC 5322 and Python differ.
    {kSenders + "date-without-zone.eml", "a date without zone is no RFC 5322 date (Python: +0000)", "+0530",
     "2015-11-03 12:50:29"},
    {kSenders + "date-minus-zero.eml", "-0000 tells no offset (Python: +0000)", "+0545", "2015-11-03 16:05:30"},
    {kSenders + "date-military-zone.eml", "military letters read as -0000 (Python: Z is +0000)", "+0900",
     "2015-11-03 10:20:30"},
    {kSenders + "date-utc-name.eml", "UTC is no zone name of RFC 5322 (Python: +0000)", "+0100", "2015-11-03 10:20:30"},
    {kSenders + "date-year-55.eml", "two-digit years 50 to 99 are 19xx (Python: 2055)", "+0100",
     "1955-03-01 09:20:30"},
    {kSenders + "date-three-digit-year.eml", "three-digit years count from 1900 (Python: the year 115)", "-0500",
     "2015-11-03 15:20:30"},
    {kSenders + "date-one-digit-hour.eml", "hours have two digits (Python reads 9:20:30)", "-0100",
     "2015-11-03 10:20:30"},
    {kRfc5322 + "rfc5322-a6-3.eml", "\"Date  :\" is the Date field (Python keeps the blanks in the name)", "-0600",
     "1997-11-21 15:55:06"},
};

// Both texts are compared as they stand: the offset as sign and four digits, the instant in UTC as
// "2015-11-03 12:50:29".
struct Reading {
    std::string offset, utc;  // "-" when there is none
};

// Python's readings of every row's file, by file.
std::map<std::string, Reading> PythonReadings(const fs::path& scratch)
{
    // All files go to one run of the script, so the interpreter starts once and not once per row.
    std::vector<std::string> args{"/usr/bin/python3", KELVARA_SENDER_EXPECTED};
    for (const Row& row : kRows) args.push_back(row.file);
    const fs::path output = scratch / "python.out";
    test::WaitForProgram(test::StartProgram(args, output), "sender_expected.py");
    std::map<std::string, Reading> readings;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) {
        // A line is file, tab, offset, tab, instant. With tabs at 5 and 11 the offset is the five
        // characters from 6 on, and the instant is everything from 12.
        const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        readings[line.substr(0, tab1)] = {line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
    }
    return readings;
}

// Seconds east of UTC of zdump's "+0545", "-05", "+00".
int ZdumpOffset(const std::string& text)
{
    // "+0545" gives 5 hours and 45 minutes, 20700 seconds. "-05" has three characters, so its
    // minutes count as 0 and the result is -18000.
    const int hours = std::stoi(text.substr(1, 2));
    const int minutes = text.size() >= 5 ? std::stoi(text.substr(3, 2)) : 0;
    // The sign applies to the sum of hours and minutes, so that "-0330" gives -12600 and not
    // -9000.
    return (text[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
}

// The zones (table order) whose offset at the UTC instant is offsetSeconds, by zdump.
std::vector<std::string> ZdumpZones(const test::ZicFolder& zic, std::int64_t unixSeconds, int offsetSeconds)
{
    // These names serve twice: as the zones zdump is asked about, and as the order of the result.
    const auto names = TBundledTimeZone::KnownTimeZones(false);
    // The range given to zdump is one second long, starting at the instant in question. The line
    // with "-" for date and time then tells the offset in force at its start.
    std::vector<std::string> args{"/usr/bin/zdump", "-i", "-t",
                                  std::to_string(unixSeconds) + "," + std::to_string(unixSeconds + 1)};
    args.insert(args.end(), names.begin(), names.end());
    const fs::path output = zic.path() / "zdump.out";
    // TZDIR points zdump at the zones compiled from the project's data; without it the system's
    // own zone files would be compared.
    test::WaitForProgram(test::StartProgram(args, output, {"TZDIR=" + zic.zones().string()}), "zdump");
    std::set<std::string> matching;
    std::ifstream in(output);
    std::string zone;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("TZ=\"")) {
            // The five characters taken off are TZ=" in front and the closing quote. The name
            // holds for the offset lines that follow, until the next such heading.
            zone = line.substr(4, line.size() - 5);
        } else if (line.starts_with("-\t-\t")) {
            // The offset starts behind the four characters "-\t-\t" and runs to the next tab, or
            // to the end of the line if there is none.
            const std::string offset = line.substr(4, line.find('\t', 4) - 4);
            if (ZdumpOffset(offset) == offsetSeconds) matching.insert(zone);
        }
    }
    // The set is sorted by name, so the matches are put back into table order here; the caller
    // compares the lists element by element.
    std::vector<std::string> ordered;
    for (const auto& name : names)
        if (matching.count(name)) ordered.push_back(name);
    return ordered;
}

using SenderTableTest = test::LookupTestBase;

TEST_F(SenderTableTest, OffsetInstantAndZonesOfEachMessage)
{
    const auto python = PythonReadings(root().path());
    const test::ZicFolder zic;
    test::InstalledRecordingDialogs dialogs;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.file + (*row.difference ? std::string(" (") + row.difference + ")" : ""));
        // at() throws for a file the script printed no line for, so a missing reading fails the
        // test instead of passing as an empty one.
        const Reading expected = *row.difference ? Reading{row.offset, row.utc} : python.at(row.file);

        const mailhost::EmlMessage message = mailhost::ReadEmlFile(row.file);
        const auto item = olk::MakeComObject<mailhost::MailItem>(message, olk::olMail, false, [](const std::string&) {});
        // It stays empty unless the lookup opens the form, which is how the test tells an answer
        // from a refusal.
        std::optional<Reading> found;
        TDateTime reference = 0;
        // Offset and instant are kept beside the formatted reading because the zone lookup below
        // needs the TDateTime itself, not its text.
        std::string offset;
        // The recorder lives through all rows, so the messages of the row before must go before
        // they are counted again.
        dialogs.shown.clear();
        GetSenderTimeZoneClick(item.get(), [&](const std::string& o, const std::string&, TDateTime r) {
            found = Reading{o, FormatDateTime("yyyy-mm-dd hh:nn:ss", r)};
            offset = o;
            reference = r;
        });
        // "-" means that Python found no date. The lookup must then show one message and open no
        // form, and the row ends here because there is nothing to compare further.
        if (expected.offset == "-") {
            EXPECT_FALSE(found);
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, "No mail selected or headers not understood. Headers logged to file.");
            continue;
        }
        // This has to be fatal, since found is dereferenced next; it also ends the test for the
        // rows that follow.
        ASSERT_TRUE(found) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
        EXPECT_EQ(found->offset, expected.offset);
        EXPECT_EQ(found->utc, expected.utc);

        std::vector<TZoneItem> zones;
        TTimeSender::GetTimeZones(zones, offset, reference);
        std::vector<std::string> names;
        for (const auto& zone : zones) names.push_back(zone.Name);
        // The same arithmetic as in ZdumpOffset, on the four-digit form: "+0530" gives 19800
        // seconds.
        const int seconds = (offset[0] == '-' ? -1 : 1) * (std::stoi(offset.substr(1, 2)) * 3600 + std::stoi(offset.substr(3, 2)) * 60);
        // Order counts as well as content: the add-in has to list the zones in the order of the
        // table.
        EXPECT_EQ(names, ZdumpZones(zic, DateTimeToUnix(reference), seconds));
    }
}

}  // namespace
}  // namespace kelvara
