// The chart window's parameters on arbitrary text: the input holds parameters separated by NUL
// bytes. Each must be classified without a crash; a name stays within 255 characters and a zone
// is one of the list or a bare offset ("(GMT+10:30)") whose offset the zone rules read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartCommandLine.h"
#include "chart/ZoneRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvara;
    static const TZoneRules zones = [] {
        TZoneRules z;
        z.prZonesRules();
        return z;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        const TChartParam p = ClassifyChartParam(input.substr(start, end - start), zones.timezones);
        if (p.name.size() > 255 * 4)
            std::abort();
        if (!p.zone.empty() && std::find(zones.timezones.begin(), zones.timezones.end(), p.zone) == zones.timezones.end()) {
            int sign = 0;
            const std::string offset = TZoneRules::parseZoneOffset(p.zone, sign);
            if (p.zone.size() != 11 || p.zone.compare(0, 4, "(GMT") != 0 || p.zone.back() != ')' ||
                offset != p.zone.substr(5, 5) || (p.zone[4] == '-') != (sign < 0))
                std::abort();
        }
        start = end + 1;
    }
    return 0;
}
