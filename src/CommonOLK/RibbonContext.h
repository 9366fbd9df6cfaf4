// The kind of the host's window whose ribbon is meant. Its value names are used as text: in the
// ids of the add-in's ribbon controls and in the log.
#pragma once

#include <optional>
#include <string_view>

namespace kelvara {

enum TRibbonContext {
    rcNotRibbon,     // the command bars
    rcNotSupported,  // a ribbon that gets no controls
    rcRead,
    rcCompose,
    rcReport,
    rcAppointment,
    rcContact,
    rcDistributionList,
    rcPostCompose,
    rcPostRead,
    rcExplorer,
    rcResend,
};
inline constexpr int RibbonContextCount = rcResend + 1;

// "rcExplorer" for rcExplorer.
std::string_view RibbonContextName(TRibbonContext context);
// The context of that name (exactly as RibbonContextName writes it), or none.
std::optional<TRibbonContext> RibbonContextFromName(std::string_view name);

}  // namespace kelvara
