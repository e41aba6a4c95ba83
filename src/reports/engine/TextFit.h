#pragma once
// A value wider than its box is never cut mid-letter, where it could read as
// another value: it prints in a smaller size, half a point at a time down to
// six points, and only a text still too wide at six points is shortened, with
// "…" where its end gave way, so that the shortening shows.
#include <QFont>
#include <QString>

namespace tivra::reports {

constexpr double kSmallestFitPoints = 6.0;

struct FittedText {
    QString text;
    QFont font;
    // How far a top-aligned text in the smaller size moves down so that it
    // stands on the line its neighbours stand on.
    double baselineDropMm = 0;
};

// `keptEnd` characters at the end survive a shortening (a print rule's mark
// such as the "*" of a blocked e-mail).
FittedText fitText(const QString &text, const QFont &font, double widthMm, int keptEnd = 0);

} // namespace tivra::reports
