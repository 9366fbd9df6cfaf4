// A test of a form or feature that needs the program's identity: the logging set-up of
// LoggingTestBase, the persistence, file-registry and identity units initialised, and an identity
// for the chart program ("Kelvara") installed; the string loader is reset afterwards.
#pragma once

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "shell/StringLoader.h"
#include "support/LoggingFixture.h"

namespace kelvara::test {

class IdentityTestBase : public LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        GetCurrentApplicationIDProc = [] { return qvaKelvara; };
        setTheRegistration(TRegistration::create("Kelvara", "quorvane", "", {}, "", "", "kelvapp.chm"));
    }

    void TearDown() override
    {
        SetStringLoader(nullptr);
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }
};

}  // namespace kelvara::test
