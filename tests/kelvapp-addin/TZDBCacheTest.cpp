// The zone cache under concurrent first use: every thread asks for every name at once, in its own
// order and spelling, and all must get the one object of each zone. Run under ThreadSanitizer.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "kelvapp-addin/TZDB.h"
#include "kelvapp-addin/TZDBData.h"

namespace kelvara {
namespace {

TEST(TZDBCache, ConcurrentFirstUseGivesOneObjectPerZone)
{
    const std::vector<std::string> names = TBundledTimeZone::KnownTimeZones(true);
    constexpr int kThreads = 8;
    std::vector<std::map<std::string, const TBundledTimeZone*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::string> order = names;
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            for (std::string name : order) {
                if (t % 2) std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::toupper(c)); });
                const TBundledTimeZone& zone = TBundledTimeZone::GetTimeZone(name);
                // Zones are shared between threads as soon as they are handed out.
                const TDateTime local = zone.ToLocalTime(45000.5);
                if (zone.ToUniversalTime(local, true) != 45000.5 && zone.ToUniversalTime(local, false) != 45000.5) ++failures;
                seen[static_cast<std::size_t>(t)][zone.ID()] = &zone;
                try {
                    TBundledTimeZone::GetTimeZone(name + "?");
                    ++failures;
                } catch (const ETimeZoneInvalid&) {
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
    EXPECT_EQ(seen[0].size(), tzdb::Zones.size());
}

}  // namespace
}  // namespace kelvara
