// Filling and comparing the tests' persistent fixture.
#pragma once

#include "PersistenceClasses.h"

namespace kelvara::test {

// Fills every property with values that catch conversions (extremes, non-ASCII, markup, "_O").
void FillFixture(TFixture& f);
void ExpectSameFixture(const TFixture& expected, const TFixture& actual);

}  // namespace kelvara::test
