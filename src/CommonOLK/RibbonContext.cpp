/*
 * Translates ribbon contexts to their names and back through one table.
 */
#include "CommonOLK/RibbonContext.h"

#include <array>

namespace kelvara {

namespace {

// Indexed by the enumerator's value, so the order must follow the enum: 6 is rcContact in both.
constexpr std::array<std::string_view, RibbonContextCount> kNames = {
    "rcNotRibbon",   "rcNotSupported", "rcRead",     "rcCompose", "rcReport",   "rcAppointment",
    "rcContact",     "rcDistributionList", "rcPostCompose", "rcPostRead", "rcExplorer", "rcResend",
};

}  // namespace

std::string_view RibbonContextName(TRibbonContext context)
{
    // Raises std::out_of_range for a value past the table, such as a cast integer.
    return kNames.at(static_cast<std::size_t>(context));
}

std::optional<TRibbonContext> RibbonContextFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<TRibbonContext>(i);
    }
    return std::nullopt;
}

}  // namespace kelvara
