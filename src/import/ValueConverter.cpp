#include "import/ValueConverter.h"

#include <QRegularExpression>
#include <QStringList>

namespace tivra::import {

namespace {

bool allDigits(const QString &s)
{
    // An empty part is not digits, so "12//2020" is refused.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int expandYear(const QString &digits)
{
    int year = digits.toInt();
    // Three or four digits are taken as they are. Example in 2024: century 2000, "75" gives 2075,
    // which is above 2074, so 1975; "74" stays 2074; "3" gives 2003.
    if (digits.size() <= 2) {
        // Two-digit years fall within 50 years either side of today.
        const int now = QDate::currentDate().year();
        const int century = now / 100 * 100;
        year += century;
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    return year;
}

} // namespace

ValueConverter::ValueConverter(const ConversionSettings &settings) : m_s(settings) {}

std::optional<QDate> ValueConverter::toDate(const QString &text) const
{
    const QStringList parts = text.trimmed().split(m_s.dateSeparat);
    // Only two or three parts, each of one to four digits, are read.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    for (const QString &p : parts)
        if (!allDigits(p) || p.size() > 4)
            return std::nullopt;
    int d = 0, m = 0, y = 0;
    if (parts.size() == 2) {
        y = QDate::currentDate().year();
        // With two parts dfYMD reads month then day, the same as dfMDY; dfWindows and any other
        // order fall to day first.
        switch (m_s.dateFormat) {
        case dfMDY: m = parts[0].toInt(); d = parts[1].toInt(); break;
        case dfYMD: m = parts[0].toInt(); d = parts[1].toInt(); break;
        default: d = parts[0].toInt(); m = parts[1].toInt(); break;
        }
    } else {
        switch (m_s.dateFormat) {
        case dfMDY: m = parts[0].toInt(); d = parts[1].toInt(); y = expandYear(parts[2]); break;
        case dfYMD: y = expandYear(parts[0]); m = parts[1].toInt(); d = parts[2].toInt(); break;
        default: d = parts[0].toInt(); m = parts[1].toInt(); y = expandYear(parts[2]); break;
        }
    }
    // QDate refuses impossible values such as 31/02 or a day or month of 0.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ValueConverter::toTime(const QString &text) const
{
    QString t = text.trimmed();
    int shift = -1; // -1 none, 0 AM, 12 PM
    const QString upper = t.toUpper();
    if (upper.endsWith(u"AM") || upper.endsWith(u"PM")) {
        shift = upper.endsWith(u"PM") ? 12 : 0;
        t = t.left(t.size() - 2).trimmed();
    }
    const QStringList parts = t.split(m_s.timeSeparat);
    // A single part is only allowed with AM/PM, as in "3 PM".
    if (parts.isEmpty() || parts.size() > 3 || (parts.size() == 1 && shift < 0))
        return std::nullopt;
    int h = 0, m = 0, s = 0, ms = 0;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i];
        // A fraction is only read on the seconds part, split at the configured decimal separator,
        // or at "." if that is absent. It is padded or cut to three digits: ".5" gives 500 ms and
        // ".1234" gives 123 ms.
        if (i == parts.size() - 1 && i == 2) {
            const qsizetype dot = p.indexOf(m_s.decimalSeparat) >= 0 ? p.indexOf(m_s.decimalSeparat)
                                                                     : p.indexOf(u'.');
            if (dot >= 0) {
                const QString frac = (p.mid(dot + 1) + QStringLiteral("000")).left(3);
                if (!allDigits(p.mid(dot + 1)) || !allDigits(frac))
                    return std::nullopt;
                ms = frac.toInt();
                p = p.left(dot);
            }
        }
        if (!allDigits(p) || p.size() > 2)
            return std::nullopt;
        (i == 0 ? h : i == 1 ? m : s) = p.toInt();
    }
    if (shift >= 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        h = h % 12 + shift;
    }
    // QTime refuses hours above 23 and minutes or seconds above 59.
    const QTime time(h, m, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> ValueConverter::toDateTime(const QString &text) const
{
    const QString t = text.trimmed();
    // The date ends at the first blank and the rest must be a time; with no blank the time is
    // midnight.
    const qsizetype blank = t.indexOf(u' ');
    const auto date = toDate(blank < 0 ? t : t.left(blank));
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    if (blank >= 0) {
        const auto tm = toTime(t.mid(blank + 1));
        if (!tm)
            return std::nullopt;
        time = *tm;
    }
    return QDateTime(*date, time);
}

std::optional<qint64> ValueConverter::toInteger(const QString &text) const
{
    bool ok = false;
    // Text with a decimal part or outside the qint64 range fails here.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QString> ValueConverter::toNumberText(const QString &text) const
{
    QString t = text.trimmed();
    if (m_s.decimalSeparat != u'.') {
        // With another decimal separator a "." would be a thousands mark; refuse
        // rather than guess a value a hundred or a thousand times off.
        if (t.contains(u'.'))
            return std::nullopt;
        t.replace(m_s.decimalSeparat, u'.');
    }
    // Accepts forms such as "12.", ".5" and "1.5E3", but no thousands marks.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t;
}

std::optional<double> ValueConverter::toDouble(const QString &text) const
{
    const auto t = toNumberText(text);
    if (!t)
        return std::nullopt;
    bool ok = false;
    // Text that passes the pattern can still fail to convert here, which also gives std::nullopt.
    const double v = t->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace tivra::import
