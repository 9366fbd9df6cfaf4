// The zone contract of the platform's run-time library: a time zone answers, for a local
// date-time, its standard offset, the saving in force and the kind of that local time, and on those
// answers converts between UTC and local time. Concrete zones supply the Resolve operations; the
// rest is built here once for all of them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace kelvara::platform {

enum class TLocalTimeType {
    lttStandard,
    lttDaylight,
    lttAmbiguous,  // the local time occurs twice, at a fall-back
    lttInvalid,    // the local time does not occur, at a spring-forward
};

// A local time inside a spring-forward gap asked for its offset.
KELVARA_EXCEPTION(ELocalTimeInvalid, Exception);

// Offsets and savings are whole seconds, positive east of Greenwich. Date-times are local except
// in ToLocalTime, which takes UTC. ForceDaylight settles an ambiguous local time in favour of
// daylight time (the earlier reading at a fall-back); otherwise it counts as standard time.
class TTimeZone {
public:
    virtual ~TTimeZone() = default;

    std::string ID() const { return ResolveID(); }
    // At the current moment: the clock's UTC instant read in this zone.
    std::string DisplayName() const;
    std::string Abbreviation() const;
    std::int64_t UtcOffset() const;

    // Raises ELocalTimeInvalid for a local time inside a gap.
    std::int64_t GetUtcOffset(TDateTime ADateTime, bool ForceDaylight = false) const;
    TDateTime ToUniversalTime(TDateTime ADateTime, bool ForceDaylight = false) const;
    TDateTime ToLocalTime(TDateTime ADateTime) const;
    // The zone's own name for the time (for example "EST", "EDT"); raises like GetUtcOffset.
    std::string GetDisplayName(TDateTime ADateTime, bool ForceDaylight = false) const;
    // The offset as text: "GMT", "GMT+05:30", "GMT-05".
    std::string GetAbbreviation(TDateTime ADateTime, bool ForceDaylight = false) const;
    TLocalTimeType GetLocalTimeType(TDateTime ADateTime) const;
    bool IsStandardTime(TDateTime ADateTime, bool ForceDaylight = false) const;
    bool IsInvalidTime(TDateTime ADateTime) const;
    bool IsAmbiguousTime(TDateTime ADateTime) const;
    bool IsDaylightTime(TDateTime ADateTime, bool ForceDaylight = false) const;

protected:
    // At a local date-time: the kind of that time and the offsets that GetUtcOffset combines. For a
    // standard or daylight time, the standard offset and the saving in force. For an ambiguous time,
    // AOffset is the offset of the standard reading and AOffset + ASave that of the daylight one. For
    // an invalid time, the standard offset before the gap and the gap's length.
    virtual void ResolveOffsetsAndType(TDateTime ADateTime, std::int64_t& AOffset, std::int64_t& ASave,
                                       TLocalTimeType& AType) const = 0;
    virtual std::string ResolveDisplayName(TDateTime ADateTime, bool ForceDaylight) const = 0;
    virtual std::string ResolveID() const = 0;
    // At a UTC instant: the standard offset and the saving in force. A zone knows its changes as
    // instants, so asking in UTC is exact where a guess through local time is not (at changes of
    // the standard offset, and between two savings).
    virtual void ResolveUniversalOffsets(TDateTime AUniversal, std::int64_t& AOffset, std::int64_t& ASave) const = 0;

    // Raises ELocalTimeInvalid for ADateTime with the contract's text.
    [[noreturn]] static void RaiseLocalTimeInvalid(TDateTime ADateTime);

private:
    // The local time now, and whether it is daylight time.
    TDateTime LocalNow(bool& daylight) const;
};

// The date-time as the user reads it, for messages; a value beyond the calendar as a number.
std::string DateTimeText(TDateTime value);

}  // namespace kelvara::platform
