/*
 * Swaps the product-name hook for a fixed name; call it after DataFileLocatorInitialization, which
 * puts the default back.
 */
#include "CommonUtils/persistence/DataFileLocator_KVR.h"

#include <string>

#include "CommonUtils/persistence/DataFileLocator.h"

namespace kelvara {

namespace {

std::string KelvaraProductName()
{
    return "Kelvara";
}

}  // namespace

void DataFileLocator_KVRInitialization()
{
    GetProductNameProc = KelvaraProductName;
}

}  // namespace kelvara
