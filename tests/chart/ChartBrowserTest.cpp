// The hand-written chart pages as a browser draws them: every hour cell shows the colour the grid
// calls for, and the reference participant's name cell is yellow.
#include "chart/ChartFixtures.h"
#include "chart/ChartPixels.h"
#include "support/QtApplication.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using test::ChartFixture;

class ChartInChromium : public testing::TestWithParam<ChartFixture> {
protected:
    void SetUp() override
    {
        test::EnsureQtApplication<QGuiApplication>();
        if (test::ChromiumProgram().isEmpty()) {
            GTEST_SKIP() << "chromium is not installed";
        }
    }
};

TEST_P(ChartInChromium, CellsShowTheirColours)
{
    const ChartFixture& f = GetParam();
    const auto page = test::RenderWithChromium(f.golden(), 1400, 1000);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rows.size(), f.rows.size());
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
        ASSERT_EQ(page->rows[i].hours.size(), 24u);
        EXPECT_EQ(page->colours(i), f.rows[i].colours) << "row " << i;
        EXPECT_EQ(page->nameColour(i), int(i) == f.referenceRow ? 'Y' : '.') << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartInChromium, testing::ValuesIn(test::ChartFixtures()), test::FixtureTestName);

}  // namespace
}  // namespace kelvara
