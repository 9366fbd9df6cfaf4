// The framework units an Outlook add-in library starts when it is loaded, in their order: the
// add-in's hooks before the logging facade, so that the log it opens is the add-in's own; last the
// windows of the module's standard commands (About, update, language), so that every add-in built
// on the module has them.
#pragma once

#include "platform/UnitInit.h"

namespace kelvara {

void AddAddinUnits(platform::UnitInitList& units);

}  // namespace kelvara
