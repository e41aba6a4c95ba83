// Names beyond ASCII on the way to the engine: database files under folders
// named "josé" or "Łódź" (a user's home folder), made and opened by the
// embedded engine and by tivra-createdb, and a server login whose name and
// password carry accents.
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/UserPrefix.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tivra::data;

namespace {

// Runs the count in a transaction of its own and returns it as text, or an empty string when no
// row comes back, so callers compare with "1" rather than an integer.
QString tableCount(Connection &c)
{
    Transaction tx(c);
    Statement q(tx, QStringLiteral("SELECT COUNT(*) AS N FROM NAMES"));
    const auto row = q.selectOne();
    tx.commit();
    return row ? row->text(QStringLiteral("N")) : QString();
}

} // namespace

TEST(FileNames, EmbeddedDatabasesUnderFoldersBeyondAscii)
{
    // QTemporaryDir removes itself and everything under it when the test ends, so every database
    // made below disappears even after a failed assertion.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Latin-1 but not ASCII, then beyond Latin-1.
    for (const QString folder : {QStringLiteral("josé"), QStringLiteral("Łódź")}) {
        // Each failure inside the loop is tagged with the folder it happened under, passed to
        // gtest as UTF-8 bytes.
        SCOPED_TRACE(folder.toStdString());
        // The path is <temporary dir>/<folder>/club.fdb, so the only characters beyond ASCII sit
        // in the folder name.
        const QString path = QDir(dir.filePath(folder)).filePath(QStringLiteral("club.fdb"));
        // The folder is made by Qt first, so createDatabase only has to place the file inside an
        // existing accented folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            Connection c;
            c.setProtocol(Connection::Protocol::Local);
            c.setDatabasePath(path);
            c.setUserName(QStringLiteral("SYSDBA"));
            ASSERT_NO_THROW(c.createDatabase()) << "create under " << folder.toStdString();
            Transaction tx(c);
            Statement(tx, QStringLiteral("CREATE TABLE NAMES (NAME VARCHAR(20))")).execute();
            // The table is committed before the insert uses it; the same Transaction object then
            // serves the insert, with a new transaction starting on first use after a commit.
            tx.commit();
            Statement(tx, QStringLiteral("INSERT INTO NAMES VALUES ('Müller')")).execute();
            tx.commit();
            // Disconnecting before reopening means the second Connection reaches the file through
            // the path alone, with nothing shared with the first.
            c.disconnect();
        }
        // The file is where the folder's name says, not under a mangled one.
        EXPECT_TRUE(QFileInfo::exists(path));
        // Exactly one entry of the temporary folder must equal the folder name; a name written in
        // another encoding would be a different entry and give a count of 0.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).count(folder), 1);

        Connection again;
        again.setProtocol(Connection::Protocol::Local);
        again.setDatabasePath(path);
        again.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_NO_THROW(again.connect()) << "open under " << folder.toStdString();
        // A fresh connection reading the count as "1" shows that the row written at creation is
        // found again under the same path.
        EXPECT_EQ(tableCount(again), "1");
        again.dropDatabase();
        // The file must be gone before the next step, which expects connecting to it to fail.
        EXPECT_FALSE(QFileInfo::exists(path));

        // The engine's error names the file as the user sees it.
        try {
            again.connect();
            // Reached only if connecting to the dropped file did not throw.
            ADD_FAILURE() << "the file is gone";
        } catch (const FbError &e) {
            // The message must hold the file name as Unicode text, for example "josé/club.fdb", so
            // the engine's error was decoded with the right encoding.
            EXPECT_TRUE(e.message().contains(folder + QStringLiteral("/club.fdb"))) << e.what();
        }
    }
}

