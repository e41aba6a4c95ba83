#pragma once
// Bare database set-up for tests that must not depend on the layer under
// test: create, fill, read one value, drop. Statements run each in its own
// transaction. Failures throw tivra::data::FbError.
#include <QString>
#include <QStringList>

namespace tivra::test {

struct RawTarget
{
    QString database;  // "host:path" for the server, a plain path for the embedded engine
    QString user = QStringLiteral("SYSDBA");
    QString password;
    bool embedded() const { return !database.contains(QLatin1Char(':')) || database.startsWith(QLatin1Char('/')); }
};

void rawCreateDatabase(const RawTarget &target, const QStringList &statements = {});
void rawExecute(const RawTarget &target, const QStringList &statements);
// First column of the first row as text (cast it to a text type in the SQL
// when needed); empty when there is no row.
QString rawQueryText(const RawTarget &target, const QString &select);
// Attaches and detaches; throws on a refused login.
void rawAttach(const RawTarget &target);
// Drops the database; a missing one is not an error.
void rawDropDatabase(const RawTarget &target) noexcept;

} // namespace tivra::test
