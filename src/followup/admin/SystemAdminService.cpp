/*
 * Backs the administration window: four lists (members, duplicate names, statistics, letters) run
 * in the service's own read-committed transaction m_admin on the working transaction's connection,
 * while single writes go through the shared scratch statement m_cursor in the working transaction
 * m_work. After each write, commitBoth commits m_work and then saves through m_save when set, or
 * through the service's own save. Filter choices live in global settings flags and are turned into
 * WHERE items by prepare hooks whenever a list's SQL is prepared. Before anything commits or
 * writes, pendingMemberEditGone checks whether a member being edited was deleted elsewhere, so the
 * typing is never written onto a missing row. The expected order is construction, open,
 * operations, then close; the destructor only detaches the lists and commits quietly.
 */
#include "followup/admin/SystemAdminService.h"

#include "data/fb/LayerErrors.h"
#include "data/fb/Statement.h"
#include "followup/admin/SystemAdminSql.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/MailtoLink.h"
#include "ui/MessageDialog.h"

#include <QtDebug>

namespace tivra::followup {

namespace {

// Texts are converted as Latin-1, so every literal passed here must be plain Latin-1.
const QString S(const char *text) { return QString::fromLatin1(text); }

const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Cancel");

int box(const QString &caption, const QStringList &buttons, ui::MsgDlgType type, const QStringList &lines)
{
    ui::MsgDlgButtons flags = ui::mbOK;
    // The button list supplies captions only; any second caption adds Cancel to the flags, and
    // more than two add nothing further.
    if (buttons.size() > 1)
        flags |= ui::mbCancel;
    return ui::ExecuteMessageDlg(caption, buttons, flags, type, lines);
}

bool confirmed(const QString &caption, const QStringList &lines)
{
    // Only an OK answer confirms; Cancel or closing the dialog both give false.
    return box(caption, {kOk, kCancel}, ui::mtConfirmation, lines) == ui::mrOk;
}

void tell(const QString &caption, ui::MsgDlgType type, const QStringList &lines)
{
    box(caption, {kOk}, type, lines);
}

// Typing kept on a member that another workstation deleted meanwhile.
void tellMemberGone(const QString &caption)
{
    tell(caption, ui::mtError, {S("The member no longer exists."), S("What was typed on it cannot be saved.")});
}

QString text(const data::Dataset &d, const char *column)
{
    return d.value(S(column)).toString();
}

// Hints are shown line by line.
QString hint(std::initializer_list<const char *> lines)
{
    QStringList l;
    for (const char *line : lines)
        l << S(line);
    // Example: {"A:", "b"} becomes "A:\nb".
    return l.join(QLatin1Char('\n'));
}

} // namespace

SystemAdminService::SystemAdminService(data::Transaction &work, data::Statement &cursor, bool readOnlyRole)
    : m_work(work),
      m_cursor(cursor),
      m_admin(*work.connection(), data::Transaction::Isolation::ReadCommitted, readOnlyRole)
{
    setUpMembers();
    setUpDuplicates();
    setUpStatistics();
    setUpLetters();
}

SystemAdminService::~SystemAdminService()
{
    // The lists go before their transaction; a window closed the normal
    // way has committed already.
    for (data::Dataset *d : {&m_members, &m_duplicates, &m_statistics, &m_letters})
        d->setTransaction(nullptr);
    // A destructor must not throw, so a failing commit is swallowed here.
    try {
        if (m_admin.isActive())
            m_admin.commit();
    } catch (...) {
    }
}

// ---- lists ------------------------------------------------------------------

void SystemAdminService::setUpMembers()
{
    data::Dataset &q = m_members;
    q.setObjectName(S("IB_Query2"));
    q.setTransaction(&m_admin);
    q.setSql(adminsql::members);
    q.setKeyColumns({S("ID")});
    q.setUpdateTable(S("MEMBERSIMPORT"));
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    // Moving to another member (or reordering the list) writes what was
    // typed; on a member deleted elsewhere that would change no row and the
    // typing would be lost in silence. The move stays on the member instead.
    q.setGoneRowFails(true);
    // The deleted-row case is recognised by comparing the error text with
    // data::errors::rowNoLongerExists; any other error goes to the general handler.
    q.setErrorHandler([](const data::FbError &e) {
        if (e.message() == QLatin1String(data::errors::rowNoLongerExists))
            tellMemberGone(S("Member List"));
        else
            ui::handleError(e);
    });
    // These columns are shown but never written back to MEMBERSIMPORT.
    for (const char *c : {"GAPLETTERCOUNT", "LSLETTERCOUNT", "LASTBLOCK", "USERBLOCK", "RCDCREATE", "RCDUPDATE",
                          "EMAIL", "ID", "CUSTID"})
        q.setColumnReadOnly(S(c), true);
    q.setColumnOrder({S("MEMBERNO"), S("FIRSTNAME"), S("LASTNAME"), S("GOLFLINK"), S("GAPLETTERCOUNT"),
                      S("LSLETTERCOUNT")},
                     true);
    q.setColumnTitle(S("MEMBERNO"), S("Member"));
    q.setColumnAlignment(S("MEMBERNO"), Qt::AlignRight | Qt::AlignVCenter);
    q.setColumnTitle(S("FIRSTNAME"), S("First Name"));
    q.setColumnTitle(S("LASTNAME"), S("Last Name"));
    q.setColumnTitle(S("GOLFLINK"), S("GolfLink"));
    q.setColumnTitle(S("GAPLETTERCOUNT"), S("GAP"));
    q.setColumnTitle(S("LSLETTERCOUNT"), S("LS"));
    // Ten digits in bold: some clubs number their members by GolfLink.
    q.setColumnWidth(S("MEMBERNO"), 68);
    q.setColumnWidth(S("FIRSTNAME"), 80);
    q.setColumnWidth(S("GOLFLINK"), 76);
    q.setColumnWidth(S("GAPLETTERCOUNT"), 32);
    q.setColumnWidth(S("LSLETTERCOUNT"), 28);
    q.setColumnHint(S("MEMBERNO"),
                    hint({"Member Number:", "orange band=gap letter sent", "late swipe letters, no statistics"}));
    q.setColumnHint(S("FIRSTNAME"),
                    hint({"First Name:", "orange band=gap letter sent", "late swipe letters, no statistics"}));
    q.setColumnHint(S("LASTNAME"), hint({"Surname:", "aqua bar=deleted", "orange band=gap letter sent",
                                         "late swipe letters, no statistics"}));
    q.setColumnHint(S("GOLFLINK"),
                    hint({"GolfLink Number:", "orange band=gap letter sent", "late swipe letters, no statistics"}));
    q.setColumnHint(S("GAPLETTERCOUNT"), hint({"Letters Sent:", "GAP letters only,",
                                               "late swipe letters, no statistics", "red bar=email blocked"}));
    // Padding the number on the left to 15 characters makes shorter numbers sort first, so "42"
    // comes before "100" instead of after it as in plain text order.
    q.addOrderingItem(S("MEMBERNO"), S("F_PADLEFT(MEMBERNO, ' ',15)"), S("F_PADLEFT(MEMBERNO, ' ',15) DESC"),
                      S("MEMBERNO"));
    // ID breaks ties between equal names so the order stays stable.
    q.addOrderingItem(S("FIRSTNAME"), S("FIRSTNAME, ID"), S("FIRSTNAME DESC, ID DESC"), S("FIRSTNAME"));
    q.addOrderingItem(S("LASTNAME"), S("LASTNAME, ID"), S("LASTNAME DESC, ID DESC"), S("LASTNAME"));
    q.addOrderingItem(S("GOLFLINK"), S("GOLFLINK"), S("GOLFLINK DESC"), S("GOLFLINK"));
    // The counts show the busiest members first whichever way they are clicked.
    q.addOrderingItem(S("GAPLETTERCOUNT"), adminsql::gapCountOrder, adminsql::gapCountOrder, S("GAPLETTERCOUNT"));
    q.addOrderingItem(S("LSLETTERCOUNT"), adminsql::lsCountOrder, adminsql::lsCountOrder, S("LSLETTERCOUNT"));
    q.setOrdering(S("LASTNAME"));
    // The WHERE items are rebuilt from the three global filter flags each time the SQL is
    // prepared; when every flag is off, no item is added and all members are listed.
    q.setPrepareHook([](data::Dataset &d) {
        d.clearWhereItems();
        for (const AdminWhereItem &item : memberWhereItems(settings::AdminFilterLetters, settings::AdminFilterDeleted,
                                                           settings::AdminFilterLastImport))
            d.addWhereItem(item.condition, item.params);
    });
}

void SystemAdminService::setUpDuplicates()
{
    data::Dataset &q = m_duplicates;
    q.setObjectName(S("IB_Query3"));
    q.setTransaction(&m_admin);
    q.setSql(adminsql::duplicates);
    // The duplicate list is read-only and is opened only by toggleDuplicates, never by open().
    q.setReadOnly(true);
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    q.setColumnTitle(S("UFIRSTNAME"), S("First Name"));
    q.setColumnTitle(S("ULASTNAME"), S("Last Name"));
    q.setColumnTitle(S("OCCURENCES"), S("Count"));
}

void SystemAdminService::setUpStatistics()
{
    data::Dataset &q = m_statistics;
    q.setObjectName(S("IB_QOfficers"));
    q.setTransaction(&m_admin);
    q.setSql(adminsql::statistics);
    q.setReadOnly(true);
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    q.setColumnOrder({S("GOLFLINK"), S("LINKNAME"), S("RCOUNT"), S("GAPBREACHES"), S("MINGAP"), S("MAXGAP"),
                      S("AVGAP"), S("FIRSTLETTER"), S("LASTLETTER"), S("LETTERCOUNT"), S("LSLETTERCOUNT")},
                     true);
    const struct { const char *column, *title; } titles[] = {
        {"GOLFLINK", "GolfLink"},     {"LINKNAME", "Player"},         {"RCOUNT", "Rounds"},
        {"GAPBREACHES", "Breaches"},  {"MINGAP", "Min Gap"},          {"MAXGAP", "Max Gap"},
        {"AVGAP", "Avg Gap"},         {"FIRSTLETTER", "First Letter"}, {"LASTLETTER", "Last Letter"},
        {"LETTERCOUNT", "Gap"},       {"LSLETTERCOUNT", "Swipe"},
    };
    for (const auto &t : titles)
        q.setColumnTitle(S(t.column), S(t.title));
    // Letter dates are shown as day.month.year.
    q.setColumnFormat(S("FIRSTLETTER"), S("DD.MM.YYYY"));
    q.setColumnFormat(S("LASTLETTER"), S("DD.MM.YYYY"));
    q.setColumnHint(S("LINKNAME"), hint({"Player Name:", "amber cell=female member"}));
}

void SystemAdminService::setUpLetters()
{
    data::Dataset &q = m_letters;
    q.setObjectName(S("IB_Query1"));
    q.setTransaction(&m_admin);
    q.setSql(adminsql::letters);
    q.setKeyColumns({S("ID")});
    q.setUpdateTable(S("POPMEMBERLETTERS"));
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    // Only the letter's own columns are written back.
    for (const char *c : {"ID", "FIRSTNAME", "LASTNAME", "GROUPSTART", "GROUPTEE", "DESCRIPTION", "FIELDDAY",
                          "FIELDDATE", "TEEGAP", "EMAIL", "EMAILBLOCK"})
        q.setColumnReadOnly(S(c), true);
    q.setColumnOrder({S("GOLFLINK"), S("PLAYER"), S("FIELDDAY"), S("FIELDDATE"), S("DESCRIPTION"), S("GROUPTEE"),
                      S("GAP"), S("GROUPSTART"), S("EMAIL")},
                     true);
    const struct { const char *column, *title; } titles[] = {
        {"GOLFLINK", "GolfLink"}, {"PLAYER", "Player"}, {"FIELDDAY", "Day"},      {"FIELDDATE", "Date"},
        {"DESCRIPTION", "Event"}, {"GROUPTEE", "Tee"},  {"GAP", "Gap"},           {"GROUPSTART", "Tee Time"},
        {"EMAIL", "Email"},
    };
    for (const auto &t : titles)
        q.setColumnTitle(S(t.column), S(t.title));
    q.setColumnFormat(S("FIELDDATE"), S("DD.MM.YYYY"));
    q.setColumnWidth(S("GOLFLINK"), 76);
    q.setColumnWidth(S("FIELDDAY"), 32);
    q.setColumnWidth(S("FIELDDATE"), 68);
    q.setColumnWidth(S("GAP"), 32);
    q.setColumnWidth(S("GROUPSTART"), 60);
    q.setColumnHint(S("PLAYER"), hint({"Player Name:", "blue bar=processed", "orange bar=GAP letter",
                                       "green bar=lateswipe letter", "red bar=email blocked"}));
    q.addOrderingItem(S("FIELDDAY"), S("B.FIELDDAY"), S("B.FIELDDAY DESC"), S("FIELDDAY"));
    // Within a date, groups sort by the first six characters of the tee and then by start time.
    q.addOrderingItem(S("FIELDDATE"), S("B.FIELDDATE, SUBSTRING(P.GROUPTEE FROM 1 FOR 6), P.GROUPSTART"),
                      S("B.FIELDDATE DESC, SUBSTRING(P.GROUPTEE FROM 1 FOR 6) DESC, P.GROUPSTART DESC"),
                      S("FIELDDATE"));
    // In both directions each player's letters show the newest date first.
    q.addOrderingItem(S("PLAYER"),
                      S("L.PLAYER, B.FIELDDATE DESC, SUBSTRING(P.GROUPTEE FROM 1 FOR 6), P.GROUPSTART"),
                      S("L.PLAYER DESC, B.FIELDDATE DESC, SUBSTRING(P.GROUPTEE FROM 1 FOR 6), P.GROUPSTART"),
                      S("PLAYER"));
    // With AdminUnprocessedOnly set, only letters with PROCESSED='N' are listed; otherwise no item
    // is added.
    q.setPrepareHook([](data::Dataset &d) {
        d.clearWhereItems();
        if (const auto item = letterWhereItem(settings::AdminUnprocessedOnly))
            d.addWhereItem(item->condition, item->params);
    });
}

QList<AdminWhereItem> SystemAdminService::memberWhereItems(bool letters, bool deleted, bool lastImport)
{
    QList<AdminWhereItem> items;
    // Each flag that is set adds one condition; with all three off the list is empty.
    if (letters)
        items.append({adminsql::filterLetters, {}});
    if (deleted)
        items.append({S("DELETED='Y'"), {}});
    if (lastImport)
        items.append({adminsql::filterLastImport, {}});
    return items;
}

std::optional<AdminWhereItem> SystemAdminService::letterWhereItem(bool unprocessedOnly)
{
    if (!unprocessedOnly)
        return std::nullopt;
    return AdminWhereItem{S("L.PROCESSED='N'"), {}};
}

// ---- life cycle ---------------------------------------------------------------

void SystemAdminService::open()
{
    // Each opening starts the letter list on unprocessed letters, whatever was chosen last time.
    settings::AdminUnprocessedOnly = true;
    // The transaction starts before the lists open on it; the duplicate list stays closed.
    m_admin.start();
    m_members.open();
    m_statistics.open();
    m_letters.open();
}

void SystemAdminService::close()
{
    // This runs before the posts below, because posting such an edit would change no row.
    if (pendingMemberEditGone()) {
        // The window goes: what was typed on a member deleted elsewhere
        // cannot be kept, and the user is told so.
        tell(S("Close"), ui::mtError,
             {S("The member no longer exists."), S("What was typed on it is discarded.")});
        m_members.cancel();
    }
    // All edits are posted before any list closes, so they are in the transaction when it commits.
    for (data::Dataset *d : {&m_members, &m_duplicates, &m_statistics, &m_letters})
        d->postEdits();
    for (data::Dataset *d : {&m_members, &m_duplicates, &m_statistics, &m_letters})
        d->close();
    m_admin.commit();
}

void SystemAdminService::save()
{
    // Refuses, with a message, while an edit on a deleted member is pending; otherwise commits the
    // window's transaction and refreshes the lists.
    if (!ownEditsWritable(S("Save")))
        return;
    m_admin.commitAndRefresh();
}

void SystemAdminService::postMemberEdit()
{
    // Raising an error rather than posting keeps the typing in the member's fields.
    if (pendingMemberEditGone())
        throw data::FbError(S("The member no longer exists."));
    m_members.postEdits();
}

bool SystemAdminService::dropGoneMemberEdit()
{
    // Returns false and leaves the edit alone unless it belongs to a member deleted elsewhere; in
    // that case the edit is dropped and the list reread.
    if (!pendingMemberEditGone())
        return false;
    m_members.cancel();
    m_members.refresh();
    return true;
}

// ---- filters ---------------------------------------------------------------------

bool SystemAdminService::memberFilter(MemberFilter filter) const
{
    switch (filter) {
    case MemberFilter::Letters: return settings::AdminFilterLetters;
    case MemberFilter::Deleted: return settings::AdminFilterDeleted;
    case MemberFilter::LastImport: return settings::AdminFilterLastImport;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

void SystemAdminService::toggleMemberFilter(MemberFilter filter)
{
    bool &flag = filter == MemberFilter::Letters   ? settings::AdminFilterLetters
                 : filter == MemberFilter::Deleted ? settings::AdminFilterDeleted
                                                   : settings::AdminFilterLastImport;
    // The check comes before the flip, so a blocked toggle changes neither the flag nor the list.
    if (!ownEditsWritable(S("Save")))
        return;
    flag = !flag;
    // Invalidating the SQL makes the prepare hook rebuild the WHERE items from the new flag value.
    m_members.invalidateSql();
    save();
}

void SystemAdminService::toggleUnprocessedOnly()
{
    if (!ownEditsWritable(S("Save")))
        return;
    // Same order as the member filters: check, flip the global flag, invalidate the letter SQL,
    // then save.
    settings::AdminUnprocessedOnly = !settings::AdminUnprocessedOnly;
    m_letters.invalidateSql();
    save();
}

QString SystemAdminService::unprocessedItemCaption(bool unprocessedOnly)
{
    // The caption names the other state: while only unprocessed letters are shown, the item offers
    // "All Letters".
    return unprocessedOnly ? S("All Letters") : S("UnProcessed Letters");
}

void SystemAdminService::toggleDuplicates()
{
    if (m_duplicates.isOpen())
        m_duplicates.close();
    else
        m_duplicates.open();
}

// ---- operations ------------------------------------------------------------------

bool SystemAdminService::hasMember() const
{
    // While the duplicate list is open, no member counts as selected, so every member operation is
    // disabled.
    return !m_duplicates.isOpen() && m_members.isOpen() && m_members.currentRow() >= 0;
}

bool SystemAdminService::hasLetter() const
{
    // An ID that is NULL or 0 reads as 0 and means no letter.
    return m_letters.isOpen() && m_letters.currentRow() >= 0 && m_letters.value(S("ID")).toLongLong() != 0;
}

QUrl SystemAdminService::handicapPageUrl(const QString &site, const QString &golfLink)
{
    // A blank site gives an empty URL, which openHandicapPage reports to the user.
    if (site.trimmed().isEmpty())
        return {};
    QString base = site.trimmed();
    // Trailing slashes are stripped so the path joins with exactly one slash: a site ending in
    // "//" loses both before "/handicap-history/" is added.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl::fromEncoded((base + S("/handicap-history/?golflink_no=") + ui::percentEncoded(golfLink.trimmed()))
                                 .toUtf8(),
                             QUrl::TolerantMode);
}

void SystemAdminService::openHandicapPage(MemberSource source)
{
    const data::Dataset &list = source == MemberSource::Members ? m_members : m_statistics;
    // From the member list a member must be selected; from statistics any current row is enough.
    if (source == MemberSource::Members ? !hasMember() : list.currentRow() < 0)
        return;
    const QUrl url = handicapPageUrl(m_handicapSite, text(list, "GOLFLINK"));
    if (url.isEmpty()) {
        tell(S("Open GolfLink Record"), ui::mtInformation,
             {S("The handicap service's site address is not set for this installation.")});
        return;
    }
    // The desktop's answer is not examined: a link it cannot open shows nothing.
    if (m_openUrl)
        m_openUrl(url);
}

void SystemAdminService::sendEmail()
{
    if (!hasMember())
        return;
    const QString email = text(m_members, "EMAIL").trimmed();
    if (email.isEmpty()) {
        tell(S("No Email Address"), ui::mtInformation, {S("This member has no email address.")});
        return;
    }
    // The mail link carries this one address only; nothing is sent from here.
    if (m_openUrl)
        m_openUrl(ui::mailtoUrl({email}));
}

void SystemAdminService::openHistory(MemberSource source)
{
    data::Dataset &list = source == MemberSource::Members ? m_members : m_statistics;
    // Nothing happens unless the history callback is set and a player is selected; the callback
    // receives the list itself and reads its current row.
    if (!m_history || (source == MemberSource::Members ? !hasMember() : list.currentRow() < 0))
        return;
    m_history(list);
}

bool SystemAdminService::flushOwnEdits(const QString &caption)
{
    if (!ownEditsWritable(caption))
        return false;
    // Posting writes the edit in this window's transaction; committing it
    // releases the row before the working transaction writes it.
    m_admin.commit();
    return true;
}

bool SystemAdminService::ownEditsWritable(const QString &caption)
{
    // Only an edit in progress on a member deleted elsewhere blocks; otherwise there is nothing to
    // lose.
    if (!pendingMemberEditGone())
        return true;
    // Written now, the edit would change no row and be lost without a
    // word: it stays in the member's fields.
    tellMemberGone(caption);
    return false;
}

bool SystemAdminService::write(const QString &sql, const QVariantMap &params, const QString &caption,
                               const QString &missing)
{
    // The shared scratch statement is closed before its SQL is replaced; parameters are bound by
    // name.
    m_cursor.close();
    m_cursor.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_cursor.setParam(it.key(), it.value());
    m_cursor.execute();
    // When missing is empty, zero affected rows still count as success, for example when marking
    // all letters finds none unprocessed.
    if (!missing.isEmpty() && m_cursor.rowsAffected() == 0) {
        missingRow(caption, missing);
        return false;
    }
    commitBoth();
    return true;
}

void SystemAdminService::missingRow(const QString &caption, const QString &missing)
{
    // Deleted elsewhere in the meantime: the lists catch up.
    m_work.commitAndRefresh();
    m_admin.commitAndRefresh();
    tell(caption, ui::mtError, {missing});
}

bool SystemAdminService::memberStillExists()
{
    // Asked in the working transaction, which can see deletions committed by other workstations.
    data::Statement q(m_work, S("SELECT COUNT(*) N FROM MEMBERSIMPORT WHERE ID=:ID"));
    q.setParam(S("ID"), m_members.value(S("ID")));
    q.open();
    // No row, or a count of 0, means the member is gone.
    return !q.eof() && q.row().int64(S("N")) > 0;
}

bool SystemAdminService::pendingMemberEditGone()
{
    // The database is queried only while a member is being edited with unsaved changes; otherwise
    // there is nothing at risk.
    if (m_members.state() != data::Dataset::State::Edit || !m_members.isModified())
        return false;
    return !memberStillExists();
}

void SystemAdminService::commitBoth()
{
    // The working transaction is committed first, then the host's Save runs when it is set, or
    // this service's own save when it is not.
    m_work.commitAndRefresh();
    if (m_save)
        m_save();
    else
        save();
}

bool SystemAdminService::insertSelectedPlayer()
{
    const bool member = hasMember(), letter = hasLetter();
    if (!member || !letter) {
        // The message names whichever selection is missing: both, only the letter, or only the
        // member.
        tell(S("Insert Player"), ui::mtError,
             {!letter && !member ? S("Select a letter of the tee group/event and a member to insert.")
              : !letter          ? S("Select a letter of the tee group/event to insert the member into.")
                                 : S("Select the member to insert.")});
        return false;
    }
    const QString linkName = text(m_members, "LINKNAME");
    // The letter is addressed to the player by this name: without it the
    // letter would reach nobody.
    if (linkName.trimmed().isEmpty()) {
        tell(S("Insert Player"), ui::mtError,
             {S("This member has no link name."), S("A letter cannot be addressed to the member.")});
        return false;
    }
    if (!confirmed(S("Insert Player"),
                   {S("Confirm to insert ") + linkName + S(" into"), S("to currently selected tee group/event.")}))
        return false;
    // Own edits are committed before the write so that this window's transaction no longer holds
    // the row.
    if (!flushOwnEdits(S("Insert Player")))
        return false;
    if (!memberStillExists()) {
        // Deleted elsewhere in the meantime: no letter for nobody.
        missingRow(S("Insert Player"), S("The member no longer exists."));
        return false;
    }
    // The new letter copies the selected letter's batch, event, tee block, gap and type, and takes
    // the player from the selected member.
    const QVariantMap params{
        {S("BATCHID"), m_letters.value(S("BATCHID"))},   {S("EVENTID"), m_letters.value(S("EVENTID"))},
        {S("TEEBLOCK"), m_letters.value(S("TEEBLOCK"))}, {S("GAP"), m_letters.value(S("GAP"))},
        {S("GOLFLINK"), m_members.value(S("GOLFLINK"))}, {S("PLAYER"), linkName},
        {S("LETTERTYPE"), m_letters.value(S("LETTERTYPE"))},
    };
    // The insert passes no missing text, so its affected-row count is not checked.
    return write(adminsql::insertLetter, params, {}, {});
}

bool SystemAdminService::toggleEmailBlock()
{
    if (!hasMember())
        return false;
    if (!flushOwnEdits(S("Toggle Email Block")))
        return false;
    // Read after the flush; only exactly "N" switches blocking on, and any other value, empty
    // included, is set back to 'N'.
    const bool blockNow = text(m_members, "EMAILBLOCK").trimmed() == QLatin1String("N");
    return write(blockNow ? S("UPDATE MEMBERSIMPORT SET EMAILBLOCK='Y' WHERE ID=:ID")
                          : S("UPDATE MEMBERSIMPORT SET EMAILBLOCK='N' WHERE ID=:ID"),
                 {{S("ID"), m_members.value(S("ID"))}}, S("Toggle Email Block"),
                 S("The member no longer exists."));
}

bool SystemAdminService::markAllProcessed()
{
    if (!flushOwnEdits(S("Mark All as processed")))
        return false;
    // No confirmation is asked; every unprocessed letter is marked in one statement.
    return write(S("UPDATE POPMEMBERLETTERS SET PROCESSED='Y' WHERE PROCESSED='N'"), {}, {}, {});
}

bool SystemAdminService::deleteLetter()
{
    if (!hasLetter()) {
        tell(S("Delete Letter"), ui::mtError, {S("No letter to delete...")});
        return false;
    }
    // The confirmation names the addressee so the user sees which letter goes.
    if (!confirmed(S("Delete Letter"),
                   {S("Confirm to delete letter to ") + text(m_letters, "PLAYER"), S("from email list.")}))
        return false;
    if (!flushOwnEdits(S("Delete Letter")))
        return false;
    return write(S("DELETE FROM POPMEMBERLETTERS WHERE ID=:ID"), {{S("ID"), m_letters.value(S("ID"))}},
                 S("Delete Letter"), S("The letter no longer exists."));
}

bool SystemAdminService::deleteMember()
{
    if (!hasMember()) {
        tell(S("Delete Member"), ui::mtError, {S("No member to delete...")});
        return false;
    }
    // The ID is taken before the flush commits and refreshes, so the write targets the member that
    // was selected.
    const QVariant id = m_members.value(S("ID"));
    // Deletion takes two steps: a member not yet marked as deleted is only marked, and only an
    // already marked member is removed permanently.
    if (text(m_members, "DELETED").trimmed() != QLatin1String("Y")) {
        if (box(S("Member Current"), {kOk}, ui::mtError,
                {S("Selected member is not marked as deleted."), S("Mark this member as deleted?.")})
            != ui::mrOk)
            return false;
        if (!flushOwnEdits(S("Delete Member")))
            return false;
        return write(S("UPDATE MEMBERSIMPORT SET DELETED='Y' WHERE ID=:ID"), {{S("ID"), id}}, S("Delete Member"),
                     S("The member no longer exists."));
    }
    // The permanent delete names the member and asks for confirmation each time.
    if (!confirmed(S("Delete Member"),
                   {S("Confirm to delete member: ") + text(m_members, "LINKNAME"), S("This action is permanent.")}))
        return false;
    if (!flushOwnEdits(S("Delete Member")))
        return false;
    return write(S("DELETE FROM MEMBERSIMPORT WHERE ID=:ID"), {{S("ID"), id}}, S("Delete Member"),
                 S("The member no longer exists."));
}

} // namespace tivra::followup
