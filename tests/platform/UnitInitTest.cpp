/*
 * Checks the order in which UnitInitList runs the steps of its units, and what it does when one
 * fails. The fixture's add() registers units whose steps write to a shared log, and each test
 * compares that log with the expected sequence. Units must be added before initialize(), and
 * finalize() ends what was started.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/UnitInit.h"

namespace kelvara::platform {
namespace {

class UnitInitTest : public ::testing::Test {
protected:
    // Adds a unit that records its steps; throws in the step named by failIn.
    void add(const std::string& name, const std::string& failIn = "")
    {
        // The steps run after add() has returned, so they hold copies of its arguments; the log is
        // reached through this.
        units.add(
            name,
            [this, name, failIn] {
                // Logged before the throw, so a step that fails still leaves its entry.
                log.push_back(name + " - init");
                if (failIn == "init") {
                    throw std::runtime_error(name + " init failed");
                }
            },
            [this, name, failIn] {
                log.push_back(name + " - finit");
                if (failIn == "finit") {
                    throw std::runtime_error(name + " finit failed");
                }
            });
    }

    UnitInitList units;
    std::vector<std::string> log;
};

TEST_F(UnitInitTest, InitialisesInOrderAndFinalisesInReverse)
{
    add("A");
    // Empty steps are allowed: the unit is listed by name but nothing is run for it.
    units.add("NoSteps", {}, {});
    add("B");
    EXPECT_EQ(units.names(), (std::vector<std::string>{"A", "NoSteps", "B"}));
    units.initialize();
    EXPECT_TRUE(units.initialized());
    units.finalize();
    units.finalize();  // a second time does nothing
    EXPECT_FALSE(units.initialized());
    EXPECT_EQ(log, (std::vector<std::string>{"A - init", "B - init", "B - finit", "A - finit"}));
}

TEST_F(UnitInitTest, FailedInitialisationUndoesTheUnitsBeforeIt)
{
    add("A");
    add("B", "init");
    add("C");
    try {
        // The failure is reported while the units before it still run (the log is one of them).
        units.initialize([this](std::exception_ptr failure) {
            try {
                // An exception_ptr gives no access to its message, so it is thrown again to be
                // read.
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                log.push_back(std::string("reported: ") + e.what());
            }
        });
        FAIL();
    } catch (const std::runtime_error& e) {
        // The callback only reports; the failure still reaches the caller.
        EXPECT_STREQ(e.what(), "B init failed");
    }
    // Only A is finalised: B did not complete its own initialisation and C was never reached.
    EXPECT_EQ(log, (std::vector<std::string>{"A - init", "B - init", "reported: B init failed", "A - finit"}));
    EXPECT_FALSE(units.initialized());
}

TEST_F(UnitInitTest, EveryFinalisationRunsAndTheFirstFailureIsReported)
{
    add("A", "finit");
    add("B", "finit");
    add("C");
    units.initialize();
    try {
        units.finalize();
        FAIL();
    } catch (const std::runtime_error& e) {
        // Finalising runs C, B, A, so B fails first; A still runs, but its later failure is not
        // the one thrown.
        EXPECT_STREQ(e.what(), "B finit failed");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"A - init", "B - init", "C - init", "C - finit", "B - finit", "A - finit"}));
}

TEST_F(UnitInitTest, MisuseIsAProgrammingError)
{
    add("A");
    units.initialize();
    EXPECT_THROW(units.initialize(), EProgrammingError);
    // The list is closed once initialised, as a late unit would have missed its turn.
    EXPECT_THROW(add("late"), EProgrammingError);
    units.finalize();
}

}  // namespace
}  // namespace kelvara::platform
