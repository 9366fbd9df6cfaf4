#include "programs/kelvapp/KelvappUnits.h"

#include "CommonUtils/DataFileLocator.h"
#include "CommonUtils/DataFileLocator_KVR.h"

namespace kelvara {

void AddKelvappUnits(platform::UnitInitList& units)
{
    units.add("DataFileLocator", DataFileLocatorInitialization);
    units.add("DataFileLocator_KVR", DataFileLocator_KVRInitialization);
}

}  // namespace kelvara
