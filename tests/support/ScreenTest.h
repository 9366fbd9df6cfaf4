// The fixture of a test that looks at windows on a real X display (CTest label "xvfb"): skipped
// where there is none, else a temporary environment and the Qt application the test needs.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

namespace kelvara::test {

template <typename Application>
class ScreenTest : public TempEnvironmentTest {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display";
        TempEnvironmentTest::SetUp();
        EnsureQtApplication<Application>();
    }
};

}  // namespace kelvara::test
