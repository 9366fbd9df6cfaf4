#include "chart/ChartCommandLine.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <algorithm>

namespace kelvara {

namespace {

constexpr std::size_t MaxNameChars = 255;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::string OffsetSearchText(std::string_view offset)
{
    // Without this check an empty offset became ":", which every zone name contains.
    if (offset.size() != 5 || (offset[0] != '+' && offset[0] != '-') ||
        !std::all_of(offset.begin() + 1, offset.end(), IsDigit))
        return {};
    // The zone's offset is read as a time of day: "+2400" or "+0560" would chart at UTC.
    if (offset.substr(1, 2) > "23" || offset.substr(3) > "59")
        return {};
    if (offset.substr(1) == "0000")
        return "(GMT)";
    return std::string(offset.substr(0, 3)) + ":" + std::string(offset.substr(3));
}

std::string OffsetZone(std::string_view offset, const std::vector<std::string>& timezones)
{
    const std::string search = OffsetSearchText(offset);
    if (search.empty())
        return {};
    const auto zone = std::find_if(timezones.begin(), timezones.end(),
                                   [&search](const std::string& name) { return name.find(search) != std::string::npos; });
    if (zone != timezones.end())
        return *zone;
    // Offsets of half and three-quarter hours in summer (+10:30 Adelaide, -02:30 Newfoundland,
    // +13:45 Chatham) are in no zone name of the list.
    return "(GMT" + search + ")";
}

TChartParam ClassifyChartParam(std::string_view param, const std::vector<std::string>& timezones)
{
    TChartParam result;
    if (AnsiStartsText("/CLIP", param)) {
        result.kind = TChartParam::Clip;
    } else if (AnsiStartsText("/NAME=", param)) {
        result.kind = TChartParam::Name;
        result.name = std::string(LeftChars(param.substr(6), MaxNameChars));
    } else if (AnsiStartsText("/TZ=", param)) {
        result.kind = TChartParam::TimeZone;
        result.zone = OffsetZone(param.substr(4), timezones);
    }
    return result;
}

bool HasClipParam(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return AnsiStartsText("/CLIP", arg); });
}

TChartCommandLine::TChartCommandLine(TParticipantModel& rows, std::function<int()> addRow,
                                     std::function<void(const std::string&)> tell)
    : rows_(rows), addRow_(std::move(addRow)), tell_(std::move(tell))
{
}

TChartParam::Kind TChartCommandLine::eachCommandLineParam(std::string_view param)
{
    const TChartParam p = ClassifyChartParam(param, rows_.zoneRules().timezones);
    switch (p.kind) {
    case TChartParam::Clip:
        clip_ = true;
        break;
    case TChartParam::Name:
        // An edit open on the row shows the new name at once (the grid refreshes an open editor
        // whose cell changes), so ending it later cannot bring the earlier name back.
        if (nameRow_.isValid())
            rows_.setText(nameRow_.row(), TParticipantModel::colName, QString::fromStdString(p.name));
        break;
    case TChartParam::TimeZone: {
        if (p.zone.empty()) {
            // A row in the machine's zone would chart the sender at the user's time. The
            // "/NAME=" that follows belongs to this parameter, not to an earlier row.
            nameRow_ = QPersistentModelIndex();
            if (tell_)
                tell_(Format("The command line's time zone \"%s\" is no UTC offset (a sign and four digits, such "
                             "as +0530): no participant was added for it.",
                             {std::string(param)}));
            break;
        }
        const int row = addRow_();
        nameRow_ = QPersistentModelIndex(rows_.index(row, TParticipantModel::colName));
        rows_.setZone(row, QString::fromStdString(p.zone));
        rows_.setRule(row, "DST OFF");
        // The user's own location is not the sender's.
        rows_.setText(row, TParticipantModel::colLocation, QString());
        rows_.updateClock(row);
        break;
    }
    case TChartParam::Other:
        break;
    }
    return p.kind;
}

}  // namespace kelvara
