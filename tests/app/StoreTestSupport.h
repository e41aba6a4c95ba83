#pragma once
// A club database at the current schema made the way the program's tool
// makes one, and small helpers to fill and read it as SYSDBA.
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "settings/vexoConst.h"

#include <QDate>
#include <QDir>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTime>
#include <QVariant>

#include <initializer_list>

namespace tivra::test::store {

using Params = QList<QPair<QString, QVariant>>;

class ClubDatabase
{
public:
    explicit ClubDatabase(int clubId = 7)
    {
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("club.fdb"));
        data::NewDatabaseSpec spec;
        spec.path = m_path;
        spec.user = QStringLiteral("VEXOCREATOR");
        spec.clubId = clubId;
        data::createNewDatabase(spec);
    }
    ~ClubDatabase()
    {
        try {
            data::Connection c;
            configure(c);
            c.connect();
            c.dropDatabase();
        } catch (...) {
        }
    }
    const QString &path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    void configure(data::Connection &c) const
    {
        c.setProtocol(data::Connection::Protocol::Local);
        c.setDatabasePath(m_path);
        c.setUserName(QStringLiteral("SYSDBA"));
    }

    // One statement as SYSDBA, committed; the attachment ends again.
    void exec(const QString &sql, const Params &params = {}) const
    {
        data::Connection c;
        configure(c);
        c.connect();
        {
            data::Transaction tx(c);
            data::Statement st(tx, sql);
            for (const auto &[name, value] : params)
                st.setParam(name, value);
            st.execute();
            tx.commit();
        }
        c.disconnect();
    }

    QVariant scalar(const QString &sql, const Params &params = {}) const
    {
        data::Connection c;
        configure(c);
        c.connect();
        QVariant v;
        {
            data::Transaction tx(c);
            data::Statement st(tx, sql);
            for (const auto &[name, value] : params)
                st.setParam(name, value);
            if (const auto row = st.selectOne())
                v = row->value(0);
            tx.commit();
        }
        c.disconnect();
        return v;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

inline QVariant t(const char *hhmm)
{
    return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm"));
}

// One round of the club's export; times as "HH:mm".
struct ImportedRound
{
    const char *player, *tee, *teeTime, *finish;
};

// The rounds of a "Saturday Stableford" played on the date, imported and
// processed as the program does; the competition's ID.
inline qint64 importCompetition(const ClubDatabase &db, const QDate &date, const QList<ImportedRound> &rounds)
{
    for (const ImportedRound &r : rounds)
        db.exec(QStringLiteral("INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, "
                               "ROUNDTIMERAW) VALUES (:D, 'Saturday Stableford', :P, :T, :TT, :F, '4:10', '4:10')"),
                {{QStringLiteral("D"), date}, {QStringLiteral("P"), QString::fromLatin1(r.player)},
                 {QStringLiteral("T"), QString::fromLatin1(r.tee)}, {QStringLiteral("TT"), t(r.teeTime)},
                 {QStringLiteral("F"), t(r.finish)}});
    db.exec(QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORT"));
    return db.scalar(QStringLiteral("SELECT ID FROM POPIMPORTBATCH")).toLongLong();
}
inline qint64 importCompetition(const ClubDatabase &db, const QDate &date, std::initializer_list<ImportedRound> rounds)
{
    return importCompetition(db, date, QList<ImportedRound>(rounds));
}

// The workstation settings a program test starts from: its own settings file
// in `dir`, a connection taken as good, and the register unfiltered.
inline void useFreshRegisterSettings(const QTemporaryDir &dir)
{
    settings::setSettingsFilePath(dir.filePath(QStringLiteral("TivraManager.ini")));
    settings::ServerSettingsOK = true;
    settings::DayFilter.clear();
    settings::IssuesOnly = false;
}

} // namespace tivra::test::store
