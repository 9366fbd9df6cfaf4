#include "chart/ChartCommandLine.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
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
    if (offset.substr(1) == "0000")
        return "(GMT)";
    return std::string(offset.substr(0, 3)) + ":" + std::string(offset.substr(3));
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
        const std::string search = OffsetSearchText(param.substr(4));
        if (!search.empty()) {
            const auto zone = std::find_if(timezones.begin(), timezones.end(), [&search](const std::string& name) {
                return name.find(search) != std::string::npos;
            });
            if (zone != timezones.end())
                result.zone = *zone;
        }
    }
    return result;
}

bool HasClipParam(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return AnsiStartsText("/CLIP", arg); });
}

TChartCommandLine::TChartCommandLine(TParticipantModel& rows, std::function<int()> addRow)
    : rows_(rows), addRow_(std::move(addRow))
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
        const int row = addRow_();
        nameRow_ = QPersistentModelIndex(rows_.index(row, TParticipantModel::colName));
        if (!p.zone.empty())
            rows_.setZone(row, QString::fromStdString(p.zone));
        rows_.setRule(row, "DST OFF");
        rows_.updateClock(row);
        break;
    }
    case TChartParam::Other:
        break;
    }
    return p.kind;
}

}  // namespace kelvara
