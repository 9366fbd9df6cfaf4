// Reading a rendered chart page back: the colour a reader sees in a cell of a screenshot, and the
// page as headless Chromium draws it, with the place of every cell.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartFixtures.h"

namespace kelvara::test {

// A cell's colour by the letters of ChartFixtureRow::colours, and Y for the reference's yellow.
inline char ColourLetter(QRgb rgb)
{
    struct Named {
        char letter;
        int r, g, b;
    };
    static const Named named[] = {
        {'L', 0, 255, 0}, {'R', 255, 0, 0}, {'O', 255, 165, 0}, {'Y', 255, 255, 0}, {'.', 255, 255, 255},
    };
    for (const Named& n : named) {
        if (std::abs(qRed(rgb) - n.r) + std::abs(qGreen(rgb) - n.g) + std::abs(qBlue(rgb) - n.b) < 40) {
            return n.letter;
        }
    }
    return '?';
}

// The colour covering most of the rectangle (text and borders aside), '?' when none does.
inline char CellColour(const QImage& image, QRect cell)
{
    cell = cell.adjusted(2, 2, -2, -2).intersected(image.rect());
    std::array<int, 128> counts{};
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            ++counts[static_cast<unsigned char>(ColourLetter(image.pixel(x, y)))];
        }
    }
    counts['?'] = 0;
    char best = '?';
    for (char c : {'L', 'R', 'O', 'Y', '.'}) {
        if (counts[static_cast<unsigned char>(c)] > counts[static_cast<unsigned char>(best)]) {
            best = c;
        }
    }
    return best;
}

// One participant row of a rendered page: its name cell and its 24 hour cells, in pixels.
struct RenderedRow {
    QRect name;
    std::vector<QRect> hours;
};

struct RenderedPage {
    QImage image;
    std::vector<RenderedRow> rows;

    // The 24 hour-cell colours of each row, and the name cell's colour.
    std::string colours(std::size_t row) const
    {
        std::string out;
        for (const QRect& cell : rows[row].hours) {
            out += CellColour(image, cell);
        }
        return out;
    }
    char nameColour(std::size_t row) const { return CellColour(image, rows[row].name); }
};

// With KELVARA_CHART_SHOTS set to a folder, every rendering is also saved there to be looked at.
inline void SaveForInspection(const QImage& image, const std::string& what, int width)
{
    static int count = 0;
    if (const char* folder = std::getenv("KELVARA_CHART_SHOTS")) {
        const QString test = QString(testing::UnitTest::GetInstance()->current_test_info()->name()).replace('/', '_');
        image.save(QString("%1/%2-%3-%4-%5.png")
                       .arg(folder, test)
                       .arg(QString::fromStdString(what))
                       .arg(width)
                       .arg(++count));
    }
}

inline QString ChromiumProgram()
{
    return QStandardPaths::findExecutable("chromium");
}

// The page drawn by headless Chromium in a window of the given size. The cells are found by a
// script added to a copy of the page, which writes their places into the title: it draws nothing,
// so the screenshot shows the page as it is. Fails the calling test (and answers nothing) when
// Chromium does not produce both.
inline std::optional<RenderedPage> RenderWithChromium(const std::string& page, int width, int height)
{
    static const char* const Script =
        "<script>addEventListener('load',()=>{const rows=[];"
        "for(const inner of document.querySelectorAll('table[width=\"96%\"]')){"
        "const r=b=>[b.left,b.top,b.width,b.height].map(Math.round);"
        "const tr=inner.closest('td').parentElement;"
        "rows.push({name:r(tr.cells[0].getBoundingClientRect()),"
        "hours:[...inner.rows[0].cells].slice(0,24).map(c=>r(c.getBoundingClientRect()))});}"
        "document.title=JSON.stringify(rows);});</script>";
    QTemporaryDir dir;
    std::string probe = page;
    const std::size_t head = probe.find("</head>");
    if (head == std::string::npos) {
        ADD_FAILURE() << "page has no head";
        return std::nullopt;
    }
    probe.insert(head, Script);
    const QString html = dir.filePath("page.html");
    const QString png = dir.filePath("page.png");
    QFile file(html);
    if (!file.open(QIODevice::WriteOnly) || file.write(probe.data(), qint64(probe.size())) != qint64(probe.size())) {
        ADD_FAILURE() << "cannot write " << html.toStdString();
        return std::nullopt;
    }
    file.close();

    QProcess chromium;
    chromium.setProcessChannelMode(QProcess::SeparateChannels);
    chromium.start(ChromiumProgram(),
                   {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                    "--force-device-scale-factor=1", "--user-data-dir=" + dir.filePath("profile"),
                    "--screenshot=" + png, "--dump-dom",
                    QString("--window-size=%1,%2").arg(width).arg(height), "file://" + html});
    if (!chromium.waitForFinished(120000) || chromium.exitCode() != 0) {
        chromium.kill();
        chromium.waitForFinished();
        ADD_FAILURE() << "chromium failed: " << chromium.readAllStandardError().right(2000).toStdString();
        return std::nullopt;
    }
    const QByteArray dom = chromium.readAllStandardOutput();
    const qsizetype from = dom.indexOf("<title>");
    const qsizetype to = dom.indexOf("</title>");
    RenderedPage rendered;
    rendered.image = QImage(png).convertToFormat(QImage::Format_RGB32);
    SaveForInspection(rendered.image, "chromium", width);
    if (from < 0 || to < from || rendered.image.isNull()) {
        ADD_FAILURE() << "no cell places or no screenshot from chromium";
        return std::nullopt;
    }
    // The title's last segment is what the script wrote.
    const QByteArray title = dom.mid(from + 7, to - from - 7);
    const QJsonArray rows = QJsonDocument::fromJson(title.mid(title.indexOf('['))).array();
    auto rect = [](const QJsonValue& v) {
        const QJsonArray a = v.toArray();
        return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    };
    for (const QJsonValue& row : rows) {
        RenderedRow r;
        r.name = rect(row.toObject()["name"]);
        for (const QJsonValue& cell : row.toObject()["hours"].toArray()) {
            r.hours.push_back(rect(cell));
        }
        rendered.rows.push_back(r);
    }
    return rendered;
}

}  // namespace kelvara::test
