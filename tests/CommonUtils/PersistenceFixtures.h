// Filling and comparing the tests' persistent fixture.
#pragma once

#include "PersistenceClasses.h"

#include <functional>
#include <string>

namespace kelvara::test {

// Fills every property with values that catch conversions (extremes, non-ASCII, markup, "_O").
void FillFixture(TFixture& f);
void ExpectSameFixture(const TFixture& expected, const TFixture& actual);

// The message of the exception f raises; "no exception" when it raises none.
std::string Message(const std::function<void()>& f);

}  // namespace kelvara::test
