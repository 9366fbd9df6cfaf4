/*
 * Checks what is taken from a mail file's header block: sender name, subject, submit and delivery
 * time, and the headers themselves as raw bytes and as UTF-8 text. ParseEml works on content in
 * memory and ReadEmlFile on a path. Odd input that can still be shown must give a result, while
 * broken input must throw an error that names the file and the reason.
 */
#include "mailhost/EmlMessage.h"

#include <gtest/gtest.h>

#include "mailhost/MailItem.h"
#include "platform/FileStream.h"
#include "support/TempEnvironment.h"

namespace kelvara::mailhost {
namespace {

std::string Data(const std::string& name)
{
    return std::string(KELVARA_TEST_DATA_DIR) + "/mailhost/" + name;
}

// The dash lets a table row expect that a message has no such time.
std::string Time(const std::optional<TDateTime>& value)
{
    return value ? FormatUtc(*value) : "-";
}

TEST(EmlMessage, ExamplesOfTheMessageFormatGiveSenderAndTimes)
{
    struct Case {
        const char* file;
        const char* sender;
        const char* submit;
        const char* delivery;
    };
    // Python's email package reads the same from all but the last (see MailHostTest); the last,
    // obsolete blanks before the colons and comments inside the date, is read as a mail program would.
    const Case cases[] = {
        {"rfc5322-a1-1.eml", "John Doe", "1997-11-21 15:55:06", "-"},
        {"rfc5322-a1-2.eml", "Joe Q. Public", "2003-07-01 08:52:37", "-"},
        {"rfc5322-a1-3.eml", "Pete", "1969-02-14 03:02:54", "-"},
        {"rfc5322-a4.eml", "John Doe", "1997-11-21 15:55:06", "1997-11-21 16:05:43"},
        {"rfc5322-a5.eml", "Pete", "1969-02-14 03:02:00", "-"},
        {"rfc5322-a6-1.eml", "Joe Q. Public", "2003-07-01 08:52:37", "-"},
        {"rfc5322-a6-2.eml", "John Doe", "1997-11-21 09:55:06", "-"},
        {"rfc5322-a6-3.eml", "John Doe", "1997-11-21 15:55:06", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const EmlMessage message = ReadEmlFile(Data(c.file));
        EXPECT_EQ(message.SenderName, c.sender);
        EXPECT_EQ(Time(message.SubmitTime), c.submit);
        // Taken from the Received field: in rfc5322-a4.eml its 10:05:43 -0600 becomes 16:05:43
        // UTC.
        EXPECT_EQ(Time(message.DeliveryTime), c.delivery);
    }
}

TEST(EmlMessage, TransportHeadersAreTheHeaderBlockWithCrLfIn8BitAndAsText)
{
    const std::string latin1 = "From: J\xF6rg <j@x.test>\nSubject: caf\xE9\nDate: Tue, 3 Nov 2015 10:20:30 +1100\n\nbody\n";
    const EmlMessage message = ParseEml("latin1.eml", latin1);
    // Only the line ends change in the 8-bit form: LF becomes CRLF and the byte F6 stays. The
    // empty line that ends the block is left out.
    EXPECT_EQ(message.TransportHeaders8, "From: J\xF6rg <j@x.test>\r\nSubject: caf\xE9\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100\r\n");
    EXPECT_EQ(message.TransportHeaders, "From: J\xC3\xB6rg <j@x.test>\r\nSubject: caf\xC3\xA9\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100\r\n");
    // The zone +1100 is eleven hours ahead of UTC, so 10:20:30 falls on the day before.
    EXPECT_EQ(Time(message.SubmitTime), "2015-11-02 23:20:30");
    // The name the add-in shows and hands on is text like the headers, whatever bytes the file has.
    EXPECT_EQ(message.SenderName, "J\xC3\xB6rg");
    // Bytes that are not valid UTF-8 are read as Windows-1252: E9 gives C3 A9 here, and 9E in the
    // next check gives C5 BE, where Latin-1 would have a control character.
    EXPECT_EQ(message.Subject, "caf\xC3\xA9");
    // Bytes that only the obsolete five-byte form of UTF-8 would take.
    EXPECT_EQ(ParseEml("bytes.eml", "Subject: Hello\xFB\x9E\x9A\xBB\x8B\n\n").Subject,
              "Hello\xC3\xBB\xC5\xBE\xC5\xA1\xC2\xBB\xE2\x80\xB9");

    const EmlMessage folded = ReadEmlFile(Data("rfc5322-a4.eml"));
    EXPECT_TRUE(folded.TransportHeaders.starts_with("Received: from x.y.test\r\n   by example.net\r\n"));
    EXPECT_EQ(folded.TransportHeaders, folded.TransportHeaders8);
    ASSERT_NE(folded.Field("received"), nullptr);
    // Unfolding removes the line breaks but keeps the blanks that began each continuation line,
    // hence the runs of three spaces.
    EXPECT_EQ(*folded.Field("received"),
              "from x.y.test   by example.net   via TCP   with ESMTP   id ABC12345   for <mary@example.net>;  21 Nov 1997 10:05:43 -0600");
}

TEST(EmlMessage, SenderNamesOfTheAddressForms)
{
    // The display name wins, and the address stands in when there is none, even beside a comment
    // in parentheses. A list gives its first mailbox, a group its own name, and a route before the
    // address is dropped. The blank between two encoded words vanishes, giving ab, but one before
    // plain text stays, as in the first row.
    const std::pair<const char*, const char*> cases[] = {
        {"=?utf-8?B?SsO2cmc=?= Smith <j@x.test>", "J\xC3\xB6rg Smith"},
        {"=?iso-8859-1?q?J=F6rg?= <j@x.test>", "J\xC3\xB6rg"},
        {"=?utf-8?Q?a?= =?utf-8?Q?b?= <j@x.test>", "ab"},
        {"\"Last, First\" <x@y.test>, other@y.test", "Last, First"},
        {"bbb@ddd.test (John X. Doe)", "bbb@ddd.test"},
        {"MAILER DAEMON <>", "MAILER DAEMON"},
        {"<@route.test:mary@example.net>", "mary@example.net"},
        {"Undisclosed recipients:;", "Undisclosed recipients"},
        {"", ""},
    };
    for (const auto& [from, sender] : cases) {
        SCOPED_TRACE(from);
        EXPECT_EQ(ParseEml("m.eml", std::string("From: ") + from + "\n\n").SenderName, sender);
    }
    EXPECT_EQ(ParseEml("m.eml", "To: a@b.test\n\n").SenderName, "");
    // The mbox separator line has no colon after From and is skipped, so the real field supplies
    // the name.
    EXPECT_EQ(ParseEml("m.eml", "From bounce@x.test Tue Nov  3 10:20:30 2015\nFrom: A <a@x.test>\n\n").SenderName, "A");
}

// What a mail program shows is read: header fields alone, without the empty line after them, and
// encoded words that cannot be decoded, shown as they stand beside the words that can.
TEST(EmlMessage, OddMessagesThatAMailProgramShows)
{
    // An encoded word is replaced only if all of it decodes: /w== is valid Base64 but yields the
    // byte FF, which is not UTF-8, and SsO2cmc lacks its padding. The blank between two encoded
    // words stays when one of them cannot be decoded. In Q encoding an underscore is a blank, so
    // good_one reads as two words.
    const struct {
        std::string content;
        std::string sender, subject;
    } cases[] = {
        {"From: Ann <a@b.test>\nSubject: no end", "Ann", "no end"},
        {"From: Ann <a@b.test>\r\nSubject: no end\r\n", "Ann", "no end"},
        {"From: =?utf-8?Q?=FF=FE?= <a@b.test>\n\n", "=?utf-8?Q?=FF=FE?=", ""},
        {"From: =?utf-8?B?!!!?= <a@b.test>\n\n", "=?utf-8?B?!!!?=", ""},
        {"From: =?x-no-such-charset?Q?abc?= <a@b.test>\n\n", "=?x-no-such-charset?Q?abc?=", ""},
        {"From: =?utf-8?B?/w==?= <a@b.test>\n\n", "=?utf-8?B?/w==?=", ""},
        {"From: =?utf-8?B?SsO2cmc?= <a@b.test>\n\n", "=?utf-8?B?SsO2cmc?=", ""},
        {"From: =?utf-8?X?abc?= <a@b.test>\n\n", "=?utf-8?X?abc?=", ""},
        {"From: =?utf-8?Q?J=C3=B6rg?= =?utf-8?Q?=FF?= =?utf-8?Q?M=C3=BCller?= <a@b.test>\n\n",
         "J\xC3\xB6rg =?utf-8?Q?=FF?= M\xC3\xBCller", ""},
        {"From: \"=?utf-8?Q?=FF?= Smith\" <a@b.test>\nSubject: =?utf-8?Q?bad=Z1?= and =?utf-8?Q?good_one?=",
         "=?utf-8?Q?=FF?= Smith", "=?utf-8?Q?bad=Z1?= and good one"},
    };
    test::TempRoot root;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const EmlMessage message = ReadEmlFile(root.writeFile("odd.eml", c.content).string());
        EXPECT_EQ(message.SenderName, c.sender);
        EXPECT_EQ(message.Subject, c.subject);
    }
    // The last field gets its CRLF even though the input ends without a line break.
    const EmlMessage headerOnly = ParseEml("m.eml", "From: Ann <a@b.test>\nDate: Tue, 3 Nov 2015 10:20:30 +1100");
    EXPECT_EQ(headerOnly.TransportHeaders8, "From: Ann <a@b.test>\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100\r\n");
    EXPECT_TRUE(headerOnly.SubmitTime);
}

TEST(EmlMessage, BrokenFilesAreRefusedNamingTheFileAndTheReason)
{
    test::TempRoot root;
    // The explicit length keeps the NUL byte, at which a plain literal would end. The third row's
    // literal is split because E is a hex digit and would extend the escape before it.
    const std::pair<std::string, const char*> cases[] = {
        {"", "the file is empty"},
        {std::string("From: a@b.test\nSubject: x\0y\n\n", 27), "NUL bytes"},
        {"\x7F" "ELF\x02\x01\x01\n\n", "no header field"},
        {" continued\nFrom: a@b.test\n\n", "continuation line"},
    };
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(content);
        const std::string file = root.writeFile("bad.eml", content).string();
        try {
            ReadEmlFile(file);
            ADD_FAILURE() << "read";
        } catch (const EEmlError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + file + "\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened gives the stream's own error, not one about its content.
    EXPECT_THROW(ReadEmlFile((root / "missing.eml").string()), platform::EFOpenError);
}

TEST(EmlMessage, ALargeMessageIsReadByItsHeaderBlock)
{
    test::TempRoot root;
    std::string content = "From: Big <big@x.test>\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100\r\n\r\n";
    content.append(50 * 1024 * 1024, 'a');
    const EmlMessage message = ReadEmlFile(root.writeFile("big.eml", content).string());
    EXPECT_EQ(message.SenderName, "Big");
    // Adding 2 keeps the CRLF that ends the Date line and leaves out that of the empty line.
    EXPECT_EQ(message.TransportHeaders, content.substr(0, content.find("\r\n\r\n") + 2));
}

}  // namespace
}  // namespace kelvara::mailhost
