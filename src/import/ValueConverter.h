#pragma once
// Reads dates, times and numbers of the import file with the import's own
// separators and date order. Nothing program-wide is read or changed.
#include "import/ImportTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace tivra::import {

struct ConversionSettings
{
    TDateFormat dateFormat = dfDMY;   // dfWindows is resolved by the caller
    QChar dateSeparat = u'/';
    QChar timeSeparat = u':';
    QChar decimalSeparat = u',';
};

class ValueConverter
{
public:
    explicit ValueConverter(const ConversionSettings &settings);

    // Day, month and year in the configured order; a year of one or two digits
    // falls within 50 years of now; a missing year is this year.
    std::optional<QDate> toDate(const QString &text) const;
    // Hours, minutes, optional seconds and fraction, optional AM/PM.
    std::optional<QTime> toTime(const QString &text) const;
    // A date, optionally followed by a blank and a time.
    std::optional<QDateTime> toDateTime(const QString &text) const;
    std::optional<qint64> toInteger(const QString &text) const;
    // A number with the configured decimal separator, rewritten with "." and no
    // exponent surprises: "-12,50" gives "-12.50". Exponents are kept ("1,5E3" -> "1.5E3").
    std::optional<QString> toNumberText(const QString &text) const;
    std::optional<double> toDouble(const QString &text) const;

private:
    ConversionSettings m_s;
};

} // namespace tivra::import
