/*
 * Lists the start and finish routines of the add-in's units in one fixed order. A unit that relies
 * on another's state has to stand after it, so a new entry needs its place chosen with care.
 */
#include "CommonOLK/AddinUnits.h"

#include "Common/EnvironmentHooks.h"
#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "CommonOLK/AddinHooks.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/DataFileLocator.h"
#include "CommonUtils/FileRegistry.h"
#include "CommonUtils/Logger.h"
#include "CommonUtils/SerializableObject.h"
#include "shell/LangUtils.h"
#include "shell/StringLoader.h"

namespace kelvara {

void AddAddinUnits(platform::UnitInitList& units)
{
    units.add("DataFileLocator", DataFileLocatorInitialization);
    units.add("Logging_C", InitializeLoggingCUnit, FinalizeLoggingCUnit);
    // Has to follow the units that put the default names back and come before "logging", which
    // opens the log under the name set here. Passing true replaces the log file name too.
    units.add("AddinHooks", [] { InstallAddinHooks(true); });
    units.add("CommonUtils", InitializeCommonUtilsUnit, FinalizeCommonUtilsUnit);
    units.add("serializable", InitializeSerializableUnit, FinalizeSerializableUnit);
    units.add("RegistryStoredData", InitializeFileRegistryUnit, FinalizeFileRegistryUnit);
    units.add("logging", InitializeLoggingUnit, FinalizeLoggingUnit);
    units.add("StdRegistry", InitializeEnvironmentUnit, FinalizeEnvironmentUnit);
    units.add("InstallFolder", InitializeInstallFolderUnit);
    units.add("LangUtils", InitializeLangUtilsUnit, FinalizeLangUtilsUnit);
    units.add("LoadStrings", {}, FinalizeLoadStringsUnit);
    units.add("ErrorReporting", InitializeErrorReportingUnit);
}

}  // namespace kelvara
