#pragma once
// Display formats of grid columns, written the way the club's screens and
// reports name them: date-time patterns such as "HH:MM" or "dd.mm.yy" (an "m"
// right after an hour means minutes, "n" is always minutes) and number
// patterns such as "0.00" or "#,##0".
#include <QString>
#include <QVariant>

namespace tivra::data {

// The Qt pattern of a date-time display format ("HH:MM" -> "HH:mm").
QString qtDateTimePattern(const QString &format);

// The value as shown in a grid cell. An empty format gives the default text
// of the value's type; NULL gives an empty text.
QString formatDisplayValue(const QVariant &value, const QString &format = {});

} // namespace tivra::data
