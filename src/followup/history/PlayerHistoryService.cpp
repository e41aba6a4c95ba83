/*
 * Keeps a player's rounds and the playing group of the selected round in two read-only datasets on
 * the service's own read-committed transaction. The constructor configures both, and the group
 * takes its parameters from the rounds' current row. openData starts the transaction and opens the
 * rounds before the group; close posts edits, closes the group and then the rounds, and commits.
 * The mail links build one subject from the current round. The e-mail block toggle writes through
 * the shared cursor and commits in a fixed order.
 */
#include "followup/history/PlayerHistoryService.h"

#include "data/fb/Statement.h"
#include "followup/history/HistorySql.h"
#include "ui/MailtoLink.h"

namespace tivra::followup {

namespace {

const QString S(const char *text) { return QString::fromLatin1(text); }

// Joins the literals with newlines, so {"Tee Time", "amber cells=stroke round"} becomes a two-line
// hint.
QString hint(std::initializer_list<const char *> lines)
{
    QStringList l;
    for (const char *line : lines)
        l << S(line);
    return l.join(QLatin1Char('\n'));
}

// A value as its grid shows it.
QString shown(const data::Dataset &d, const char *column)
{
    // Returns an empty string when the column is missing or there is no current row (-1).
    const int c = d.columnIndex(S(column));
    if (c < 0 || d.currentRow() < 0)
        return {};
    // Reads through the model's data(), which defaults to the display role, so the text is the
    // grid's rather than the raw column value.
    return d.data(d.index(d.currentRow(), c)).toString();
}

} // namespace

// m_admin is declared before both datasets, so it exists when setUpRounds and setUpGroup point
// them at it.
PlayerHistoryService::PlayerHistoryService(data::Statement &cursor, data::Transaction &defaultTransaction,
                                           bool readOnlyRole)
    : m_cursor(cursor),
      m_default(defaultTransaction),
      m_admin(*defaultTransaction.connection(), data::Transaction::Isolation::ReadCommitted, readOnlyRole)
{
    // Rounds must be set up first because setUpGroup makes m_rounds the group's master.
    setUpRounds();
    setUpGroup();
}

PlayerHistoryService::~PlayerHistoryService()
{
    // Unlinks the group from the rounds and the rounds from the opener's list, then detaches both
    // from m_admin, so the commit below runs with no dataset attached.
    m_group.setMaster(nullptr);
    m_rounds.setMaster(nullptr);
    for (data::Dataset *d : {&m_group, &m_rounds})
        d->setTransaction(nullptr);
    // An exception leaving a destructor would terminate the program, so a failed commit is
    // swallowed.
    try {
        if (m_admin.isActive())
            m_admin.commit();
    } catch (...) {
    }
}

void PlayerHistoryService::setUpRounds()
{
    data::Dataset &q = m_rounds;
    q.setObjectName(S("IB_Query1"));
    q.setTransaction(&m_admin);
    q.setSql(historysql::rounds());
    q.setReadOnly(true);
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    // A round is keyed by the same three columns the group's parameters are taken from.
    q.setKeyColumns({S("BATCHID"), S("GROUPTEE"), S("GROUPSTARTTIME")});
    q.setColumnOrder({S("EVENTDATE"), S("FIELDDAY"), S("GROUPSTART"), S("GROUPTEE"), S("DESCRIPTION"),
                      S("ADJUSTEDROUND"), S("GROUPGAP")},
                     true);
    // A width of -1 leaves that column at the grid's own width, because the loop only sets
    // positive widths.
    const struct { const char *column, *title; int width; } cols[] = {
        {"EVENTDATE", "Date", -1},          {"FIELDDAY", "Day", 32},
        {"GROUPSTART", "Group Start", 59},  {"GROUPTEE", "Tee", 159},
        {"DESCRIPTION", "Description", -1}, {"ADJUSTEDROUND", "Adjusted Round", 86},
        {"GROUPGAP", "Gap", -1},
    };
    for (const auto &c : cols) {
        q.setColumnTitle(S(c.column), S(c.title));
        if (c.width > 0)
            q.setColumnWidth(S(c.column), c.width);
    }
    q.setColumnFormat(S("ADJUSTEDROUND"), S("HH:MM"));
    q.setColumnHint(S("EVENTDATE"), hint({"Event Date", "amber cells=stroke round"}));
    q.setColumnHint(S("GROUPSTART"), hint({"Tee Time", "amber cells=stroke round"}));
    q.setColumnHint(S("GROUPTEE"), hint({"Tee Time:", "orange band=issue presenting"}));
    q.setColumnHint(S("DESCRIPTION"),
                    hint({"Event Description:", "orange band=issue presenting", "green bar=Event ignored"}));
    q.setColumnHint(S("ADJUSTEDROUND"),
                    hint({"Adjusted Round Time", "bold red=gap letter", "green bar=late swipe letter"}));
    q.setColumnHint(S("GROUPGAP"), hint({"Group Gap:", "orange band=issue presenting", "bold red=letter sent",
                                         "green bar=late swipe letter sent"}));
}

void PlayerHistoryService::setUpGroup()
{
    data::Dataset &q = m_group;
    q.setObjectName(S("IB_QPlayingGroup"));
    q.setTransaction(&m_admin);
    q.setSql(historysql::group);
    q.setReadOnly(true);
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    q.setKeyColumns({S("IID")});
    q.setMaster(&m_rounds);
    // The first name is the group's parameter and the second the rounds' column, so GROUPSTART is
    // filled from GROUPSTARTTIME. Moving the rounds' row therefore changes the group.
    q.addMasterParamLink(S("BATCHID"), S("BATCHID"));
    q.addMasterParamLink(S("GROUPSTART"), S("GROUPSTARTTIME"));
    q.addMasterParamLink(S("GROUPTEE"), S("GROUPTEE"));
    q.setColumnOrder({S("PLAYER"), S("TEETIME"), S("FINISHTIME"), S("EMAIL"), S("MEMBERNO"), S("GAPLETTERCOUNT"),
                      S("LSLETTERCOUNT")},
                     true);
    const struct { const char *column, *title; int width; } cols[] = {
        {"PLAYER", "Player", 152},      {"TEETIME", "Tee Time", -1}, {"FINISHTIME", "Finsh Time", -1},
        {"EMAIL", "Email", 219},        {"MEMBERNO", "Member No", -1}, {"GAPLETTERCOUNT", "GL", 24},
        {"LSLETTERCOUNT", "LS", 24},
    };
    for (const auto &c : cols) {
        q.setColumnTitle(S(c.column), S(c.title));
        if (c.width > 0)
            q.setColumnWidth(S(c.column), c.width);
    }
    q.setColumnHint(S("EMAIL"), hint({"Email Address: red bar=email blocked", "green bar=player ignored"}));
}

void PlayerHistoryService::setMaster(data::Dataset *master, const QString &linkColumn)
{
    // Clearing first stops a second call from stacking a second LINKNAME link. A null master
    // leaves the rounds unlinked.
    m_rounds.clearMasterLinks();
    m_rounds.setMaster(master);
    if (master)
        m_rounds.addMasterParamLink(S("LINKNAME"), linkColumn);
}

void PlayerHistoryService::openData()
{
    // The transaction is started only when idle, so a reopen after save reuses it. The rounds open
    // before the group so the group has a round to take its parameters from.
    if (!m_admin.isActive())
        m_admin.start();
    m_rounds.open();
    m_group.open();
}

void PlayerHistoryService::close()
{
    // Every pending edit is posted before any list closes, the group closes before its master, and
    // the commit comes last.
    for (data::Dataset *d : {&m_group, &m_rounds})
        d->postEdits();
    for (data::Dataset *d : {&m_group, &m_rounds})
        d->close();
    if (m_admin.isActive())
        m_admin.commit();
}

void PlayerHistoryService::save()
{
    m_admin.commitAndRefresh();
}

// ---- mail ---------------------------------------------------------------------

QString PlayerHistoryService::subject() const
{
    // Only the date goes through shown(); for example, description "Monthly Medal" and group start
    // "08:10" give "RE: Monthly Medal, <date as shown>, TeeTime: 08:10".
    return S("RE: ") + m_rounds.value(S("DESCRIPTION")).toString() + S(", ") + shown(m_rounds, "EVENTDATE")
           + S(", TeeTime: ") + m_rounds.value(S("GROUPSTART")).toString();
}

QUrl PlayerHistoryService::emailPlayerLink() const
{
    return ui::mailtoUrl({m_rounds.value(S("EMAIL")).toString()}, subject());
}

QUrl PlayerHistoryService::emailGroupPlayerLink() const
{
    return ui::mailtoUrl({m_group.value(S("EMAIL")).toString()}, subject());
}

QUrl PlayerHistoryService::emailGroupLink()
{
    QStringList addresses;
    // Walks the group's cursor over every row, which is why this method is not const. An empty
    // group yields an empty address list.
    if (m_group.first()) {
        do
            addresses << m_group.value(S("EMAIL")).toString();
        while (m_group.next());
    }
    return ui::mailtoUrl(addresses, subject());
}

void PlayerHistoryService::open(const QUrl &url) const
{
    // Without an opener nothing happens, and the opener's bool result is ignored.
    if (m_openUrl)
        m_openUrl(url);
}

void PlayerHistoryService::emailPlayer()
{
    if (hasRound())
        open(emailPlayerLink());
}

void PlayerHistoryService::emailGroupPlayer()
{
    // The group-player link needs a group row to read EMAIL from.
    if (hasRound() && !m_group.isEmpty())
        open(emailGroupPlayerLink());
}

void PlayerHistoryService::emailGroup()
{
    if (hasRound())
        open(emailGroupLink());
}

// ---- operations ----------------------------------------------------------------

void PlayerHistoryService::toggleEmailBlock()
{
    if (!m_group.isOpen() || m_group.isEmpty())
        return;
    // Only "N" means unblocked. "Y", or a null flag whose toString is empty, makes blockNow false
    // and writes 'N'.
    const bool blockNow = m_group.value(S("EMAILBLOCK")).toString() == QLatin1String("N");
    // The cursor is shared scratch, so it is closed before its SQL is replaced.
    m_cursor.close();
    m_cursor.setSql(blockNow ? S("UPDATE MEMBERSIMPORT SET EMAILBLOCK='Y' WHERE ID=:ID")
                             : S("UPDATE MEMBERSIMPORT SET EMAILBLOCK='N' WHERE ID=:ID"));
    // The update is keyed by the group row's ID column, not its IID key column.
    m_cursor.setParam(S("ID"), m_group.value(S("ID")));
    m_cursor.execute();
    // The cursor's transaction commits first. The default one commits only if it is a different
    // object and active, which avoids a second commit of the same transaction. Then the host's
    // Save runs, and finally m_admin rereads both lists.
    m_cursor.transaction().commitAndRefresh();
    if (&m_default != &m_cursor.transaction() && m_default.isActive())
        m_default.commitAndRefresh();
    if (m_save)
        m_save();
    m_admin.commitAndRefresh();
}

std::optional<reports::TeeBlockRound> PlayerHistoryService::currentRound() const
{
    // Returns nullopt unless the rounds are open and hold a row.
    if (!hasRound())
        return std::nullopt;
    reports::TeeBlockRound r;
    r.batchId = m_rounds.value(S("BATCHID")).toLongLong();
    r.teeBlock = m_rounds.value(S("TEEBLOCK")).toInt();
    r.description = m_rounds.value(S("DESCRIPTION")).toString();
    r.fieldDay = m_rounds.value(S("FIELDDAY")).toString();
    r.fieldDate = m_rounds.value(S("FIELDDATE"));
    r.groupTee = m_rounds.value(S("GROUPTEE")).toString();
    r.stroke = m_rounds.value(S("STROKE"));
    return r;
}

void PlayerHistoryService::printHistory()
{
    // Without a print callback, for example when the window got no report transaction, the button
    // does nothing.
    if (m_printHistory)
        m_printHistory(m_rounds.value(S("GOLFLINK")).toString(), m_rounds.value(S("FIRSTNAME")).toString(),
                       m_rounds.value(S("LASTNAME")).toString());
}

void PlayerHistoryService::printPartners()
{
    if (m_printPartners)
        m_printPartners(m_rounds.value(S("GOLFLINK")).toString(), m_rounds.value(S("FIRSTNAME")).toString(),
                        m_rounds.value(S("LASTNAME")).toString());
}

} // namespace tivra::followup
