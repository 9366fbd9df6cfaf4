#include "KvrCommon/Settings.h"

#include "CommonUtils/ClassRegistry.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettings)

void RegisterSettingsClasses() { RegisterClasses<TSettings, TTZRow>(); }

}  // namespace kelvara
