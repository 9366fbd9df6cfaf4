// The chart window's own command-line parameters, handled one at a time in order (the prefixes
// without regard to case; every other parameter belongs to the shell):
//   "/TZ=" and a sign with four digits ("+0530", as the mail add-in sends a sender's offset) adds a
//     participant row in the first zone whose name carries that offset ("+05:30"; "+0000" and
//     "-0000" the zone "(GMT)"), or, when no zone name carries it, in the bare offset
//     "(GMT+10:30)": the row is charted at the offset it was sent with, never at another. The
//     row's rule is "DST OFF" (the offset an e-mail's date gives already holds the sender's
//     daylight saving) and it has no location (the user's is not the sender's). A text that is
//     no offset adds no row and is told through the tell callback.
//   "/NAME=" names the row the last "/TZ=" added (at most 255 characters); before any "/TZ=" it
//     is ignored.
//   "/CLIP" asks for the chart on the clipboard. It is only recorded: the window copies the chart
//     after the last parameter, so that the rows of the parameters behind "/CLIP" are in it.
#pragma once

#include <QPersistentModelIndex>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

class TParticipantModel;

struct TChartParam {
    enum Kind { Other, Clip, Name, TimeZone };
    Kind kind = Other;
    std::string name;  // Name: the participant's name, at most 255 characters
    std::string zone;  // TimeZone: the zone text of the offset; empty when the value is no offset
};

// The zone-name text an offset of the command line stands for: "+0530" gives "+05:30", "+0000"
// and "-0000" give "(GMT)"; anything but a sign, two digits of hours (below 24) and two of
// minutes (below 60) gives "".
std::string OffsetSearchText(std::string_view offset);

// The zone text a row of that offset takes: the first of timezones that carries it, else the
// offset alone, "(GMT+10:30)", which reads as that offset wherever a zone name is read. "" when
// the text is no offset.
std::string OffsetZone(std::string_view offset, const std::vector<std::string>& timezones);

// What one parameter asks of the chart window; timezones is the zone list in its order.
TChartParam ClassifyChartParam(std::string_view param, const std::vector<std::string>& timezones);

// Whether the program's arguments ask for the chart on the clipboard (a run that must open no
// modal dialog: nobody is there to answer it).
bool HasClipParam(const std::vector<std::string>& args);

class TChartCommandLine {
public:
    // addRow appends a row as the window's "Add Row" does and answers its index; tell shows the
    // user a parameter that cannot be followed, in words.
    TChartCommandLine(TParticipantModel& rows, std::function<int()> addRow,
                      std::function<void(const std::string&)> tell);

    // Handles one parameter; answers what it was (Other: not the chart's, the shell handles it).
    TChartParam::Kind eachCommandLineParam(std::string_view param);

    bool clipRequested() const { return clip_; }

private:
    TParticipantModel& rows_;
    std::function<int()> addRow_;
    std::function<void(const std::string&)> tell_;
    // The row the last "/TZ=" added; it follows the row if rows before it go.
    QPersistentModelIndex nameRow_;
    bool clip_ = false;
};

}  // namespace kelvara
