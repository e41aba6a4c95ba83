// The statement log keeps texts and parameter names, never values.
#include "data/fb/StatementLog.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tivra::data;

TEST(StatementLog, RecordsNamesNotValues)
{
    tivra::test::TestDatabase db;
    db.exec("CREATE TABLE U (NAME VARCHAR(20), PASSWORD VARCHAR(20))");
    // The log is a single shared instance, cleared so that the entries checked below come from
    // this test alone.
    StatementLog::instance().clear();
    int signalled = 0;
    // The connection is removed before signalled goes out of scope, so later entries from other
    // tests cannot reach this lambda.
    auto c = QObject::connect(&StatementLog::instance(), &StatementLog::appended, [&](const StatementLogEntry &) { ++signalled; });

    Transaction tx(db.connection());
    Statement ins(tx, "INSERT INTO U (NAME, PASSWORD) VALUES (:NAME, :PASSWORD)");
    ins.setParam("NAME", QStringLiteral("visible-name-value"));
    ins.setParam("PASSWORD", QStringLiteral("s3cret-value"));
    ins.execute();
    // 'literal-secret' must also be missing from the log, since scrub masks a quoted value after
    // PASSWORD, while "NOPE" has to remain so the failure can be found.
    Statement bad(tx, "SELECT NOPE FROM U WHERE PASSWORD = 'literal-secret'");
    EXPECT_THROW(bad.open(), FbError);
    tx.commit();
    QObject::disconnect(c);

    const auto entries = StatementLog::instance().entries();
    ASSERT_FALSE(entries.isEmpty());
    // Exactly one appended signal is expected for each entry kept.
    EXPECT_EQ(signalled, entries.size());
    bool sawInsert = false, sawFailure = false;
    for (const StatementLogEntry &e : entries) {
        // The SQL, the error and the joined parameter names of every entry are each checked
        // against all three values.
        for (const QString &text : {e.sql, e.error, e.paramNames.join(',')}) {
            EXPECT_FALSE(text.contains("s3cret-value")) << text.toStdString();
            EXPECT_FALSE(text.contains("visible-name-value")) << text.toStdString();
            EXPECT_FALSE(text.contains("literal-secret")) << text.toStdString();
        }
        if (e.operation == "execute" && e.sql.startsWith("INSERT INTO U")) {
            sawInsert = true;
            EXPECT_EQ(e.paramNames, QStringList({"NAME", "PASSWORD"}));
            EXPECT_TRUE(e.when.isValid());
        }
        if (!e.error.isEmpty() && e.sql.contains("NOPE"))
            sawFailure = true;
    }
    EXPECT_TRUE(sawInsert);
    EXPECT_TRUE(sawFailure);
}

TEST(StatementLog, ScrubsPasswordLiteralsAndKeepsTheNewest)
{
    // A doubled quote stays part of the literal, so all of 'ab''c' becomes '****' and the
    // FIRSTNAME value is kept.
    EXPECT_EQ(StatementLog::scrub("CREATE USER X PASSWORD 'ab''c' FIRSTNAME 'Y'"),
              "CREATE USER X PASSWORD '****' FIRSTNAME 'Y'");
    EXPECT_EQ(StatementLog::scrub("alter user x set password='q'"), "alter user x set password='****'");
    EXPECT_EQ(StatementLog::scrub("Problematic key value is (\"PASSWORD\" = 'abc')"),
              "Problematic key value is (\"PASSWORD\" = '****')");
    // SMTPPWORD is also masked, while the next literal in the same statement stays.
    EXPECT_EQ(StatementLog::scrub("UPDATE S SET SMTPPWORD = 'x', NAME = 'kept'"),
              "UPDATE S SET SMTPPWORD = '****', NAME = 'kept'");

    StatementLog &log = StatementLog::instance();
    const int saved = log.capacity();
    // With room for 3 and 5 added, the newest three S3, S4 and S5 remain, oldest first; the old
    // capacity is put back because the log is shared.
    log.setCapacity(3);
    for (int i = 1; i <= 5; ++i)
        log.add({QDateTime::currentDateTime(), 0, "execute", QStringLiteral("S%1").arg(i), {}, {}});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].sql, "S3");
    EXPECT_EQ(entries[2].sql, "S5");
    log.setCapacity(saved);
}
