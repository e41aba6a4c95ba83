#pragma once
// The player history's data and operations, without widgets: every round of
// one player (the detail of the opener's player or member list) in the
// window's own read-committed transaction, the playing group of the selected
// round, the mail links, the e-mail block toggle and the two prints.
//
// The toggle writes through the store's scratch statement, commits the
// store's transactions, runs the main window's Save and then commits and
// rereads this window's lists, so both grids show the new flag. Database
// errors go to the caller.
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "reports/charts/TeeBlockChart.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tivra::data { class Statement; }

namespace tivra::followup {

class PlayerHistoryService
{
public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    using Print = std::function<void(const QString &golfLink, const QString &firstName, const QString &lastName)>;

    // `cursor` is the store's scratch statement (IB_Cursor1, on the
    // equipment transaction), `defaultTransaction` the connection's default
    // one. With `readOnlyRole` ("MANAGER") the window's transaction is read-only.
    PlayerHistoryService(data::Statement &cursor, data::Transaction &defaultTransaction, bool readOnlyRole);
    ~PlayerHistoryService();
    PlayerHistoryService(const PlayerHistoryService &) = delete;
    PlayerHistoryService &operator=(const PlayerHistoryService &) = delete;

    // The rounds follow `master`'s current row by its `linkColumn`
    // ("PLAYER" from the main window, "LINKNAME" from administration).
    void setMaster(data::Dataset *master, const QString &linkColumn);
    void setSave(std::function<void()> save) { m_save = std::move(save); }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void setPrints(Print history, Print partners)
    {
        m_printHistory = std::move(history);
        m_printPartners = std::move(partners);
    }

    // OpenData: starts the transaction and opens both lists.
    void openData();
    // Writes pending edits, closes the lists, commits.
    void close();
    // Save: commits and rereads.
    void save();

    data::Transaction &transaction() { return m_admin; }
    data::Dataset &rounds() { return m_rounds; } // IB_Query1
    data::Dataset &group() { return m_group; }   // IB_QPlayingGroup

    // ---- mail ----
    // "RE: " + description + ", " + date as shown + ", TeeTime: " + group start.
    QString subject() const;
    QUrl emailPlayerLink() const;      // the round row's member
    QUrl emailGroupPlayerLink() const; // the group grid's row
    // Every player of the group in grid order; leaves the group on its last row.
    QUrl emailGroupLink();
    void emailPlayer();
    void emailGroupPlayer();
    void emailGroup();

    // ---- operations ----
    void toggleEmailBlock();
    bool hasRound() const { return m_rounds.isOpen() && !m_rounds.isEmpty(); }
    // The selected round as the tee block chart (source 2) takes it.
    std::optional<reports::TeeBlockRound> currentRound() const;
    void printHistory();
    void printPartners();

private:
    void setUpRounds();
    void setUpGroup();
    void open(const QUrl &url) const;

    data::Statement &m_cursor;
    data::Transaction &m_default;
    data::Transaction m_admin; // IB_TransactionAdmin
    data::Dataset m_rounds, m_group;
    std::function<void()> m_save;
    UrlOpener m_openUrl;
    Print m_printHistory, m_printPartners;
};

} // namespace tivra::followup
