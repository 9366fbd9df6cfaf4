#include "CommonOLK/gui/AddinUnits.h"

#include "CommonOLK/AddinHooks.h"
#include "CommonOLK/AddinWindows.h"
#include "CommonOLK/ErrorReporting.h"
#include "CommonOLK/gui/AddinWindows.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/SyncHelper.h"
#include "UserComponents/FrameworkUnits.h"
#include "shell/LangUtils.h"
#include "shell/StringLoader.h"

namespace kelvara {

void AddAddinUnits(platform::UnitInitList& units)
{
    units.add("DataFileLocator", DataFileLocatorInitialization);
    // The loading thread becomes the library's main thread before anything asks for it.
    units.add("D6DLLSynchronizer", InitializeD6DLLSynchronizerUnit, FinalizeD6DLLSynchronizerUnit);
    // The file logger's unit starts with the default name hooks.
    units.add("Logging_C", InitializeLoggingCUnit, FinalizeLoggingCUnit);
    units.add("AddinHooks", [] { InstallAddinHooks(true); });
    AddFrameworkUnits(units);
    units.add("LangUtils", InitializeLangUtilsUnit, FinalizeLangUtilsUnit);
    units.add("LoadStrings", {}, FinalizeLoadStringsUnit);
    units.add("ErrorReporting", InitializeErrorReportingUnit);
    units.add("AddinWindows", InstallAddinWindows, [] { SetAddinWindows({}); });
}

}  // namespace kelvara
