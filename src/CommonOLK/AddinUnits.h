// The framework units an Outlook add-in library starts when it is loaded, in their order: the
// add-in's hooks before the logging facade, so that the log it opens is the add-in's own.
#pragma once

#include "platform/UnitInit.h"

namespace kelvara {

void AddAddinUnits(platform::UnitInitList& units);

}  // namespace kelvara
