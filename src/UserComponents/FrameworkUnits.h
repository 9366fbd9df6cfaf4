// The framework's units that every deliverable starts after the DLL synchroniser, the file logger
// and its own name hooks, in the order they build on each other: the utilities, persistence and
// the file registry, the logging facade, the GUI synchronisation helper, the SharePoint lists, the
// environment with its naming of form placements, the install folders and form placement. The
// deliverable's own units follow them.
#pragma once

#include "platform/UnitInit.h"

namespace kelvara {

void AddFrameworkUnits(platform::UnitInitList& units);

}  // namespace kelvara
