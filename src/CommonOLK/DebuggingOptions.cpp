/*
 * Registers the debugging switches as named properties and, once an object is constructed, gives
 * every registered property a default of false, so a new Boolean switch needs no default code of
 * its own.
 */
#include "CommonOLK/DebuggingOptions.h"

#include "CommonUtils/persistence/SerializableObjectProperty.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TDebuggingOptionsBase)

KELVARA_DEFINE_CLASS(TDebuggingOptions, [](auto& c) {
    c.Property("CrashMeButton", &TDebuggingOptions::CrashMeButton)
        .Property("RibbonMissingException", &TDebuggingOptions::RibbonMissingException)
        .Property("RibbonMissingDialog", &TDebuggingOptions::RibbonMissingDialog);
})

void TDebuggingOptionsBase::AfterConstruction()
{
    for (int i = 0; i < AllPropertyCount(); ++i) {
        const TSerializableObjectProperty& p = GetAllProperty(i);
        KELVARA_ASSERT(p.ValueType == svtBoolean, "Debugging option " + p.Name + " is not a Boolean");
        SetDefaultPropValue(p.Name, false);
    }
    // Runs last, so the base class's step already finds the defaults set.
    TSerializableObject::AfterConstruction();
}

}  // namespace kelvara
