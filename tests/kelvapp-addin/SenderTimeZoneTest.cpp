// The sender lookup as the add-in runs it: the mail host's items and windows, read through the
// automation library (the stand-in library, loaded from the build folder), the time form's opening
// recorded, and the user's message boxes answered by a recorder.
#include "kelvapp-addin/SenderTimeZone.h"

#include <gtest/gtest.h>

#include <optional>

#include "CommonUtils/logging/Logger.h"
#include "mailhost/EmlMessage.h"
#include "mailhost/MailItem.h"
#include "mailhost/OutlookWindows.h"
#include "platform/DateTime.h"
#include "LookupFixture.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

using mailhost::MailItem;

// What the time form would have been opened with; the reference is kept as text so that cases can
// state it literally.
struct Viewed {
    std::string offset, name, reference;
};

// An item whose MAPI object the test fills property by property.
class PropertyItem : public olk::ComObject<olk::IOutlookItem> {
public:
    explicit PropertyItem(int itemClass) : class_(itemClass), mapi_(olk::MakeComObject<mailhost::MapiMessage>()) {}
    olk::HRESULT get_Class(int* itemClass) override { return olk::ReturnValue(class_, itemClass); }
    olk::HRESULT get_MAPIObject(olk::IUnknown** mapiObject) override
    {
        *mapiObject = mapi_->Identity();
        // The caller receives a reference of its own, as COM requires for a returned interface
        // pointer. Without it the caller's Release would use up the one that mapi_ holds.
        mapi_->AddRef();
        return olk::S_OK;
    }
    // The reference is good only as long as the item lives, because the item owns the message.
    mailhost::MapiMessage& Mapi() { return *mapi_; }

private:
    int class_;
    olk::ComPtr<mailhost::MapiMessage> mapi_;
};

// LookUp is the usual way through this fixture: it clears what the last lookup left, runs the
// add-in with Recorder as its form, and returns what was recorded. Tests that call the add-in's
// handlers directly have to clear viewed and dialogs themselves.
class SenderTimeZoneTest : public test::LookupTestBase {
protected:
    // A received message of the given header block (CR LF added) and body.
    static olk::ComPtr<MailItem> Item(const std::string& headers, int itemClass = olk::olMail, bool withoutHeaders = false)
    {
        // The first CR LF ends the last field and the second makes the empty line before the body,
        // so callers may leave the last field open. A block that already ends in CR LF merely gets
        // an empty first body line.
        const mailhost::EmlMessage message = mailhost::ParseEml("test.eml", headers + "\r\n\r\nBody\r\n");
        return olk::MakeComObject<MailItem>(message, itemClass, withoutHeaders, [](const std::string&) {});
    }

    TViewSenderTime Recorder()
    {
        // The callback writes into the fixture through this, so it must not be kept beyond the
        // test. A second call overwrites the first.
        return [this](const std::string& offset, const std::string& name, TDateTime reference) {
            viewed = Viewed{offset, name, FormatDateTime("yyyy-mm-dd hh:nn:ss", reference)};
        };
    }

    // The lookup of one item: what the form was opened with, or nothing.
    std::optional<Viewed> LookUp(olk::IOutlookItem* item)
    {
        // Both are cleared first: a form opened or a message shown by the previous case would
        // otherwise count for this one.
        viewed.reset();
        dialogs.shown.clear();
        GetSenderTimeZoneClick(item, Recorder());
        return viewed;
    }

    std::string OnlyMessage() const
    {
        // This check does not stop the test, so the next line still has to guard against an empty
        // list before it takes the front.
        EXPECT_EQ(dialogs.shown.size(), 1u);
        return dialogs.shown.empty() ? std::string() : dialogs.shown.front().text;
    }

    // As a member it is installed before SetUp runs and removed after TearDown, so the recorder is
    // in place for the whole test.
    test::InstalledRecordingDialogs dialogs;
    std::optional<Viewed> viewed;
};

