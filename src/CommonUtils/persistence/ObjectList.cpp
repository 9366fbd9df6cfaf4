/*
 * Defines the class information of TObjectList, which declares no persistent properties.
 */
#include "CommonUtils/persistence/ObjectList.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TObjectList)

}  // namespace kelvara
