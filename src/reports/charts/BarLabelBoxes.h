#pragma once
// Where the label boxes of a bar chart go: each box centred over its bar and
// just above it where there is room, else moved up or down the plot until it
// covers no other box; side by side while the bars are wide enough, else
// turned upright, else smaller. Every box stays inside the region given (the
// plot area, across the whole chart's width); a line too long for its box is
// cut with an ellipsis inside it, but never within its first
// kWholeChars characters nor in the label's kept ending: there the box grows
// instead. A bar without a label has no box.
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QVector>

namespace tivra::reports {

struct BarLabel
{
    double x = 0;   // the bar's centre
    double top = 0; // the bar's top edge (the region's bottom for no bar)
    QString text;   // lines separated by "\n"; empty: no box
    // The end of the last line, shown whole after whatever is cut before it.
    QString keptEnding;
};

struct BarLabelLayout
{
    QFont font;
    bool upright = false;
    QVector<QRectF> boxes;     // per bar; a null rectangle: no box
    QVector<QString> texts;    // per bar, the lines as they fit the box
    bool overlapFree = true;   // false only when no size and turn let every box stand clear
};

constexpr double kBoxPadding = 2; // between a box's edge and its text
// A line (or the part of it before the kept ending) this short is never cut.
constexpr int kWholeChars = 10;

BarLabelLayout layoutBarLabels(const QVector<BarLabel> &bars, double pitch, const QRectF &region, const QFont &base,
                               int minPixels = 7);

} // namespace tivra::reports
