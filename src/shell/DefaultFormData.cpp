/*
 * Binds the four per-user values to property names for persistence, and enters their class in the
 * class registry when InitializeDefaultFormDataUnit is called.
 */
#include "shell/DefaultFormData.h"

#include "CommonUtils/persistence/ClassRegistry.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TDefaultFormData, [](auto& c) {
    c.Property("RecentFiles", &TDefaultFormData::RecentFiles)
        .Property("Language", &TDefaultFormData::Language)
        .Property("ShowTips", &TDefaultFormData::ShowTips)
        .Property("CurrentTip", &TDefaultFormData::CurrentTip);
})

void InitializeDefaultFormDataUnit()
{
    RegisterClasses<TDefaultFormData>();
}

}  // namespace kelvara
