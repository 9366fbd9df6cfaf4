// The chart program's units in the order they initialise (the order the framework's units build on
// each other); they finalise in reverse.
#pragma once

#include "platform/UnitInit.h"

namespace kelvara {

void AddKelvappUnits(platform::UnitInitList& units);

}  // namespace kelvara
