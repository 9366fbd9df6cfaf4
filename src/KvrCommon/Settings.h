// TSettings: the chart program's document class, registered under its name so that the main
// window can create it by the name "TSettings". The add-in's build (KELVARA_ADDIN_BUILD) is the
// add-in's document of the same name.
#pragma once

#include "KvrCommon/SettingsCommon.h"

namespace kelvara {

class TSettings : public TSettingsCommon {
    KELVARA_CLASS(TSettings, TSettingsCommon)

public:
#ifdef KELVARA_ADDIN_BUILD
    static constexpr TQuorvaneApplication ApplicationID = qvaKelvaraAddin;
    // The add-in's document keeps no keyed strings: every lookup raises
    // "getstring for <index> - <default>".
    std::string getString(int index, const std::string& defaultValue) override;
#else
    static constexpr TQuorvaneApplication ApplicationID = qvaKelvara;
#endif
    TQuorvaneApplication GetApplicationID() const override { return ApplicationID; }

protected:
    TSettings() = default;
};

// Registers TSettings and TTZRow with the class registry (at start, before documents are read) and
// answers the running program's identifier for the layers below.
void RegisterSettingsClasses();

}  // namespace kelvara
