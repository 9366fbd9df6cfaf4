// One participant of the chart: the six values a document stores for a row. The daylight-saving
// state and the current local time are derived (TZoneRules) and never stored.
#pragma once

#include <string>

#include "platform/DateTime.h"

namespace kelvara {

struct Participant {
    std::string username;
    std::string location;
    std::string timezone;  // a zone display name; any text is accepted, only its offset is used
    TDateTime startDay = 0;  // start of the business day; only the time of day counts
    TDateTime endDay = 0;    // end of the business day; only the time of day counts
    std::string dstRule;     // the name of a daylight-saving rule
};

}  // namespace kelvara
