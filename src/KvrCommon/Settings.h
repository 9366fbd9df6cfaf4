// TSettings: the chart program's document class, registered under its name so that the main
// window can create it by the name "TSettings".
#pragma once

#include "KvrCommon/SettingsCommon.h"

namespace kelvara {

class TSettings : public TSettingsCommon {
    KELVARA_CLASS(TSettings, TSettingsCommon)

public:
    TQuorvaneApplication GetApplicationID() const override { return qvaKelvara; }

protected:
    TSettings() = default;
};

// Registers TSettings and TTZRow with the class registry (at start, before documents are read) and
// answers the running program's identifier for the layers below.
void RegisterSettingsClasses();

}  // namespace kelvara
