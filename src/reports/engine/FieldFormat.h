#pragma once
// The display masks the report forms print their values with, in one place:
//   "##"          an integer; zero prints nothing
//   "##0.#0"      two decimals, at least one digit before the point
//   "DD.MM.YY", "DD.MM.YYYY"  dates
//   "HH:MM"       24-hour time
//   "HH:MM ampm"  12-hour time followed by "am" or "pm"
// Any other mask, or none, prints the value as the engine does by default.
#include <QString>
#include <QVariant>

#include <functional>

namespace tivra::reports {

QString formatField(const QVariant &value, const QString &mask);
// The same, as an item's format.
std::function<QString(const QVariant &)> fieldFormat(const QString &mask);

} // namespace tivra::reports
