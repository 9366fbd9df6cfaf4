/*
 * Maps two applications to short product codes and replaces the process-wide name hooks; the log
 * file hook changes only for a library, otherwise it keeps the value it had.
 */
#include "CommonOLK/AddinHooks.h"

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/Exception.h"

namespace kelvara {

std::string ProductCode(TQuorvaneApplication application)
{
    switch (application) {
    case qvaKelvara: return "KVR";
    case qvaKelvaraAddin: return "KVA";
    default: RaiseNotImplemented();
    }
}

void InstallAddinHooks(bool moduleIsLibrary)
{
    GetProductNameProc = [] { return std::string("Kelvara"); };
    if (moduleIsLibrary) GetLogFileBaseNameProc = [] { return std::string("quorvane-kva"); };
}

}  // namespace kelvara
