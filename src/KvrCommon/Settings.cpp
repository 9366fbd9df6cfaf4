#include "KvrCommon/Settings.h"

#include "CommonUtils/persistence/ClassRegistry.h"
#include "platform/Format.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettings)

#ifdef KELVARA_ADDIN_BUILD
std::string TSettings::getString(int index, const std::string& defaultValue)
{
    throw Exception(Format("getstring for %d - %s", {index, defaultValue}));
}
#endif

void RegisterSettingsClasses()
{
    RegisterClasses<TSettings, TTZRow>();
    // The layers below the documents ask the document class for the running program's identifier.
    GetCurrentApplicationIDProc = [] { return TSettings::ApplicationID; };
}

}  // namespace kelvara
