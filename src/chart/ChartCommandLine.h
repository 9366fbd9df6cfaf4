// The chart window's own command-line parameters, handled one at a time in order (the prefixes
// without regard to case; every other parameter belongs to the shell):
//   "/TZ=" and a sign with four digits ("+0530", as the mail add-in sends a sender's offset) adds a
//     participant row in the first zone whose name carries that offset ("+05:30"; "+0000" and
//     "-0000" the zone "(GMT)"). An offset no zone carries, or a text that is no offset, leaves
//     the row in the zone guessed from the machine. The row's rule is "DST OFF": the offset an
//     e-mail's date gives already holds the sender's daylight saving.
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
    std::string zone;  // TimeZone: the zone display name; empty when the offset names none
};

// The zone-name text an offset of the command line stands for: "+0530" gives "+05:30", "+0000"
// and "-0000" give "(GMT)"; anything but a sign and four digits gives "".
std::string OffsetSearchText(std::string_view offset);

// What one parameter asks of the chart window; timezones is the zone list in its order.
TChartParam ClassifyChartParam(std::string_view param, const std::vector<std::string>& timezones);

// Whether the program's arguments ask for the chart on the clipboard (a run that must open no
// modal dialog: nobody is there to answer it).
bool HasClipParam(const std::vector<std::string>& args);

class TChartCommandLine {
public:
    // addRow appends a row as the window's "Add Row" does and answers its index.
    TChartCommandLine(TParticipantModel& rows, std::function<int()> addRow);

    // Handles one parameter; answers what it was (Other: not the chart's, the shell handles it).
    TChartParam::Kind eachCommandLineParam(std::string_view param);

    bool clipRequested() const { return clip_; }

private:
    TParticipantModel& rows_;
    std::function<int()> addRow_;
    // The row the last "/TZ=" added; it follows the row if rows before it go.
    QPersistentModelIndex nameRow_;
    bool clip_ = false;
};

}  // namespace kelvara
