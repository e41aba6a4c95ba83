#pragma once
// Databases at a chosen schema version, and small query helpers, for the
// schema tests.
#include "data/fb/Connection.h"
#include "data/fb/Row.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"
#include "support/TestDatabase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace tivra::test::schema {

using Params = QList<QPair<QString, QVariant>>;

inline QList<data::Row> rows(data::Connection &c, const QString &sql, const Params &params = {})
{
    data::Transaction tx(c);
    data::Statement st(tx, sql);
    for (const auto &[name, value] : params)
        st.setParam(name, value);
    QList<data::Row> result;
    for (st.open(); !st.eof(); st.next())
        result.append(st.row());
    st.close();
    tx.commit();
    return result;
}

inline QVariant scalar(data::Connection &c, const QString &sql, const Params &params = {})
{
    const auto all = rows(c, sql, params);
    return all.isEmpty() ? QVariant() : all.first().value(0);
}

inline void exec(data::Connection &c, const QString &sql, const Params &params = {})
{
    data::Transaction tx(c);
    data::Statement st(tx, sql);
    for (const auto &[name, value] : params)
        st.setParam(name, value);
    st.execute();
    tx.commit();
}

// Base schema and steps 1 .. lastStep on the test database; with every step,
// the repair script too, as a new database has it.
inline void buildSchema(TestDatabase &db, int lastStep = data::UpgradeStepCount)
{
    data::applySchema(db.connection(), lastStep);
    if (lastStep >= data::UpgradeStepCount)
        exec(db.connection(), QStringLiteral("EXECUTE PROCEDURE RESETDATABASE(:ID)"), {{"ID", 0}});
}

// A version 12 database as clubs have it from before the repair script:
// the steps' own objects, grants and indexes.
template <typename Db> void buildUnrepairedSchema(Db &db)
{
    data::applySchema(db.connection(), data::UpgradeStepCount, data::SchemaRepair::None);
    exec(db.connection(), QStringLiteral("EXECUTE PROCEDURE RESETDATABASE(:ID)"), {{"ID", 0}});
}

// A version 12 database as the program left it at repair level 2: the rate
// procedure and the block view in the step's own texts (at a tee time with
// several groups, the group first by tee name counts), and no record of the
// repairs' reworks of stored figures.
inline void buildRepairLevelTwo(TestDatabase &db)
{
    buildSchema(db);
    {
        data::Transaction tx(db.connection());
        data::runSchemaScript(tx, data::upgradeStepScript(12));
        tx.commit();
    }
    db.exec(QStringLiteral("DROP TABLE SCHEMAREWORK"));
    db.exec(QStringLiteral("SET GENERATOR SCHEMAREPAIR TO 2"));
}

// "HH:MM" or "HH:MM:SS"; empty text is NULL.
inline QVariant t(const char *text)
{
    const QString s = QString::fromLatin1(text);
    if (s.isEmpty())
        return QVariant();
    return QTime::fromString(s, s.size() > 5 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

inline QString hhmm(const QVariant &v)
{
    return v.isNull() ? QString() : v.toTime().toString(QStringLiteral("HH:mm"));
}

} // namespace tivra::test::schema
