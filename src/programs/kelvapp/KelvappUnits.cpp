/*
 * Fills the caller's list with named pairs of start and stop functions. Nothing is started here:
 * the functions run when the caller later initialises or finalises the list, so the order of the
 * calls below is what matters.
 */
#include "programs/kelvapp/KelvappUnits.h"

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/persistence/DataFileLocator_KVR.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/SyncHelper.h"
#include "KvrCommon/Settings.h"
#include "Redemption/EmailUtils.h"
#include "Redemption/RedemptionLoader.h"
#include "Redemption/RedemptionUtils.h"
#include "Redemption/gui/OutlookSupportEmail.h"
#include "chart/DefaultFormDataKVR.h"
#include "shell/DefaultFormData.h"
#include "UserComponents/FrameworkUnits.h"
#include "shell/LangUtils.h"
#include "shell/StringLoader.h"

namespace kelvara {

void AddKelvappUnits(platform::UnitInitList& units)
{
    units.add("DataFileLocator", DataFileLocatorInitialization);
    units.add("DataFileLocator_KVR", DataFileLocator_KVRInitialization);
    units.add("D6DLLSynchronizer", InitializeD6DLLSynchronizerUnit, FinalizeD6DLLSynchronizerUnit);
    units.add("Logging_C", InitializeLoggingCUnit, FinalizeLoggingCUnit);
    // Adds its own group at this point, so logging is already up when that group starts and is
    // still there while it stops.
    AddFrameworkUnits(units);
    units.add("settings", RegisterSettingsClasses);
    units.add("uRedemptionLoader", InitializeRedemptionLoaderUnit, FinalizeRedemptionLoaderUnit);
    units.add("RedemptionUtils", InitializeRedemptionUtilsUnit);
    // The support email goes in after EmailUtils itself is ready, and the unit's stop function
    // takes it out again.
    units.add("EmailUtils", [] {
        InitializeEmailUtilsUnit();
        InstallOutlookSupportEmail();
    }, UninstallOutlookSupportEmail);
    units.add("defaultmain", InitializeDefaultFormDataUnit);
    units.add("main", InitializeDefaultFormDataKVRUnit);
    units.add("LangUtils", InitializeLangUtilsUnit, FinalizeLangUtilsUnit);
    // Has nothing to start. Being last, it is the first to finalise.
    units.add("LoadStrings", {}, FinalizeLoadStringsUnit);
}

}  // namespace kelvara
