/*
 * Formats a field value by a display mask, matched without regard to case. Dates and times come
 * from a date or time value, or from the matching part of a date-time. Any unknown mask falls back
 * to defaultFieldText.
 */
#include "reports/engine/FieldFormat.h"

#include "reports/engine/Report.h"

#include <QDateTime>
#include <QLocale>

namespace tivra::reports {

namespace {

QTime timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return value.toTime();
}

QDate dateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

} // namespace

QString formatField(const QVariant &value, const QString &mask)
{
    // Null or invalid values print nothing, whatever the mask.
    if (value.isNull() || !value.isValid())
        return {};
    const QString m = mask.toUpper();
    if (m == QLatin1String("##")) {
        // The value is rounded to the nearest integer, e.g. 2.5 gives 3, and zero prints blank.
        const qlonglong n = qRound64(value.toDouble());
        return n == 0 ? QString() : QString::number(n);
    }
    if (m == QLatin1String("##0.#0"))
        return QString::number(value.toDouble(), 'f', 2);
    if (m == QLatin1String("DD.MM.YY"))
        return dateOf(value).toString(QStringLiteral("dd.MM.yy"));
    if (m == QLatin1String("DD.MM.YYYY"))
        return dateOf(value).toString(QStringLiteral("dd.MM.yyyy"));
    if (m == QLatin1String("HH:MM"))
        return timeOf(value).toString(QStringLiteral("hh:mm"));
    if (m == QLatin1String("HH:MM AMPM")) {
        const QTime t = timeOf(value);
        if (!t.isValid())
            return {};
        // Hours 0 and 12 both print as 12, e.g. 00:15 gives "12:15 am" and 13:05 gives "01:05 pm".
        const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return QStringLiteral("%1:%2 %3")
            .arg(h12, 2, 10, QLatin1Char('0'))
            .arg(t.minute(), 2, 10, QLatin1Char('0'))
            .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
    }
    return defaultFieldText(value);
}

std::function<QString(const QVariant &)> fieldFormat(const QString &mask)
{
    // The mask is copied into the function, so it outlives the caller's string.
    return [mask](const QVariant &v) { return formatField(v, mask); };
}

} // namespace tivra::reports
