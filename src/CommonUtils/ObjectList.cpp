/*
 * Supplies the out-of-line class definition for TObjectList through the macro.
 */
#include "CommonUtils/ObjectList.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TObjectList)

}  // namespace kelvara
