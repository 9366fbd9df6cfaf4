// The system metrics that callers ask the platform for, by the platform's index numbers. Linux has
// no such table: the icon sizes are those of the platform's default display (96 dots per inch),
// and an index the stand-in does not know answers 0, as the platform does for an unknown index.
#pragma once

namespace kelvara::platform {

inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

int GetSystemMetrics(int index);

}  // namespace kelvara::platform
