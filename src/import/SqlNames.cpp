/*
 * Converts between names as a user writes them and names as the engine stores them. storedName
 * strips double quotes or upper-cases the name, and the other two functions quote a stored name
 * for SQL text.
 */
#include "import/SqlNames.h"

#include <QRegularExpression>

namespace tivra::import {

QString storedName(const QString &name)
{
    const QString n = name.trimmed();
    // "\"My\"\"Col\"" gives My"Col, while my_col gives MY_COL.
    if (n.size() >= 2 && n.front() == u'"' && n.back() == u'"')
        return n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return n.toUpper();
}

QString quoteIdentifier(const QString &name)
{
    QString stored = storedName(name);
    return u'"' + stored.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString identifierFor(const QString &stored)
{
    // A name outside this pattern, such as one with lower case or a space, is quoted so that it
    // keeps its spelling.
    static const QRegularExpression regular(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (regular.match(stored).hasMatch())
        return stored;
    QString s = stored;
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace tivra::import
