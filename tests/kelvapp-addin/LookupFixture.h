// The set-up of a sender lookup test: every folder in a temporary root, the add-in's error
// reporting, and the automation library loaded from the build folder (the stand-in library).
#pragma once

#include "CommonOLK/ErrorReporting.h"
#include "Redemption/RedemptionLoader.h"
#include "support/LoggingFixture.h"

namespace kelvara::test {

class LookupTestBase : public LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeErrorReportingUnit();
        InitializeRedemptionLoaderUnit();
        theRedemptionLoader()->SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
    }
    void TearDown() override
    {
        FinalizeRedemptionLoaderUnit();
        LoggingTestBase::TearDown();
    }
};

}  // namespace kelvara::test