TEST(FileNames, CreateDbToolMakesADatabaseUnderAnAccentedFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Pairs a folder with the LANG value given to the tool; nullptr leaves LANG unset.
    struct Case { QString folder; const char *lang; };
    // Also in a session without a UTF-8 locale (LANG unset).
    const Case cases[] = {{QStringLiteral("josé"), "C.UTF-8"}, {QStringLiteral("Łódź"), nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " LANG=" + (c.lang ? c.lang : "(unset)"));
        const QString path = QDir(dir.filePath(c.folder)).filePath(QStringLiteral("new.fdb"));
        QProcess tool;
        // The tool starts from this process's environment minus the password variable and the
        // three locale variables, so the shell running the tests can neither choose the tool's
        // encoding nor supply a password; LANG is set only afterwards, for its case.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TIVRA_DB_PASSWORD", "LC_ALL", "LC_CTYPE", "LANG"})
            env.remove(QString::fromLatin1(name));
        if (c.lang)
            env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(TIVRA_CREATEDB_PROGRAM), {QStringLiteral("--owner"), QStringLiteral("SYSDBA"), path});
        // waitForFinished counts milliseconds, so the tool gets two minutes; false means it did
        // not start or did not finish in time.
        ASSERT_TRUE(tool.waitForFinished(120000));
        // On a nonzero exit code the tool's stderr is printed with the failure.
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        ASSERT_TRUE(QFileInfo::exists(path));

        Connection conn;
        conn.setProtocol(Connection::Protocol::Local);
        conn.setDatabasePath(path);
        conn.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_NO_THROW(conn.connect());
        Transaction tx(conn);
        // A row with ID 1 in CUSTID shows the file holds the tool's own tables, not just an empty
        // database.
        Statement q(tx, QStringLiteral("SELECT DBVERSION FROM CUSTID WHERE ID = 1"));
        EXPECT_TRUE(q.selectOne().has_value());
        tx.commit();
        conn.dropDatabase();
    }
}

// A user made through the service manager (which speaks UTF-8) logs in with
// the same name and password over TCP/IP.
TEST(FileNames, ServerLoginWithAccentsInNameAndPassword)
{
    TIVRA_REQUIRE_SERVER();
    tivra::test::ServerTestDatabase db;
    SecurityService security;
    security.setProtocol(ServiceProtocol::TcpIp);
    security.setServerName(tivra::test::serverHost());
    security.setUserName(QStringLiteral("SYSDBA"));
    security.setPassword(tivra::test::sysdbaPassword());
    // The process id keeps concurrent runs from sharing one login; addUserPrefix then adds the
    // prefix and upper-cases the name, as the UserPrefix test shows for "smith" becoming
    // "0P0SMITH".
    const QString login =
        addUserPrefix(QStringLiteral("josé%1").arg(QCoreApplication::applicationPid()));
    const QString password = QStringLiteral("pässwört");
    SecurityUserChange user;
    user.userName = login;
    user.password = password;
    // A user left behind by an earlier run with the same name is removed first, so addUser does
    // not meet a duplicate.
    if (security.displayUser(login))
        security.deleteUser(login);
    security.addUser(user);
    db.exec(QStringLiteral("CREATE ROLE OPERATOR"));
    // Double quotes make the grantee a delimited name that is matched exactly, which this login
    // needs because it starts with a digit and holds an accented letter.
    db.exec(QStringLiteral("GRANT OPERATOR TO \"%1\"").arg(login));

    auto c = db.newConnection();
    c->setUserName(login);
    c->setPassword(password);
    c->setRole(QStringLiteral("OPERATOR"));
    // Stays empty if anything in the try fails; it is checked only after the user has been
    // deleted, so cleanup still runs.
    std::optional<QString> who;
    try {
        c->connect();
        Transaction tx(*c);
        Statement q(tx, QStringLiteral("SELECT CURRENT_USER AS U, CURRENT_ROLE AS R FROM RDB$DATABASE"));
        const auto row = q.selectOne();
        // Both values are trimmed of trailing blanks and joined as user/role, for example the
        // login followed by "/OPERATOR".
        who = row->text(QStringLiteral("U")).trimmed() + QLatin1Char('/') + row->text(QStringLiteral("R")).trimmed();
        tx.commit();
        c->disconnect();
    } catch (const FbError &e) {
        ADD_FAILURE() << e.what();
    }
    // A wrong password is still refused.
    auto wrong = db.newConnection();
    wrong->setUserName(login);
    // This password differs from the right one only by its umlauts, so accepting it would mean the
    // accents were lost on the way.
    wrong->setPassword(QStringLiteral("passwort"));
    EXPECT_THROW(wrong->connect(), FbError);
    // The user is deleted before the assertions below, because a failing ASSERT returns at once
    // and would leave the user on the server.
    security.deleteUser(login);

    ASSERT_TRUE(who.has_value());
    EXPECT_EQ(*who, login + QStringLiteral("/OPERATOR"));
}
