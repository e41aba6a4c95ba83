// The program draws in the Tahoma-metric face at 8 point, so the longest
// real values of the lists fit the column widths the windows were laid out
// with; the desktop's own face (about 9 point) would cut them.
#include "ui/TahomaFace.h"
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <gtest/gtest.h>

#include <iostream>

using namespace tivra;

TEST(ProgramFont, IsTheTahomaMetricFaceAt8Point)
{
    ASSERT_TRUE(ui::registerTahomaFace()) << "fonts-wine is not installed: " << ui::tahomaFaceFolder().toStdString();
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Tahoma");
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    ui::TvexoGrid grid;
    EXPECT_EQ(QFontInfo(grid.font()).family(), "Tahoma") << "a window made now starts from it";
}

// One row per value and the column it must fit, in the grid's own font
// (bold where the column's rule draws it bold), with the cell's text margins.
TEST(ProgramFont, TheLongestValuesFitTheirColumns)
{
    ui::TvexoGrid grid;
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    struct Case
    {
        const char *column;
        int width;
        bool bold;
        const char *value;
    };
    const Case cases[] = {
        {"history Player", 152, true, "HENDERSON, MICHAEL"},
        {"history Email", 219, true, "margaret.fitzpatrick@bigpond.net.au"},
        {"history Tee", 159, true, "10th Tee"},
        {"history Day", 32, true, "Wed"},
        {"history Group Start", 59, true, "07:08 AM"},
        {"history Adjusted Round", 86, true, "04:17"},
        {"members Member", 56, false, "104417"},
        {"members First Name", 80, true, "Bartholomew"},
        {"members GolfLink", 76, false, "3312345678"},
        {"register Description (default panel)", 119, false, "Saturday Stableford"},
    };
    QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    desktop.setFamily(QStringLiteral("DejaVu Sans"));
    desktop.setPointSize(9);
    int desktopCuts = 0;
    for (const Case &c : cases) {
        QFont font = grid.font();
        font.setBold(c.bold);
        const QString value = QString::fromLatin1(c.value);
        const int need = QFontMetrics(font).horizontalAdvance(value) + margins;
        EXPECT_LE(need, c.width) << c.column << ": \"" << c.value << "\" needs " << need;
        QFont wide = desktop;
        wide.setBold(c.bold);
        const int desktopNeed = QFontMetrics(wide).horizontalAdvance(value) + margins;
        if (desktopNeed > c.width)
            ++desktopCuts;
        std::cout << c.column << ": " << need << " px in Tahoma 8, " << desktopNeed << " px in DejaVu Sans 9, column "
                  << c.width << "\n";
    }
    EXPECT_GT(desktopCuts, 0) << "the desktop's face would fit everything: the measure proves nothing";
}

// The six titles of Preferences side by side in its design width.
TEST(ProgramFont, PreferencesTabTitlesFitTheDialogsWidth)
{
    QTabBar bar;
    for (const char *title : {"Paths && Settings", "Desktop", "Performance", "Server settings", "Error Reporting",
                              "Test Log"})
        bar.addTab(QString::fromLatin1(title));
    EXPECT_EQ(QFontInfo(bar.font()).family(), "Tahoma");
    // The design width less the dialog's margins; a tab bar with more tabs
    // than room would show scroll arrows.
    EXPECT_LE(bar.sizeHint().width(), 533 - 2 * 11 + 4) << "the six titles need " << bar.sizeHint().width();
}

namespace {
// Share of a text's pixels that are dark when drawn black on white: heavier
// strokes darken more of the text's box.
double inkOf(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 2 + metrics.ascent(), text);
    painter.end();
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink / 255;
}
} // namespace

TEST(ProgramFont, BoldTextIsDrawnHeavierThanRegular)
{
    // Headings and the grids' bold cells must read as bold, not as regular
    // letters set wider apart.
    QFont regular = ui::programFont();
    regular.setPointSize(10);
    QFont bold = regular;
    bold.setBold(true);
    const QString text = QStringLiteral("Import Register");
    EXPECT_GT(inkOf(bold, text), 1.25 * inkOf(regular, text));
}
