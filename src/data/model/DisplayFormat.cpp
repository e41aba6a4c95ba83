/*
 * Turns a cell value and an optional column display format into the text shown in a grid.
 * formatDisplayValue picks the route: NULL gives empty text, and no format gives the type's
 * default text. Dates and times go through qtDateTimePattern, which translates the column pattern
 * into a Qt pattern. Numbers go through formatNumber, which reads the decimals and grouping from
 * the pattern, and anything else falls back to the default text.
 */
#include "data/model/DisplayFormat.h"

#include "data/model/DatasetValues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace tivra::data {

namespace {

bool isDateTimeType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime;
}

QString formatNumber(double v, const QString &format)
{
    // Decimals are the 0 or # characters right after the first dot, up to the first other
    // character: "#,##0.00" gives 2 and "0" gives 0. Both characters count alike, so trailing
    // zeros are always shown.
    const int dot = format.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < format.size(); ++i) {
            if (format.at(i) == u'0' || format.at(i) == u'#')
                ++decimals;
            else
                break;
        }
    }
    // A comma anywhere turns on the C locale's group separator, so 1234.5 with "#,##0.00" gives
    // "1,234.50"; without a comma it shows as "1234.50".
    const bool grouped = format.contains(u',');
    QLocale c = QLocale::c();
    if (grouped)
        c.setNumberOptions(QLocale::DefaultNumberOptions);
    else
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c.toString(v, 'f', decimals);
}

// The program-wide short date format; a column's own format overrides it.
const QString shortDatePattern = QStringLiteral("dd.MM.yyyy");

QString defaultText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(shortDatePattern);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A timestamp at exactly midnight shows as a date only.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(shortDatePattern);
        return dt.toString(shortDatePattern + QStringLiteral(" HH:mm:ss"));
    }
    case QMetaType::Bool:
        // These are fixed English words, not the locale's.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

} // namespace

QString qtDateTimePattern(const QString &format)
{
    QString out;
    const QString f = format;
    const QString lower = f.toLower();
    // This is decided once for the whole pattern, so every hour field turns 12-hour when an am/pm
    // or a/p marker appears anywhere in it.
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"));
    bool afterHour = false;
    int i = 0;
    const int n = f.size();
    // Gives the length of the case-blind run of the same letter starting at i: in "HH:MM" at 0 it
    // is 2.
    const auto run = [&](QChar c) {
        int j = i;
        while (j < n && f.at(j).toLower() == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = lower.at(i);
        // Text in double or single quotes is copied as a Qt literal with inner single quotes
        // doubled; an unclosed quote runs to the end of the pattern.
        if (c == u'"' || c == u'\'') {
            const int close = f.indexOf(f.at(i), i + 1);
            const QString lit = f.mid(i + 1, (close < 0 ? n : close) - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1String("'"), QLatin1String("''"))
                   + QLatin1Char('\'');
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (lower.mid(i, 5) == QLatin1String("am/pm")) {
            out += QLatin1String("AP");
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == QLatin1String("a/p")) {
            out += QLatin1String("ap");
            i += 3;
            continue;
        }
        const int len = run(c);
        switch (c.unicode()) {
        case 'd':
            out += QString(qMin(len, 4), u'd');
            afterHour = false;
            break;
        case 'y':
            // One or two y give a two-digit year; any longer run gives four digits.
            out += len <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            afterHour = false;
            break;
        // afterHour survives separators, because the default branch leaves it alone: "HH:MM" gives
        // "HH:mm", while "dd.mm.yy" gives "dd.MM.yy", since the day field resets it.
        case 'm':
            if (afterHour)
                out += QString(qMin(len, 2), u'm');
            else
                out += QString(qMin(len, 4), u'M');
            afterHour = false;
            break;
        case 'n':
            out += QString(qMin(len, 2), u'm');
            afterHour = false;
            break;
        case 'h':
            out += QString(qMin(len, 2), twelveHour ? u'h' : u'H');
            afterHour = true;
            break;
        case 's':
            out += QString(qMin(len, 2), u's');
            afterHour = false;
            break;
        case 'z':
            // One or two z give z, and three or more give zzz.
            out += len >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            afterHour = false;
            break;
        default:
            // Separators and any other character are shown as they are.
            if (f.at(i).isLetter())
                out += QLatin1Char('\'') + f.mid(i, len) + QLatin1Char('\'');
            else
                out += f.mid(i, len);
            break;
        }
        i += len;
    }
    return out;
}

QString formatDisplayValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty())
        return defaultText(value);
    if (isDateTimeType(value)) {
        const QString pattern = qtDateTimePattern(format);
        switch (value.typeId()) {
        case QMetaType::QDate:
            // A date is formatted as a midnight QDateTime so that a pattern with time fields still
            // works.
            return QDateTime(value.toDate(), QTime(0, 0)).toString(pattern);
        case QMetaType::QTime:
            // A time is put on a fixed base date so a date-time pattern can be applied; any date
            // fields in the pattern show that base date.
            return QDateTime(QDate(1899, 12, 30), value.toTime()).toString(pattern);
        default:
            return value.toDateTime().toString(pattern);
        }
    }
    if (datasetvalues::isNumeric(value))
        return formatNumber(value.toDouble(), format);
    return defaultText(value);
}

} // namespace tivra::data
