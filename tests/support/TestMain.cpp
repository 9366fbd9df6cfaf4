#include <QCoreApplication>

#include <clocale>
#include <memory>

#include <gtest/gtest.h>

#include "support/TempEnvironment.h"

int main(int argc, char** argv)
{
    // Numbers are never read or written through the locale; make any slip visible in tests.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    // Whatever a test program writes outside a fixture of its own (loggers made on first use,
    // critical logs, caches) lands in a temporary root of the whole run, never in the user's folders.
    auto runRoot = std::make_unique<kelvara::test::TempRoot>();
    int result = RUN_ALL_TESTS();
    delete QCoreApplication::instance();  // made by EnsureQtApplication, if at all
    runRoot.reset();
    // A program whose every test was skipped (a screen test without a display) tested nothing:
    // CTest reports it as skipped (SKIP_RETURN_CODE 77), never as passed.
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count())
        result = 77;
    return result;
}
