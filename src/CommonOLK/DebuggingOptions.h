// Debugging switches of the add-in, stored in its settings document.
#pragma once

#include "CommonUtils/persistence/SerializableObject.h"

namespace kelvara {

// A persistent object whose properties are all Boolean switches, off unless stored otherwise.
class TDebuggingOptionsBase : public TSerializableObject {
    KELVARA_CLASS(TDebuggingOptionsBase, TSerializableObject)

protected:
    TDebuggingOptionsBase() = default;
    void AfterConstruction() override;
};

class TDebuggingOptions : public TDebuggingOptionsBase {
    KELVARA_CLASS(TDebuggingOptions, TDebuggingOptionsBase)

public:
    bool CrashMeButton = false;  // adds the "Crash Me" command
    bool RibbonMissingException = false;
    bool RibbonMissingDialog = false;

protected:
    TDebuggingOptions() = default;
};

}  // namespace kelvara
