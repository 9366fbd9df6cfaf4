#include "kelvapp-addin/TimeSender.h"

#include "CommonOLK/ZoneOffset.h"
#include "kelvapp-addin/ChartProgram.h"

namespace kelvara {

namespace {

// The time of day of v as "hh:mm:ss": a settings record of its own, since the user's time
// separator may be another.
std::string ClockText(TDateTime v)
{
    static const TFormatSettings settings;
    return FormatDateTime("hh:nn:ss", v, settings);
}

}  // namespace

TTimeSender::TTimeSender(std::string AKelvapp, std::string ASenderName, TDateTime AReferenceDateTime,
                         bool AClockShowsDesignator)
    : Kelvapp(std::move(AKelvapp)),
      senderName(std::move(ASenderName)),
      ReferenceDateTime(AReferenceDateTime),
      FClockShowsDesignator(AClockShowsDesignator)
{
    GetTimeZones(FZones, Kelvapp, ReferenceDateTime);
}

std::string TTimeSender::TabCaption() const
{
    return "Time Zone Information for " + senderName;
}

std::string TTimeSender::SenderZoneText() const
{
    return "UTC" + Kelvapp + " (may contain DST. Select location to apply DST rules.)";
}

std::string TTimeSender::GetSenderTime(int selected) const
{
    // Without a zone the sender's time is the clock's UTC instant at the offset, which is what
    // the machine's local time moved by the offset and back by the machine's own offset comes to.
    const TDateTime now = NowUTC();
    const TDateTime local = selected >= 0 && selected < static_cast<int>(FZones.size())
                                ? FZones[static_cast<std::size_t>(selected)].Zone->ToLocalTime(now)
                                : ApplyZoneOffset(now, Kelvapp);
    // On the millisecond grid, so that 23:59:59.9996 is no day of its own.
    const TDateTime v = TimeOf(MSecsToDateTime(DateTimeToMSecs(local)));
    if (!FClockShowsDesignator) return ClockText(v);
    const bool pm = v >= 0.5;
    std::string text = ClockText(pm ? v - 0.5 : v);
    if (text.starts_with("00")) text.replace(0, 2, "12");
    return text + (pm ? "PM" : "AM");
}

void TTimeSender::chartButtonClick() const
{
    StartChartProgram(Kelvapp, senderName);
}

void TTimeSender::GetTimeZones(std::vector<TZoneItem>& AList, std::string_view AZone, TDateTime AReferenceDateTime)
{
    const std::int64_t target = DateTimeToMSecs(ApplyZoneOffset(AReferenceDateTime, AZone));
    for (const std::string& name : TBundledTimeZone::KnownTimeZones(false)) {
        const TBundledTimeZone& zone = TBundledTimeZone::GetTimeZone(name);
        if (DateTimeToMSecs(zone.ToLocalTime(AReferenceDateTime)) == target) AList.push_back({zone.ID(), &zone});
    }
}

}  // namespace kelvara
