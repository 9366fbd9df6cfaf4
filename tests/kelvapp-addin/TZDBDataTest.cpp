#include "kelvapp-addin/TZDBData.h"

#include <gtest/gtest.h>

namespace kelvara::tzdb {
namespace {

TEST(TZDBData, Counts)
{
    EXPECT_EQ(Zones.size(), 424u);
    EXPECT_EQ(ZoneAliases.size(), 281u);
    EXPECT_EQ(Periods.size(), 2074u);
    EXPECT_EQ(RuleFamilies.size(), 139u);
    EXPECT_EQ(YearBoundRules.size(), 1980u);
    EXPECT_EQ(Rules.size(), 1064u);
}

}  // namespace
}  // namespace kelvara::tzdb
