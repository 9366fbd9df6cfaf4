// Filling and comparing the tests' persistent fixture.
#pragma once

#include "PersistenceClasses.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::test {

// Fills every property with values that catch conversions (extremes, non-ASCII, markup, "_O").
void FillFixture(TFixture& f);
void ExpectSameFixture(const TFixture& expected, const TFixture& actual);

// The message of the exception f raises; "no exception" when it raises none.
std::string Message(const std::function<void()>& f);

// Texts of the default log written after `from` bytes, as "Level text" without time and thread.
std::vector<std::string> LogLinesSince(const std::filesystem::path& log, std::uintmax_t from);

}  // namespace kelvara::test