// It ends in CR LF so that further fields can be appended directly. Being a plain pointer, it has
// to be wrapped in std::string before a literal can be added.
constexpr const char* kFrom = "From: John Smith <john@example.com>\r\n";

// Each case must open the form without any message, whether the offset comes from Date or, when
// Date has no usable one, from Received.
TEST_F(SenderTimeZoneTest, TheDateHeaderGivesOffsetNameAndUtc)
{
    // The reference is local time minus offset: 10:20:30 at +1100 is 23:20:30 of the day before,
    // and at -0330 it is 13:50:30. In the fallback cases Received carries +0200, which Date never
    // does, so the expected offset shows which field was used.
    const struct {
        const char* name;
        std::string headers;
        const char* offset;
        const char* reference;
    } cases[] = {
        {"Date on the second line", std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +1100", "+1100",
         "2015-11-02 23:20:30"},
        {"any case", std::string(kFrom) + "DATE: Tue, 3 Nov 2015 10:20:30 -0330", "-0330", "2015-11-03 13:50:30"},
        {"folded", std::string(kFrom) + "Date: Tue, 3 Nov 2015\r\n 10:20:30\r\n\t+0545", "+0545",
         "2015-11-03 04:35:30"},
        {"obsolete name", std::string(kFrom) + "Date: Tue, 3 Nov 15 10:20:30 PST", "-0800", "2015-11-03 18:20:30"},
        {"Received without Date",
         std::string(kFrom) + "Received: from a by b; Tue, 3 Nov 2015 10:20:30 +0100\r\nSubject: x", "+0100",
         "2015-11-03 09:20:30"},
        {"Date without offset falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 09:20:30",
         "+0200", "2015-11-03 08:20:30"},
        {"-0000 falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 -0000",
         "+0200", "2015-11-03 08:20:30"},
        {"military letter falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 Z",
         "+0200", "2015-11-03 08:20:30"},
        {"unknown name falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 CET",
         "+0200", "2015-11-03 08:20:30"},
        {"no date at all falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: yesterday", "+0200",
         "2015-11-03 08:20:30"},
        {"impossible date falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Mon, 30 Feb 2015 10:20:30 +0100",
         "+0200", "2015-11-03 08:20:30"},
        // The first line of the headers is a field like any other.
        {"Date on the first line",
         "Date: Tue, 3 Nov 2015 10:20:30 +1100\r\nReceived: from a by b; Tue, 3 Nov 2015 10:20:30 +0100\r\n" +
             std::string(kFrom),
         "+1100", "2015-11-02 23:20:30"},
        {"Received on the first line, no Date",
         "Received: from a by b; Tue, 3 Nov 2015 10:20:30 +0100\r\n" + std::string(kFrom), "+0100",
         "2015-11-03 09:20:30"},
        // Fields by their whole name, blanks allowed before the colon.
        {"blanks before the colon", std::string(kFrom) + "Date  : Tue, 3 Nov 2015 10:20:30 +1100", "+1100",
         "2015-11-02 23:20:30"},
        {"X-Received is no hop",
         std::string(kFrom) + "Received: from a by b; Tue, 3 Nov 2015 10:20:30 +1200\r\n"
                              "X-Received: by c; Tue, 3 Nov 2015 10:20:31 -0700",
         "+1200", "2015-11-02 22:20:30"},
        {"X-Date is no date",
         std::string(kFrom) + "X-Date: Tue, 3 Nov 2015 10:20:30 -0700\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100", "+1100",
         "2015-11-02 23:20:30"},
        {"offset that does not exist falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 +9959",
         "+0200", "2015-11-03 08:20:30"},
        {"offset west of -1200 falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 -1400",
         "+0200", "2015-11-03 08:20:30"},
        {"offset east of +1400 falls back",
         std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov 2015 08:20:30 +1430",
         "+0200", "2015-11-03 08:20:30"},
        {"the last offsets that exist", std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 -1200", "-1200",
         "2015-11-03 22:20:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = LookUp(Item(c.headers).get());
        // Fatal, because the result is dereferenced below; the message shown instead, if there was
        // one, explains the failure.
        ASSERT_TRUE(result) << (dialogs.shown.empty() ? "" : dialogs.shown.front().text);
        EXPECT_EQ(result->offset, c.offset);
        // The name is the display name alone, without the address in angle brackets.
        EXPECT_EQ(result->name, "John Smith");
        EXPECT_EQ(result->reference, c.reference);
        // Falling back to Received is no error to the user, so even those cases have to stay
        // silent.
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

// Where neither Date nor Received yields an offset, the user gets one fixed text and the headers
// go to the log. The second case shows that debug level does not log them twice.
TEST_F(SenderTimeZoneTest, HeadersWithoutADateAreLoggedAndReported)
{
    const struct {
        const char* name;
        std::string headers;
        TLogLevel level;
        std::size_t headerEntries;  // "Message headers:" entries in the log
    } cases[] = {
        {"no date field, info level", std::string(kFrom) + "Subject: x", llInfo, 1},
        {"no date field, debug level", std::string(kFrom) + "Subject: x", llDebug, 1},
        {"date without offset and no Received", std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30", llInfo, 1},
        {"offset that does not exist and no Received", std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +9959",
         llInfo, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLogLevel(c.level);
        // The log keeps growing over the cases, so only the difference to this count belongs to
        // the lookup below.
        const auto before = loggedMessages("Message headers:").size();
        EXPECT_FALSE(LookUp(Item(c.headers).get()));
        EXPECT_EQ(OnlyMessage(), "No mail selected or headers not understood. Headers logged to file.");
        EXPECT_EQ(dialogs.shown.front().type, mtError);
        EXPECT_EQ(loggedMessages("Message headers:").size() - before, c.headerEntries);
    }
}

// Here a field is present but its date cannot be read, so the exception's own text is shown,
// behind the name of the function and of the exception class, instead of the general message about
// headers.
TEST_F(SenderTimeZoneTest, DatesThatAreNoDatesAreReportedWithTheParsersText)
{
    const struct {
        std::string headers;
        // Only this beginning is fixed; the check searches for it within the message, so the text
        // around it is left open.
        const char* start;  // of the reported message
    } cases[] = {
        {std::string(kFrom) + "Date: Tue, 3 Noe 2015 10:20:30 +0100", "Bad month value: Noe"},
        {std::string(kFrom) + "Received: from a by b; yesterday\r\nSubject: x",
         "Unsupported received header format: "},
        // A server's date without a known offset cannot stand for the sender's.
        {std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 -0000\r\nSubject: x",
         "Unsupported received header format: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_FALSE(LookUp(Item(c.headers).get()));
        EXPECT_NE(OnlyMessage().find("GetSenderTimeZoneClick EConvertError: " + std::string(c.start)), std::string::npos)
            << OnlyMessage();
        EXPECT_EQ(dialogs.shown.front().type, mtError);
    }
}

// A report without headers has lost the sender's offset. The instant therefore stays as it is in
// UTC, and the offset comes from the machine's zone as it was at that instant, not as it is today.
TEST_F(SenderTimeZoneTest, ItemsWithoutHeadersUseTheFirstDateAtTheMachinesOffsetAtThatInstant)
{
    // Berlin went to summer time at 01:00 UTC on 29 March 2015, so its two rows lie on either
    // side: 00:30 UTC still gives +0100 and 02:30 UTC gives +0200.
    const struct {
        const char* zone;
        const char* headers;
        const char* offset;
        const char* reference;  // the MAPI date itself, which is UTC already
    } cases[] = {
        {"America/St_Johns", "Date: Tue, 3 Nov 2015 10:20:30 +1100", "-0330", "2015-11-02 23:20:30"},
        {"Australia/Brisbane", "Date: Tue, 3 Nov 2015 10:20:30 +1100", "+1000", "2015-11-02 23:20:30"},
        // 02:30 UTC on 29 March 2015 is 04:30 in Berlin; read as a local time it would lie in the
        // hour that the spring-forward skips.
        {"Europe/Berlin", "Date: Sun, 29 Mar 2015 02:30:00 +0000", "+0200", "2015-03-29 02:30:00"},
        {"Europe/Berlin", "Date: Sun, 29 Mar 2015 00:30:00 +0000", "+0100", "2015-03-29 00:30:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.headers);
        // The zone has to be set before the lookup runs, and it ends with the iteration so that
        // the next case starts from the machine's own.
        test::ScopedMachineZone zone(c.zone);
        const auto result = LookUp(Item(std::string(kFrom) + c.headers, olk::olReport, true).get());
        ASSERT_TRUE(result) << (dialogs.shown.empty() ? "" : dialogs.shown.front().text);
        EXPECT_EQ(result->offset, c.offset);
        EXPECT_EQ(result->reference, c.reference);
    }

    // Only report items may do without headers.
    EXPECT_FALSE(LookUp(Item(std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +1100", olk::olMail, true).get()));
    // 43 is the number of olMail: the same item without headers that was accepted as a report is
    // refused as a mail, with a warning and not an error.
    EXPECT_EQ(OnlyMessage(), "Unsupported item class for timezone retrieval: 43");
    EXPECT_EQ(dialogs.shown.front().type, mtWarning);
}

// The item of the refused class has the same complete headers as the accepted ones, so the class
// alone can be the reason.
TEST_F(SenderTimeZoneTest, ItemClassesOutsideMailAreRefused)
{
    for (const int itemClass : {olk::olMail, olk::olRemote, olk::olReport, olk::olMeetingRequest}) {
        EXPECT_TRUE(LookUp(Item(std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +1100", itemClass).get()))
            << itemClass;
    }
    EXPECT_FALSE(LookUp(Item(std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +1100", 26).get()));
    EXPECT_EQ(OnlyMessage(), "Unknown item class: 26");
    // The search text begins in lower case, unlike the message box, so it finds the log's own
    // wording.
    EXPECT_EQ(loggedMessages("unknown item class: 26").size(), 1u);
}

// The handlers are called directly here, not through LookUp, so the test clears messages and
// recorded values between the clicks. The flag of ZoneInfoRibbonClick chooses the window: false
// takes the explorer's selection, true the open inspector's item.
TEST_F(SenderTimeZoneTest, TheHandlersFindTheItemInTheirWindow)
{
    mailhost::Application outlook("16.0.0.0", [](const std::string&) {});
    // Gives a readable name even when no form was opened, so a failed click shows as "(none)" and
    // does not dereference an empty optional.
    const auto viewedName = [&] { return viewed ? viewed->name : std::string("(none)"); };

    // Nothing selected: a warning, no report.
    ZoneInfoExplorerClick(&outlook, Recorder());
    EXPECT_EQ(OnlyMessage(), "No email selected.");
    EXPECT_EQ(dialogs.shown.front().type, mtWarning);
    // OnlyMessage expects exactly one message, so each refused click has to be cleared away before
    // the next one.
    dialogs.shown.clear();
    ZoneInfoRibbonClick(&outlook, false, Recorder());
    EXPECT_EQ(OnlyMessage(), "No email selected.");
    dialogs.shown.clear();
    ZoneInfoInspectorClick(&outlook, Recorder());
    EXPECT_EQ(OnlyMessage(), "No email selected.");
    dialogs.shown.clear();

    // Of several selected messages the first counts.
    outlook.ActiveExplorer().Selected().Items = {Item("From: First <a@x>\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100"),
                                                 Item("From: Second <b@x>\r\nDate: Tue, 3 Nov 2015 10:20:30 +0100")};
    ZoneInfoExplorerClick(&outlook, Recorder());
    EXPECT_EQ(viewedName(), "First");
    // Without this reset the "First" of the explorer click would still be there and let a ribbon
    // click that did nothing pass.
    viewed.reset();
    ZoneInfoRibbonClick(&outlook, false, Recorder());
    EXPECT_EQ(viewedName(), "First");

    // The two selected messages stay selected, so "Opened" can only come from the inspector.
    outlook.OpenInspector(Item("From: Opened <c@x>\r\nDate: Tue, 3 Nov 2015 10:20:30 +0530"));
    viewed.reset();
    ZoneInfoInspectorClick(&outlook, Recorder());
    EXPECT_EQ(viewedName(), "Opened");
    EXPECT_EQ(viewed->offset, "+0530");
    viewed.reset();
    ZoneInfoRibbonClick(&outlook, true, Recorder());
    EXPECT_EQ(viewedName(), "Opened");
    // Nothing has been cleared since the refused clicks, so this covers all four clicks that found
    // an item.
    EXPECT_TRUE(dialogs.shown.empty());
    // The ribbon click with nothing selected counts too: its end is logged even though it only
    // warned.
    EXPECT_EQ(loggedMessages("ZoneInfoRibbonClick - ").size(), 6u);  // three clicks, start and end each
}

// The form is opened inside the lookup's own error handling. An exception thrown by it has to
// become one message box and must not reach the caller, or the lines after the call would not run.
TEST_F(SenderTimeZoneTest, AFailingFormIsReportedAsTheLookupsError)
{
    GetSenderTimeZoneClick(Item(std::string(kFrom) + "Date: Tue, 3 Nov 2015 10:20:30 +1100").get(),
                           [](const std::string&, const std::string&, TDateTime) { throw EConvertError("form failed"); });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown.front().text.find("form failed"), std::string::npos);
}

// The item is filled by hand so that the test knows exactly which properties the log lists, and in
// which order.
TEST_F(SenderTimeZoneTest, TheDebugLogShowsPropertiesCutAndWithoutBinaryOnes)
{
    auto item = olk::MakeComObject<PropertyItem>(olk::olMail);
    // Far longer than the 200 characters the log keeps, so the entry must be cut and must state
    // the full size of 5000 bytes.
    const std::string body(5000, 'b');
    // The properties are logged in the order they are set here, which the indexes below rely on.
    // The tag appears in decimal and in hex without its leading zero: 0x0C1A001F becomes
    // "203030559 (C1A001F)".
    item->Mapi().Set(olk::PR_SENDER_NAME_W, olk::Variant::FromString("Ann"));
    item->Mapi().Set(0x1000001F, olk::Variant::FromString(body));  // the body
    std::vector<olk::Variant> bytes(3, olk::Variant(olk::VT_UI1, std::int64_t{7}));
    item->Mapi().Set(0x0FFF0102, olk::Variant::Array(olk::VT_UI1, {{0, 3}}, bytes));  // an entry id
    // The lookup needs these headers to succeed; they are also the fourth property, which is
    // counted below but whose text is not compared.
    item->Mapi().Set(olk::PR_TRANSPORT_MESSAGE_HEADERS_W,
                     olk::Variant::FromString("From: Ann\r\nDate: Tue, 3 Nov 2015 10:20:30 +1100\r\n"));

    // Both debug levels must cut and leave out alike: the fuller one does not bring back the long
    // body or the binary value.
    for (const TLogLevel level : {llDebug, llFullDebug}) {
        SCOPED_TRACE(LogLevelToString(level));
        SetLogLevel(level);
        const auto before = loggedMessages("  prop ").size();
        ASSERT_TRUE(LookUp(item.get()));
        const auto props = loggedMessages("  prop ");
        // Fatal, since the lines below index into the list; before is the position of the first
        // entry that this lookup wrote.
        ASSERT_EQ(props.size() - before, 4u);
        EXPECT_EQ(props[before + 0], "  prop 1 of 4 : 203030559 (C1A001F) = Ann");
        EXPECT_EQ(props[before + 1], "  prop 2 of 4 : 268435487 (1000001F) = " + std::string(200, 'b') + "... (5000 bytes)");
        EXPECT_EQ(props[before + 2], "  prop 3 of 4 : 268370178 (FFF0102) = [binary, not logged]");
    }
    SetLogLevel(llInfo);
    // At info level the same lookup still succeeds but must not add a single property line.
    const auto before = loggedMessages("  prop ").size();
    ASSERT_TRUE(LookUp(item.get()));
    EXPECT_EQ(loggedMessages("  prop ").size(), before);
}

// Sender-written input at its worst: every case ends in a form opened with a clean offset, or in one
// message, and none crashes.
TEST_F(SenderTimeZoneTest, HostileMessagesEndInAnAnswerOrAMessage)
{
    // A filler line has 112 bytes and kFrom 37, so 9362 lines bring the block to 1048581 bytes,
    // just over 1 MB. It ends in CR LF, so a Date field can follow directly.
    std::string big = std::string(kFrom);
    while (big.size() < 1024 * 1024) big += "X-Filler: " + std::string(100, 'x') + "\r\n";
    std::string hops;
    // Every hop has the same date and offset, so this case tests the number of hops and not which
    // of them is chosen.
    for (int i = 0; i < 20; ++i) hops += "Received: from h" + std::to_string(i) + " by h; Tue, 3 Nov 2015 10:20:30 +0100\r\n";
    // In the case with CR LF inside Date the next line does not start with a blank, so it is no
    // continuation. Date ends after "3 Nov", and the offset has to come from Received, +0200.
    const struct {
        const char* name;
        std::string headers;
        const char* offset;  // empty: a message is shown
    } cases[] = {
        {"1 MB of headers with a date at the end", big + "Date: Tue, 3 Nov 2015 10:20:30 +0900", "+0900"},
        {"1 MB of headers without a date", big, ""},
        {"not UTF-8", "From: \xE9t\xE9 <a@x>\r\nSubject: \xFF\xFE\r\nDate: Tue, 3 Nov 2015 10:20:30 +0100", "+0100"},
        {"bare CR inside Date", std::string(kFrom) + "Date: Tue, 3 Nov 2015\r10:20:30 +0100", "+0100"},
        {"CR LF inside Date", std::string(kFrom) + "Received: by b; Tue, 3 Nov 2015 10:20:30 +0200\r\nDate: Tue, 3 Nov\r\n2015 10:20:30 +0100", "+0200"},
        {"20 hops", std::string(kFrom) + hops, "+0100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by the interface, because it may end up as a MailItem or as a PropertyItem.
        olk::ComPtr<olk::IOutlookItem> item;
        try {
            item = Item(c.headers);
        } catch (const mailhost::EEmlError& e) {
            // The host itself refuses some blocks; then the add-in's part is to get an item of the same
            // headers, which PropertyItem gives.
            auto raw = olk::MakeComObject<PropertyItem>(olk::olMail);
            // Only the header text is set, without the empty line and body that Item adds, so the
            // add-in gets the case's block without the host's parsing.
            raw->Mapi().Set(olk::PR_TRANSPORT_MESSAGE_HEADERS_W, olk::Variant::FromString(c.headers));
            item = raw;
        }
        const auto result = LookUp(item.get());
        if (*c.offset) {
            ASSERT_TRUE(result) << OnlyMessage();
            EXPECT_EQ(result->offset, c.offset);
        } else {
            EXPECT_FALSE(result);
            // One message is required but its text is left open; what matters is that the user
            // gets an answer, and only one.
            EXPECT_EQ(dialogs.shown.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace kelvara
