// The chart window as a person sees it on a real X display: every column title and button text
// fits, the chart shows below the grid, and the window is grabbed to a PNG (in the folder named by
// KELVARA_SCREENSHOTS when set, to look at).
#include "chart/ChartWindowFixture.h"

#include <QFontMetrics>
#include <QWindow>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>

#include <cstdlib>

namespace kelvara::test {
namespace {

using Column = TParticipantModel::Column;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class ChartWindowScreenTest : public ChartWindowTestBase {
protected:
    static void SetUpTestSuite()
    {
        if (HasDisplay())
            ChartWindowTestBase::SetUpTestSuite();
    }
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        ChartWindowTestBase::SetUp();
    }
};

TEST_F(ChartWindowScreenTest, TitlesAndButtonsFitAndTheChartShowsBelowTheGrid)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Sam", "Austin", "(GMT-06:00) Central Time (US & Canada)", "United States"},
                   {"Ana", "Lisbon", Greenwich, "UK"},
                   {"Priya", "Mumbai", Calcutta, "DST OFF"}},
                  {}, 1);
    TForm1& window = start();
    window.show();
    ASSERT_FALSE(builtPage().empty());
    WaitFor([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 2000);
    WaitFor([] { return false; }, 500);

    // Every column title fits its section, the way the header draws it.
    QHeaderView* header = window.usersTree->horizontalHeader();
    for (int column = Column::colNumber; column < TParticipantModel::ColumnCount; ++column) {
        const QString title = window.participants.headerData(column, Qt::Horizontal).toString();
        const QSize needed = header->style()->sizeFromContents(
            QStyle::CT_HeaderSection, nullptr, header->fontMetrics().size(0, title), header);
        const int shown = header->sectionSize(column);
        EXPECT_GE(shown, header->fontMetrics().horizontalAdvance(title) + 8) << title.toStdString();
        EXPECT_GE(header->height(), needed.height() - 2) << title.toStdString();
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << button->objectName().toStdString();
        }
    }

    // The chart lies below the grid and the row buttons, and has room.
    const QRect grid(window.usersTree->mapTo(&window, QPoint()), window.usersTree->size());
    const QRect chart(window.display->mapTo(&window, QPoint()), window.display->size());
    EXPECT_GT(chart.top(), grid.bottom());
    EXPECT_GT(chart.height(), 150);

    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString((root().path() / "chart-window.png").string())));
    // The manual's pictures: the window, the grid with its buttons, the chart with its own.
    if (const char* folder = std::getenv("KELVARA_SCREENSHOTS")) {
        const auto area = [&window](QWidget* top, QWidget* bottom) {
            const QPoint from = top->mapTo(&window, QPoint());
            const QPoint to = bottom->mapTo(&window, QPoint(0, bottom->height()));
            return QRect(QPoint(0, from.y() - 2), QPoint(top->mapTo(&window, QPoint(top->width(), 0)).x() + 2, to.y() + 2));
        };
        shot.save(QString(folder) + "/chart-window.png");
        window.grab(area(window.usersTree, window.AddBut)).save(QString(folder) + "/participant-grid.png");
        window.grab(area(window.display, window.RefreshBut)).save(QString(folder) + "/chart-page.png");
    }
}

}  // namespace
}  // namespace kelvara::test
