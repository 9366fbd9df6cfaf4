/*
 * Finds the sender's UTC offset, name and sending time for a message and passes them to the view
 * callback. The command handlers fetch the selected or open item and hand it to
 * GetSenderTimeZoneClick, which runs LookUpSenderTime. Header text goes to SenderDateFromHeaders,
 * which prefers the Date header to the Received ones; a message that offers only a date gets this
 * machine's offset instead. The click functions are noexcept, so the errors raised by the steps
 * inside them are caught and reported in ReportFailures.
 */
#include "kelvapp-addin/SenderTimeZone.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "Common/Logging.h"
#include "CommonOLK/EMailDate.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonOLK/HeaderFields.h"
#include "CommonOLK/VariantText.h"
#include "CommonOLK/ZoneOffset.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/MessageDialogs.h"
#include "Redemption/ComUtils.h"
#include "Redemption/RedemptionUtils.h"
#include "olk/MapiProp.h"
#include "platform/Exception.h"
#include "platform/MachineTimeZone.h"
#include "platform/OleException.h"
#include "platform/TimeZone.h"

namespace kelvara {

namespace {

// The low 16 bits of a property tag hold its type; PropertyLogText compares them with these two
// codes.
constexpr std::uint32_t PT_BINARY = 0x0102;
constexpr std::uint32_t PT_MV_BINARY = 0x1102;

// Where the date comes from, in this order: the headers as text, then the times.
constexpr std::array<std::uint32_t, 7> kDateSources{
    olk::PR_TRANSPORT_MESSAGE_HEADERS_W, olk::PR_TRANSPORT_MESSAGE_HEADERS_A, olk::PR_CLIENT_SUBMIT_TIME,
    olk::PR_ORIGINAL_SUBMIT_TIME,        olk::PR_MESSAGE_DELIVERY_TIME,       olk::PR_CREATION_TIME,
    olk::PR_LAST_MODIFICATION_TIME,
};

// A property counts as missing when it is empty, null or a string of length 0, so that the search
// for a date goes on to the next source.
bool IsEmpty(const olk::Variant& value)
{
    if (value.VarType() == olk::VT_EMPTY || value.VarType() == olk::VT_NULL) return true;
    const auto* text = std::get_if<std::string>(&value.value());
    return text && text->empty();
}

// A property's value for the debug log: binary ones not at all, the others cut to 200 characters,
// so that neither a message body nor an attachment fills the log.
std::string PropertyLogText(std::uint32_t tag, const olk::Variant& value, bool expandArrays)
{
    const std::uint32_t type = tag & 0xFFFF;
    if (type == PT_BINARY || type == PT_MV_BINARY || value.VarType() == (olk::VT_ARRAY | olk::VT_UI1))
        return "[binary, not logged]";
    return QuoteExcerpt(VariantToText(value, expandArrays), 200);
}

void LogProperties(IMAPIUtils& utils, olk::IUnknown* mapiObject)
{
    olk::ComPtr<IPropTagList> tags;
    OleCheck(utils.GetPropertyTags(mapiObject, true, tags.put()), "MAPIUtils.GetPropertyTags");
    std::int32_t count = 0;
    OleCheck(tags->get_Count(&count), "PropList.Count");
    // Arrays are written out only at a level more detailed than debug.
    const bool expandArrays = GetLogLevel() > llDebug;
    // The list counts from 1, so the last index is count itself.
    for (std::int32_t i = 1; i <= count; ++i) {
        TPropTag tag = 0;
        OleCheck(tags->get_Item(i, &tag), "PropList.Item");
        std::string text;
        // A property that cannot be read gets its error text as the logged value, and the loop
        // goes on with the next one.
        try {
            olk::Variant value;
            OleCheck(utils.GetProperty(mapiObject, tag, &value), "MAPIUtils.GetProperty");
            text = PropertyLogText(tag, value, expandArrays);
        } catch (const std::exception& e) {
            text = e.what();
        }
        // The tag is logged as a signed decimal and in hex, so tags from 0x80000000 up show a
        // negative decimal.
        LogFmt("  prop %d of %d : %d (%x) = %s", {i, count, static_cast<std::int32_t>(tag), tag, text}, lvDebug);
    }
}

// "+hh:mm" of an offset in minutes.
std::string OffsetWithColon(int minutes)
{
    // The sign is written separately, because -30 / 60 is 0 and would lose it: -30 gives "-00:30"
    // and 330 gives "+05:30".
    const int magnitude = std::abs(minutes);
    return Format("%s%.2d:%.2d", {minutes >= 0 ? "+" : "-", magnitude / 60, magnitude % 60});
}

std::string WithoutColon(std::string text)
{
    std::erase(text, ':');
    return text;
}

// In mail dates "-0000" marks a UTC time whose local zone is not known, whereas "+0000" is a real
// offset and passes.
bool IsKnownOffset(const std::string& offset)
{
    return !offset.empty() && offset != "-0000";
}

// The reference date-time of a message without headers: its first date, with the machine's offset
// at that instant (the date is UTC).
TDateTime ReferenceFromDate(TDateTime value, int itemClass, std::string& offset)
{
    Log("Got date value: " + platform::DateTimeText(value), lvDebug);
    if (itemClass != olk::olReport)
        ShowWarningMessage("Unsupported item class for timezone retrieval: " + std::to_string(itemClass), true);
    const TDateTime local = platform::MachineTimeZone::current().utcToLocal(value);
    // The difference is a fraction of a day, so it is scaled to minutes and rounded, not
    // truncated: 5.5 hours may come out just under 330.
    const int minutes = static_cast<int>(std::lround((local - value) * MinsPerDay));
    const std::string withColon = OffsetWithColon(minutes);
    LogFmt("  time zone offset for message date %s is: %s", {VariantToText(olk::Variant::FromDate(value), false), withColon},
           lvDebug);
    offset = WithoutColon(withColon);
    // The date goes back unchanged, still in UTC; only the offset, such as "+0530", carries the
    // local zone.
    return value;
}

// The lookup proper; raises. Nothing when the headers were not understood (the user has been told).
void LookUpSenderTime(olk::IOutlookItem* item, const TViewSenderTime& view)
{
    // A null item becomes an error with E_POINTER before it is used.
    if (!item) throw EOleSysError("Item failed: 0x" + olk::HResultHex(olk::E_POINTER), olk::E_POINTER);
    int itemClass = 0;
    OleCheck(item->get_Class(&itemClass), "Item.Class");
    if (itemClass != olk::olMail && itemClass != olk::olRemote && itemClass != olk::olReport &&
        itemClass != olk::olMeetingRequest) {
        Log("unknown item class: " + std::to_string(itemClass), lvError);
        ShowWarningMessage("Unknown item class: " + std::to_string(itemClass), true);
    }
    olk::ComPtr<olk::IUnknown> mapiObject;
    OleCheck(item->get_MAPIObject(mapiObject.put()), "Item.MAPIObject");
    olk::ComPtr<IMAPIUtils> utils = CreateMAPIUtils();

    // Reads each property of the message, so it runs only when the log level asks for it.
    if (GetLogLevel() >= llDebug) LogProperties(*utils, mapiObject.get());

    olk::Variant nameValue;
    OleCheck(utils->GetProperty(mapiObject.get(), olk::PR_SENDER_NAME_W, &nameValue), "MAPIUtils.GetProperty");
    const std::string senderName = IsEmpty(nameValue) ? std::string() : olk::VarToStr(nameValue);
    LogFmt("SenderName = \"%s\"", {senderName}, lvDebug);

    olk::Variant value;
    // Stops at the first source with content. If all are empty, value ends up empty as well, the
    // lookup goes on with empty header text, and the user gets the message about headers not
    // understood.
    for (const std::uint32_t tag : kDateSources) {
        OleCheck(utils->GetProperty(mapiObject.get(), tag, &value), "MAPIUtils.GetProperty");
        if (!IsEmpty(value)) break;
    }
    // The properties needed are copied into nameValue and value by now, so the object can go
    // before the parsing starts.
    ReleaseRedemptionObject(utils);
    Log("  Got PropValue of type: " + olk::VarTypeName(value.VarType()), lvDebug);

    std::string offset;
    TDateTime reference = 0;
    // The type of the value tells which kind of source was found: the submit, delivery, creation
    // and modification times arrive as dates, the headers as text.
    if (value.VarType() == olk::VT_DATE) {
        reference = ReferenceFromDate(std::get<double>(value.value()), itemClass, offset);
    } else {
        const std::string headers = IsEmpty(value) ? std::string() : olk::VarToStr(value);
        Log("Message headers:\r\n" + headers, lvDebug);
        const std::optional<TDateTime> date = SenderDateFromHeaders(headers, offset);
        if (!date) {
            // Below debug level the headers have not reached the log yet.
            if (GetLogLevel() < llDebug) Log("Message headers:\r\n" + headers, lvNone);
            ShowErrorMessage("No mail selected or headers not understood. Headers logged to file.");
            return;
        }
        reference = *date;
    }
    Log("UTC+0 date time is: " + platform::DateTimeText(reference), lvDebug);
    // The view is called only with an offset in hand; both branches above are expected to have set
    // it.
    KELVARA_ASSERT(!offset.empty(), "offset could not be parsed. Check logs.");
    view(offset, senderName, reference);
}

// Runs body, reporting every failure but the abort under the place's name.
template <class Body>
void ReportFailures(const std::string& place, Body body) noexcept
{
    try {
        body();
    } catch (const std::exception& e) {
        ReportError(&e, place);
    } catch (...) {
        ReportError(nullptr, place + ": an unknown exception");
    }
}

// Runs a command's handler: its start and end logged, every failure but the abort reported.
template <class Body>
void RunHandler(const std::string& name, Body body) noexcept
{
    // The end is logged after a failure too, because ReportFailures does not let the exception
    // out.
    Log(name + " - start");
    ReportFailures(name, body);
    Log(name + " - end");
}

void LookUpSelection(olk::IOutlookApplication* outlook, const TViewSenderTime& view)
{
    // Turns a null application pointer into an ordinary OLE error before the first call through
    // it.
    OleCheck(outlook ? olk::S_OK : olk::E_POINTER, "Outlook");
    olk::ComPtr<olk::IExplorer> explorer;
    OleCheck(outlook->get_ActiveExplorer(explorer.put()), "Outlook.ActiveExplorer");
    olk::ComPtr<olk::ISelection> selection;
    // Without an active explorer the selection stays null and the count 0, which ends in the same
    // message as an empty selection.
    if (explorer) OleCheck(explorer->get_Selection(selection.put()), "Explorer.Selection");
    int count = 0;
    if (selection) OleCheck(selection->get_Count(&count), "Selection.Count");
    if (count <= 0) ShowWarningMessage("No email selected.", true);
    olk::ComPtr<olk::IOutlookItem> item;
    // The selection counts from 1; with several messages selected only the first is looked up.
    OleCheck(selection->Item(1, item.put()), "Selection.Item");
    // Catches and reports its own errors, so a failed lookup is reported under that name and not
    // under the command's.
    GetSenderTimeZoneClick(item.get(), view);
}

void LookUpInspectorItem(olk::IOutlookApplication* outlook, const TViewSenderTime& view)
{
    OleCheck(outlook ? olk::S_OK : olk::E_POINTER, "Outlook");
    olk::ComPtr<olk::IInspector> inspector;
    OleCheck(outlook->get_ActiveInspector(inspector.put()), "Outlook.ActiveInspector");
    olk::ComPtr<olk::IOutlookItem> item;
    if (inspector) OleCheck(inspector->get_CurrentItem(item.put()), "Inspector.CurrentItem");
    if (!item) ShowWarningMessage("No email selected.", true);
    GetSenderTimeZoneClick(item.get(), view);
}

}  // namespace

// Tries the first Date header, then the Received headers. Returns the time with the offset taken
// out and puts the offset in AOffset; a Date of 10:52:37 with "+0200" gives 08:52:37. Returns
// nothing when there is no Received header and the Date header is missing or has no known offset.
std::optional<TDateTime> SenderDateFromHeaders(std::string_view AHeaders, std::string& AOffset)
{
    AOffset.clear();
    // Decides early whether there is a fallback, as both the error handling and the final step
    // depend on it.
    const bool hasReceived = !HeaderFields(AHeaders, "Received").empty();
    if (const std::vector<THeaderField> dates = HeaderFields(AHeaders, "Date"); !dates.empty()) {
        const THeaderField& field = dates.front();
        LogFmt("  Date header is: \"%s\"", {QuoteExcerpt(field.Text)}, lvDebug);
        try {
            // Comments may stand anywhere between the date's parts (obsolete syntax).
            const TDateTime local = LongDateStrToDateTime(Trim(WithoutComments(field.Body())), ldttOutlook, AOffset);
            LogFmt("  LongDateStrToDateTime returned date offset is: \"%s\"", {AOffset}, lvDebug);
            if (IsKnownOffset(AOffset)) return RemoveZoneOffset(local, AOffset);
        } catch (const EConvertError& e) {
            // With no Received header to turn to, the conversion error goes on to the caller.
            if (!hasReceived) throw;
            LogFmt("  Date header holds no date (%s); the Received headers are used", {e.Message()}, lvDebug);
        }
        // A date without a known offset tells nothing of where the sender is; the servers' do.
        AOffset.clear();
    }
    if (!hasReceived) return std::nullopt;
    const TDateTime local = GetDateTimeFromReceived(AHeaders, AOffset);
    return RemoveZoneOffset(local, AOffset);
}

void GetSenderTimeZoneClick(olk::IOutlookItem* AItem, const TViewSenderTime& AView) noexcept
{
    ReportFailures("GetSenderTimeZoneClick", [&] { LookUpSenderTime(AItem, AView); });
}

void ZoneInfoExplorerClick(olk::IOutlookApplication* AOutlook, const TViewSenderTime& AView) noexcept
{
    RunHandler("ZoneInfoExplorerClick", [&] { LookUpSelection(AOutlook, AView); });
}

void ZoneInfoInspectorClick(olk::IOutlookApplication* AOutlook, const TViewSenderTime& AView) noexcept
{
    RunHandler("ZoneInfoInspectorClick", [&] { LookUpInspectorItem(AOutlook, AView); });
}

void ZoneInfoRibbonClick(olk::IOutlookApplication* AOutlook, bool AIsInspector, const TViewSenderTime& AView) noexcept
{
    // One handler serves both kinds of window; the flag only decides where the item comes from.
    RunHandler("ZoneInfoRibbonClick", [&] {
        if (AIsInspector) LookUpInspectorItem(AOutlook, AView);
        else LookUpSelection(AOutlook, AView);
    });
}

}  // namespace kelvara
