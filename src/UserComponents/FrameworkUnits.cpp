/*
 * Fills the caller's start-up list with the framework's units in dependency order. Each entry
 * pairs a name with an initialiser and, except for the install folders and form placement, a
 * finaliser. A unit must stay behind those its initialiser builds on.
 */
#include "UserComponents/FrameworkUnits.h"

#include "Common/EnvironmentHooks.h"
#include "Common/GUISynchronizableThread.h"
#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "Common/SharePoint.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/FormInfoNames.h"

namespace kelvara {

void AddFrameworkUnits(platform::UnitInitList& units)
{
    units.add("CommonUtils", InitializeCommonUtilsUnit, FinalizeCommonUtilsUnit);
    units.add("serializable", InitializeSerializableUnit, FinalizeSerializableUnit);
    units.add("RegistryStoredData", InitializeFileRegistryUnit, FinalizeFileRegistryUnit);
    units.add("logging", InitializeLoggingUnit, FinalizeLoggingUnit);
    units.add("GUISynchronizableThread", InitializeGUISynchronizableThreadUnit,
              FinalizeGUISynchronizableThreadUnit);
    units.add("SharePoint", InitializeSharePointUnit, FinalizeSharePointUnit);
    // Installing the naming hook only stores a function pointer; the program name is read from the
    // registration on each call of GetFormInfoAppName.
    units.add("StdRegistry", [] {
        InitializeEnvironmentUnit();
        InstallFormInfoNames();
    }, FinalizeEnvironmentUnit);
    units.add("InstallFolder", InitializeInstallFolderUnit);
    units.add("FormInfo", InitializeFormInfoUnit);
}

}  // namespace kelvara
