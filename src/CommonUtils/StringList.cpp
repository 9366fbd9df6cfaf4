/*
 * Supplies the out-of-line class definition that KELVARA_DEFINE_CLASS produces for TStringList.
 */
#include "CommonUtils/StringList.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TStringList)

}  // namespace kelvara
