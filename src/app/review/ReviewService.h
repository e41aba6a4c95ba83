#pragma once
// The operator's review of a competition in the import register: marking
// groups as issues, accepted or late swipes, ignoring and deleting groups,
// ignoring and moving players, and the two list filters. No widgets: the
// menus and buttons hand over the current rows as the lists show them and
// call one method each.
//
// Every change is written in the work transaction (that of the scratch
// cursor), gaps are recalculated where the groups' make-up changed, and the
// change ends with Save, which commits and refreshes the register. A
// statement that fails undoes the operation's own statements (a savepoint),
// leaving other pending work alone, and the error goes on to the caller.
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tivra::data { class Transaction; }

namespace tivra::app {

// A competition's state as stored (POPIMPORTBATCH).
struct ReviewCompetition
{
    qint64 id = 0;
    QString description;
    QDateTime fieldDate;
    QString fieldDay;
    QString gapProcessed;   // 'Y': processed, letters written
    QString emailProcessed; // 'Y': final, its e-mails gone out
    bool processed() const { return gapProcessed == QLatin1String("Y"); }
    bool final() const { return emailProcessed == QLatin1String("Y"); }
};

// A playing group as the group list shows it.
struct ReviewGroup
{
    qint64 id = 0;
    qint64 batchId = 0;
    QString groupTee;
    QVariant groupStart;   // TIME
    QVariant shownGap;     // GROUPGAP as shown: 'N/A' for 0, else the number
    QVariant issue;        // the shown ISSUE; below 0 an issue
    QVariant lateSwipe;
    QVariant adjGroupGap;
    QString ignore;
};

// A player's round as the player list shows it.
struct ReviewPlayer
{
    qint64 roundId = 0;  // IID
    qint64 batchId = 0;  // the competition's ID
    QString ignore;      // empty counts as 'N'
};

// A condition for a list's WHERE clause with the values it binds.
struct WhereItem
{
    QString condition;
    QVariantMap params;
};

class ReviewService
{
public:
    enum class Result {
        Done,
        Refused,  // the competition's state forbids it: "Event Processed" shown
        Missing,  // "Missing Gap Time" or "Missing Tee Gap" shown: nothing done
        NotFound, // no such competition (nothing current): nothing done
    };
    enum class Move { Earlier = -1, Later = 1 };

    explicit ReviewService(data::Transaction &work);

    // The main window's Save. Unset: commit the work transaction with refresh.
    void setSave(std::function<void()> save) { m_save = std::move(save); }
    // Changes a column of the group list's current row (posted at Save).
    // Unset: Confirm GAP writes the comment with an UPDATE of the group.
    void setEditCurrentGroup(std::function<void(const QString &column, const QVariant &value)> edit)
    {
        m_editCurrentGroup = std::move(edit);
    }
    // RefreshExpansionChart for a week day, after a group was deleted.
    void setRefreshExpansionChart(std::function<void(const QString &fieldDay)> refresh)
    {
        m_refreshExpansionChart = std::move(refresh);
    }
    // The competition list's / group list's SQL is to be prepared again.
    void setInvalidateCompetitionList(std::function<void()> f) { m_invalidateCompetitions = std::move(f); }
    void setInvalidateGroupList(std::function<void()> f) { m_invalidateGroups = std::move(f); }

    // ---- reads (as stored, in the work transaction) ----
    std::optional<ReviewCompetition> competition(qint64 id);
    // The group with the values the group list shows.
    std::optional<ReviewGroup> group(qint64 id);
    std::optional<ReviewPlayer> player(qint64 roundId);

    // ---- group list ----
    Result confirmGap(const ReviewGroup &group);          // "Confirm GAP"
    Result lessThan410(const ReviewGroup &group);         // "Less than 4:10"
    Result toggleSlowPlayStatus(const ReviewGroup &group);
    Result createSlowPlayIssue(const ReviewGroup &group);
    Result toggleLateSwipeStatus(const ReviewGroup &group);
    Result resetAllIssues(const ReviewGroup &group);      // every group of its competition
    Result deleteGroup(const ReviewGroup &group);         // "Delete this Group"
    Result toggleIgnoreGroup(const ReviewGroup &group);   // "Ignore this Group"
    // "Filter on Issues": no Save; commits the work transaction with refresh.
    void toggleIssuesFilter();

    // ---- player list ----
    Result toggleIgnorePlayer(const ReviewPlayer &player); // "Ignore this Player", "Ignore Player"
    Result movePlayer(const ReviewPlayer &player, Move move); // "Move Earlier", "Move Later"

    // ---- competition list ----
    // "Filter This Day" with the current competition's FIELDDAY.
    void toggleDayFilter(const QString &currentFieldDay);

    // ---- rules ----
    // The stored ISSUE that "Toggle Slow Play Status" writes for a shown one.
    static int toggledSlowPlayIssue(const QVariant &shownIssue);
    // "Gap " + the shown gap + " Minutes".
    static QString confirmGapComment(const QVariant &shownGap);
    static bool hasAdjustedGap(const QVariant &adjGroupGap);
    // FIELDDAY and FIELDDATE as text, joined by ", ".
    static QString dayAndDate(const ReviewCompetition &competition);

    // The filters' WHERE items; empty when the filter is off.
    static std::optional<WhereItem> dayFilterItem(const QString &dayFilter);
    static std::optional<WhereItem> issuesFilterItem(bool issuesOnly);

private:
    enum class Guard { E, G };
    // Reads the competition; shows the refusal when its state forbids the
    // edit. Empty when the work must not go on (with the result to return).
    std::optional<Result> refused(qint64 competitionId, Guard guard, ReviewCompetition *out = nullptr);
    template <typename F> void changed(F &&work);
    void exec(const QString &sql, const QVariantMap &params);
    void save();

    data::Transaction &m_work;
    std::function<void()> m_save;
    std::function<void(const QString &, const QVariant &)> m_editCurrentGroup;
    std::function<void(const QString &)> m_refreshExpansionChart;
    std::function<void()> m_invalidateCompetitions;
    std::function<void()> m_invalidateGroups;
};

} // namespace tivra::app
