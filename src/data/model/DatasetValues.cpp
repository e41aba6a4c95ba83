/*
 * Holds the small value rules a grid dataset applies to names and cells: keys for case-blind name
 * lookup, NULL-aware comparison, a test for numeric variants, the character capacity and text test
 * of a result column, and the conversion of an editor's value to a column's SQL type. Each
 * function stands alone and keeps no state. toColumnType is the only one that throws; it reports a
 * refused value as FbError, worded from the errors strings.
 */
#include "data/model/DatasetValues.h"

#include "data/fb/FbError.h"
#include "data/fb/LayerErrors.h"
#include "data/fb/Row.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <ibase.h>

namespace tivra::data::datasetvalues {

// Example: " name " and "Name" both give "NAME", so either one finds the same column.
QString key(const QString &name) { return name.trimmed().toUpper(); }

bool same(const QVariant &a, const QVariant &b)
{
    // Any two NULLs count as the same, whatever type they carry, and a NULL never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

bool isNumeric(const QVariant &v)
{
    // Only integer and floating variants count; a number held as text, a bool or a date is not
    // numeric.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

int textCharacters(const Column &column)
{
    // Text blobs and every non-text type give 0.
    if (column.type != SQL_TEXT && column.type != SQL_VARYING)
        return 0;
    // The widest character of the multi-byte sets; the others take one byte.
    unsigned bytes = 1;
    switch (column.charSet) {
    case 3: // UNICODE_FSS
        bytes = 3;
        break;
    case 4:  // UTF8
    case 69: // GB18030
        bytes = 4;
        break;
    case 5: case 6: case 44: case 56: case 57: case 67: case 68: // SJIS, EUCJ, KSC, BIG5, GB2312, GBK, CP943C
        bytes = 2;
        break;
    default:
        break;
    }
    // The length is in bytes, so integer division gives the whole characters that fit: a UTF8
    // column of 40 bytes holds 10, and a set not listed above holds 40.
    return int(column.length / bytes);
}

bool holdsText(const Column &column)
{
    // Unlike textCharacters, this also accepts a blob of subtype 1.
    return column.type == SQL_TEXT || column.type == SQL_VARYING || (column.type == SQL_BLOB && column.subType == 1);
}

// Converts what a grid editor hands over to the type of the column.
QVariant toColumnType(const QVariant &value, unsigned type, int scale, const QString &column)
{
    // An invalid or NULL value becomes NULL for every column type, before any parsing.
    if (!value.isValid() || value.isNull())
        return {};
    const bool text = value.typeId() == QMetaType::QString;
    const QString s = text ? value.toString() : QString();
    // Blank text in a number, date, time or boolean column means NULL; text, varchar and blob
    // columns keep it as typed.
    if (text && s.trimmed().isEmpty() && type != SQL_TEXT && type != SQL_VARYING && type != SQL_BLOB)
        return {};
    bool ok = true;
    // This is the refusal for the integer branches; the float, scaled and date-time branches swap
    // in their own wording before ok can turn false.
    const char *refusal = errors::invalidInteger;
    QVariant out;
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        out = value.toString();
        break;
    case SQL_SHORT:
    case SQL_LONG:
        // A negative scale marks a scaled fixed-point column, so the value is read as a decimal
        // with a dot in the C locale: "12.5" gives 12.5 whatever the user's locale.
        if (scale < 0) {
            refusal = errors::invalidFloat;
            out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        } else {
            const qint64 n = text ? s.trimmed().toLongLong(&ok) : value.toLongLong(&ok);
            // This is the range of a 16- or 32-bit signed integer: for SQL_SHORT, 40000 throws
            // valueOutOfRange naming the column, while -32768 passes as -limit - 1.
            const qint64 limit = type == SQL_SHORT ? 32767 : 2147483647;
            if (ok && (n > limit || n < -limit - 1))
                throw FbError(QString::fromLatin1(errors::valueOutOfRange).arg(value.toString(), column));
            // If parsing failed, ok is false and the throw at the end fires before this value is
            // returned.
            out = int(n);
        }
        break;
    case SQL_INT64:
        if (scale < 0) {
            refusal = errors::invalidFloat;
            out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        } else {
            out = text ? s.trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        refusal = errors::invalidFloat;
        out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        break;
    case SQL_TYPE_TIME:
        refusal = errors::invalidDateTime;
        // A QTime passes through, a QDateTime gives its time, and text is tried with seconds and
        // then without, so "9:05" becomes 09:05:00.
        if (value.typeId() == QMetaType::QTime) {
            out = value;
        } else if (value.typeId() == QMetaType::QDateTime) {
            out = value.toDateTime().time();
        } else {
            QTime t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm"));
            ok = t.isValid();
            out = t;
        }
        break;
    case SQL_TYPE_DATE:
        refusal = errors::invalidDateTime;
        if (value.typeId() == QMetaType::QDate) {
            out = value;
        } else if (value.typeId() == QMetaType::QDateTime) {
            out = value.toDateTime().date();
        } else {
            // Day first: the shown "dd.mm.yyyy" or typed with slashes.
            QDate d = QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
            // Dotted, then slashed, then ISO; the first form that yields a valid date wins, so the
            // day-first forms take precedence over ISO.
            if (!d.isValid())
                d = QDate::fromString(s.trimmed(), QStringLiteral("d/M/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s.trimmed(), Qt::ISODate);
            ok = d.isValid();
            out = d;
        }
        break;
    case SQL_TIMESTAMP:
        refusal = errors::invalidDateTime;
        if (value.typeId() == QMetaType::QDateTime) {
            out = value;
        } else if (value.typeId() == QMetaType::QDate) {
            // A bare date becomes midnight of that day.
            out = QDateTime(value.toDate(), QTime(0, 0));
        } else {
            QDateTime dt = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy H:mm:ss"));
            // Each text form is tried with a time and then as a date alone at midnight, dotted
            // before slashed, with ISO last.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime::fromString(s.trimmed(), QStringLiteral("d/M/yyyy H:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.trimmed(), QStringLiteral("d/M/yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime::fromString(s.trimmed(), Qt::ISODate);
            ok = dt.isValid();
            out = dt;
        }
        break;
    case SQL_BOOLEAN:
        // Booleans take QVariant's own conversion and never refuse a value, because ok stays true.
        out = value.toBool();
        break;
    default:
        // Other types pass through unchanged.
        out = value;
        break;
    }
    if (!ok)
        throw FbError(QString::fromLatin1(refusal).arg(value.toString()));
    return out;
}

} // namespace tivra::data::datasetvalues
