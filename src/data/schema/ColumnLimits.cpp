/*
 * Reads the system tables for the CHAR and VARCHAR columns of one table and returns, per trimmed
 * column name, how many characters each holds and the name of its character set. The statement is
 * opened, walked and closed within the caller's transaction.
 */
#include "data/schema/ColumnLimits.h"

#include "data/fb/Statement.h"

#include <algorithm>

namespace tivra::data {

QHash<QString, TextColumnLimit> textColumnLimits(Transaction &transaction, const QString &table)
{
    Statement q(transaction,
                QStringLiteral("SELECT RF.RDB$FIELD_NAME NAME, F.RDB$CHARACTER_LENGTH CLEN, F.RDB$FIELD_LENGTH FLEN, "
                               "CS.RDB$BYTES_PER_CHARACTER CSBYTES, CS.RDB$CHARACTER_SET_NAME CSNAME "
                               "FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                               "WHERE RF.RDB$RELATION_NAME = :TABLENAME "
                               // CHAR and VARCHAR
                               "AND F.RDB$FIELD_TYPE IN (14, 37)"));
    // System tables keep unquoted names in upper case, so the table name is upper-cased to match
    // them.
    q.setParam(QStringLiteral("TABLENAME"), table.toUpper());
    QHash<QString, TextColumnLimit> limits;
    for (q.open(); !q.eof(); q.next()) {
        const Row &row = q.row();
        TextColumnLimit limit;
        // Without a character length, the length is the byte length divided by bytes per
        // character, at least 1 so a missing set cannot divide by zero: 40 bytes at 4 per
        // character gives 10.
        limit.characters = row.isNull(QStringLiteral("CLEN"))
                               ? row.integer(QStringLiteral("FLEN")) / std::max(1, row.integer(QStringLiteral("CSBYTES")))
                               : row.integer(QStringLiteral("CLEN"));
        limit.characterSet = row.text(QStringLiteral("CSNAME")).trimmed();
        // The names come back blank-padded, hence the trim before they become keys.
        limits.insert(row.text(QStringLiteral("NAME")).trimmed(), limit);
    }
    q.close();
    return limits;
}

} // namespace tivra::data
