#include "KvrCommon/Settings.h"

#include "CommonUtils/ClassRegistry.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettings)

void RegisterSettingsClasses()
{
    RegisterClasses<TSettings, TTZRow>();
    // The layers below the documents ask the document class for the running program's identifier.
    GetCurrentApplicationIDProc = [] { return qvaKelvara; };
}

}  // namespace kelvara
