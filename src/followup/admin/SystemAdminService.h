#pragma once
// The system administration window's data and operations, without widgets:
// the four lists in the window's own read-committed transaction (members,
// duplicate names, gap statistics, outstanding letters), the member and
// letter filters, and the operations of its menus.
//
// An operation asks through the shared message dialog where it must, first
// writes and commits the window's own pending edits (a member row edited a
// moment ago would otherwise lock the very row the operation writes), then
// writes one statement through the scratch cursor in the working
// transaction and commits both: the working transaction with its lists,
// then Save. An UPDATE or DELETE that finds no row (deleted elsewhere) says
// so in a box, and so does a new letter for a member deleted elsewhere.
// What was typed on a member that another workstation deleted meanwhile is
// never written to no row in silence: Save, the operations and a move to
// another member (or a new order of the list) refuse with a box and leave
// it in the member's fields; typed away again, nothing holds the user
// there; Esc in a member box or the main window's Cancel Edits drops it;
// closing the window says that it is discarded. Database errors go to the
// caller, nothing half-written.
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tivra::data { class Statement; }

namespace tivra::followup {

enum class MemberFilter { Letters, Deleted, LastImport };

// Which list's current row an operation on a member reads.
enum class MemberSource { Members, Statistics };

// A WHERE condition of a list with the values it binds.
struct AdminWhereItem
{
    QString condition;
    QVariantMap params;
};

class SystemAdminService
{
public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    // The player history following a list of this window by its LINKNAME.
    using HistoryOpener = std::function<void(data::Dataset &master)>;

    // `work` is the store's working transaction (read committed) and
    // `cursor` its scratch statement. With `readOnlyRole` ("MANAGER") the
    // window's transaction is read-only as well.
    SystemAdminService(data::Transaction &work, data::Statement &cursor, bool readOnlyRole);
    ~SystemAdminService();
    SystemAdminService(const SystemAdminService &) = delete;
    SystemAdminService &operator=(const SystemAdminService &) = delete;

    // The main window's Save, run after the working transaction's commit.
    // Unset: the window's own save.
    void setSave(std::function<void()> save) { m_save = std::move(save); }
    // Opens links; unset: nothing is opened.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // The handicap service's address the member pages are under.
    void setHandicapSite(const QString &site) { m_handicapSite = site; }
    void setHistoryOpener(HistoryOpener opener) { m_history = std::move(opener); }
    bool canOpenHistory() const { return bool(m_history); }

    // ---- life cycle ----
    // Sets AdminUnprocessedOnly, starts the transaction, opens the members,
    // statistics and letters (the duplicates stay closed).
    void open();
    // Writes pending edits, closes the lists, commits.
    void close();
    // Save: commits the window's transaction and rereads its lists; refused
    // with a box while the current member's pending edit has no row left.
    void save();

    // The current member's typing, written into the window's transaction
    // uncommitted, for the end of the program; throws what refuses it,
    // "The member no longer exists." for a member deleted elsewhere.
    void postMemberEdit();
    // Typing on a member another workstation deleted meanwhile is dropped
    // and the list read again without the member, so nothing holds the user
    // there any more; typing on a member still there stays. Whether typing
    // was dropped.
    bool dropGoneMemberEdit();

    data::Transaction &transaction() { return m_admin; }
    data::Dataset &members() { return m_members; }       // IB_Query2
    data::Dataset &duplicates() { return m_duplicates; } // IB_Query3
    data::Dataset &statistics() { return m_statistics; } // IB_QOfficers
    data::Dataset &letters() { return m_letters; }       // IB_Query1

    // ---- filters ----
    bool memberFilter(MemberFilter filter) const;
    void toggleMemberFilter(MemberFilter filter);
    void toggleUnprocessedOnly();
    // The letters menu item: "All Letters" while only unsent letters show.
    static QString unprocessedItemCaption(bool unprocessedOnly);
    bool showingDuplicates() const { return m_duplicates.isOpen(); }
    void toggleDuplicates();

    static QList<AdminWhereItem> memberWhereItems(bool letters, bool deleted, bool lastImport);
    static std::optional<AdminWhereItem> letterWhereItem(bool unprocessedOnly);

    // ---- operations ----
    // The handicap service's page of `golfLink`; empty when no site is set.
    static QUrl handicapPageUrl(const QString &site, const QString &golfLink);
    void openHandicapPage(MemberSource source);
    void sendEmail();
    void openHistory(MemberSource source);
    // Each returns whether it changed the database.
    bool insertSelectedPlayer();
    bool toggleEmailBlock();
    bool markAllProcessed();
    bool deleteLetter();
    bool deleteMember();

private:
    void setUpMembers();
    void setUpDuplicates();
    void setUpStatistics();
    void setUpLetters();
    bool hasMember() const;
    bool hasLetter() const;
    // Commits the window's own edits; false (after a box) when they cannot be written.
    bool flushOwnEdits(const QString &caption);
    bool ownEditsWritable(const QString &caption);
    bool memberStillExists();
    // The current member has pending changes and another workstation deleted it.
    bool pendingMemberEditGone();
    // Runs the cursor's SQL; false (after a box) when it touched no row.
    bool write(const QString &sql, const QVariantMap &params, const QString &caption, const QString &missing);
    void missingRow(const QString &caption, const QString &missing);
    void commitBoth();

    data::Transaction &m_work;
    data::Statement &m_cursor;
    data::Transaction m_admin; // IB_TransactionAdmin
    data::Dataset m_members, m_duplicates, m_statistics, m_letters;
    std::function<void()> m_save;
    UrlOpener m_openUrl;
    HistoryOpener m_history;
    QString m_handicapSite;
};

} // namespace tivra::followup
