// The add-in's main road: for the e-mail the user picked, the sender's name and the date and UTC
// offset at which the sender wrote, read through the automation library's MAPI utilities, and the
// time form opened with them. The click handlers take what the add-in's module knows (the mail
// program's application object, whether a ribbon click came from an item window) and the form's
// opening as plain values; they run on the mail program's user-interface thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "olk/Outlook.h"
#include "platform/DateTime.h"

namespace kelvara {

// Opens the time form for one sender: the offset text ("+1100"), the sender's name and the
// message's date as UTC (TfrmTimeSender::View).
using TViewSenderTime =
    std::function<void(const std::string& AKelvapp, const std::string& ASenderName, TDateTime AReferenceDateTime)>;

// The command's handlers for the explorer's bar, an item window's bar and the ribbon button. Each
// logs its name with " - start" and " - end" and reports every failure but the silent abort through
// ReportError under its name; nothing escapes. The explorer's handler warns "No email selected."
// when nothing is selected and otherwise looks up the first selected item.
void ZoneInfoExplorerClick(olk::IOutlookApplication* AOutlook, const TViewSenderTime& AView) noexcept;
void ZoneInfoInspectorClick(olk::IOutlookApplication* AOutlook, const TViewSenderTime& AView) noexcept;
// AIsInspector: where the module's ribbon operation context says the button was clicked.
void ZoneInfoRibbonClick(olk::IOutlookApplication* AOutlook, bool AIsInspector, const TViewSenderTime& AView) noexcept;

// The lookup for one item, inside one guard that hands every failure but the silent abort to
// ReportError with the place name "GetSenderTimeZoneClick".
void GetSenderTimeZoneClick(olk::IOutlookItem* AItem, const TViewSenderTime& AView) noexcept;

// The date of a message's header text as UTC, and the sender's offset text. The first "Date:"
// field (CommonOLK/HeaderFields.h) when it gives a date with a known offset; otherwise the
// "Received:" fields' (GetDateTimeFromReceived). Nothing when neither
// field is there, or only a "Date:" without a known offset. Raises the date parser's errors: those
// of the "Received:" fields, or the "Date:" field's when there is no "Received:" field.
std::optional<TDateTime> SenderDateFromHeaders(std::string_view AHeaders, std::string& AOffset);

}  // namespace kelvara
