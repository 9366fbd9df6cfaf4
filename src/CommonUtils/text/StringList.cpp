/*
 * Invokes the class-definition macro for TStringList, whose methods are all inline in the header.
 */
#include "CommonUtils/text/StringList.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TStringList)

}  // namespace kelvara
