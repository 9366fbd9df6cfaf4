// The participant grid as a person sees it on a real X display: the reference row yellow, every
// second row pale blue, the focused row's indicator marked. KELVARA_GRAB_DIR, when set, receives
// the grab as ParticipantGrid.png for a look by eye.
#include "chart/gui/ParticipantGrid.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara {
namespace {

using Column = TParticipantModel::Column;

TEST(ParticipantGridScreen, RowsShowTheirColours)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    (void)QInputDevice::devices();  // made before the application, so it outlives it at exit
    test::EnsureQtApplication<QApplication>();
    test::ScopedMachineZone zone("Europe/Berlin");
    test::ScopedFixedClock clock(EncodeDateTime(2026, 3, 2, 8, 15, 0, 0));

    TZoneRules rules;
    rules.prZonesRules();
    TParticipantModel model(rules);
    model.userName = "Me";
    model.userLocation = "Germany?";
    TParticipantGrid grid(model);
    for (int i = 0; i < 4; ++i)
        model.addRow();
    model.setZone(2, "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi");
    model.referenceRow = 2;
    model.Timer1Timer();
    grid.resize(1240, 140);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.selectionModel()->setCurrentIndex(model.index(0, Column::colName), QItemSelectionModel::NoUpdate);
    QTest::qWait(100);

    const QImage image = grid.grab().toImage();
    if (const char* dir = std::getenv("KELVARA_GRAB_DIR"))
        image.save(QDir(dir).filePath("ParticipantGrid.png"));

    // A point of each row in the Location column, clear of its text.
    auto rowColour = [&](int row) {
        const QRect cell = grid.visualRect(model.index(row, Column::colLocation));
        const QPoint at = grid.viewport()->mapTo(&grid, QPoint(cell.right() - 4, cell.center().y()));
        return image.pixelColor(at * image.devicePixelRatio());
    };
    EXPECT_EQ(rowColour(1), QColor("#EEEEFF"));
    EXPECT_EQ(rowColour(2), QColor("#FFFF00"));
    EXPECT_EQ(rowColour(3), QColor("#EEEEFF"));
    EXPECT_NE(rowColour(0), QColor("#EEEEFF"));
    EXPECT_NE(rowColour(0), QColor("#FFFF00"));
}

}  // namespace
}  // namespace kelvara
