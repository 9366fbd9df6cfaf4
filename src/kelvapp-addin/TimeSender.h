// What the sender time form shows and does, without its widgets: for one sender the offset line,
// every zone of the zone database whose local time at the message's date equals the sender's, the
// sender's current time (on the clock seam, in the user's clock style), and the chart program's
// start. The form (gui/frmTimeSender.h) puts it on the screen; tests drive it directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelvapp-addin/TZDB.h"
#include "platform/DateTime.h"

namespace kelvara {

// A zone of the list: its name and its zone object, which belongs to the zone cache.
struct TZoneItem {
    std::string Name;
    const TBundledTimeZone* Zone = nullptr;
};

class TTimeSender {
public:
    // AClockShowsDesignator: whether the user's clock shows AM and PM (platform::UserClockShowsDesignator).
    TTimeSender(std::string AKelvapp, std::string ASenderName, TDateTime AReferenceDateTime,
                bool AClockShowsDesignator);

    // "Time Zone Information for " + the sender's name.
    std::string TabCaption() const;
    // "UTC" + the offset text + " (may contain DST. Select location to apply DST rules.)".
    std::string SenderZoneText() const;
    // The matching zones, in the zone table's order.
    const std::vector<TZoneItem>& Zones() const { return FZones; }
    // The sender's time now: at the offset, or in the zone of Zones()[selected] when selected is a
    // valid index. "hh:mm:ss" followed by "AM" or "PM" (00 read as 12) where the user's clock shows
    // a designator, else "hh:mm:ss" on the 24-hour dial.
    std::string GetSenderTime(int selected = -1) const;
    // Starts the chart program with the sender (StartChartProgram).
    void chartButtonClick() const;

    // The zones of the database whose local time at the UTC instant AReferenceDateTime equals the
    // local time at the offset AZone. Raises ETimeZoneInvalid when a zone cannot answer that instant.
    static void GetTimeZones(std::vector<TZoneItem>& AList, std::string_view AZone, TDateTime AReferenceDateTime);

    std::string Kelvapp;  // the sender's offset text
    std::string senderName;
    bool IsUTCOffset = true;
    TDateTime ReferenceDateTime;

private:
    bool FClockShowsDesignator;
    std::vector<TZoneItem> FZones;
};

}  // namespace kelvara
