/*
 * Connects the window's review actions to one ReviewService that writes in the group dataset's
 * transaction. installReview builds the service and gives it callbacks for saving through the
 * window, editing the current group row and invalidating the two lists. It then binds each action
 * to a lambda that copies the current row into a ReviewGroup or ReviewPlayer and calls the
 * service. installReviewFilters instead sets prepare hooks that rebuild each list's WHERE items
 * from the filter settings.
 */
#include "app/review/ReviewBinding.h"

#include "app/main/DatasetMainData.h"
#include "app/main/TMain.h"
#include "app/review/ReviewService.h"
#include "data/model/Dataset.h"
#include "settings/vexoConst.h"

#include <QAction>

namespace tivra::app {

namespace {

const QString S(const char *text) { return QString::fromLatin1(text); }

// Owns the service for the window's lifetime.
class ReviewHolder : public QObject
{
public:
    // Parented to the window, so Qt deletes the holder and its service with the window; the raw
    // service pointer the handlers capture is valid only that long.
    ReviewHolder(data::Transaction &work, QObject *parent) : QObject(parent), service(work) {}
    ReviewService service;
};

// GROUPSTART, GROUPGAP, ISSUE, LATESWIPE and ADJGROUPGAP stay QVariants, so the service can tell
// NULL from 0.
ReviewGroup currentGroup(const MainDataStore &store)
{
    const auto v = [&](const char *column) { return store.currentValue(RegisterList::Groups, S(column)); };
    ReviewGroup g;
    g.id = v("ID").toLongLong();
    g.batchId = v("BATCHID").toLongLong();
    g.groupTee = v("GROUPTEE").toString();
    g.groupStart = v("GROUPSTART");
    g.shownGap = v("GROUPGAP");
    g.issue = v("ISSUE");
    g.lateSwipe = v("LATESWIPE");
    g.adjGroupGap = v("ADJGROUPGAP");
    g.ignore = v("IGNORE").toString().trimmed();
    return g;
}

ReviewPlayer currentPlayer(const MainDataStore &store)
{
    ReviewPlayer p;
    p.roundId = store.currentValue(RegisterList::Players, S("IID")).toLongLong();
    // The batch comes from the current competition, not the player row, so both lists need a
    // current row, which onPlayer checks.
    p.batchId = store.currentValue(RegisterList::Competitions, S("ID")).toLongLong();
    p.ignore = store.currentValue(RegisterList::Players, S("IGNORE")).toString().trimmed();
    return p;
}

bool hasCurrent(const MainDataStore &store, RegisterList list)
{
    return store.currentRow(list) >= 0;
}

// Sets both check marks from the settings, whichever way they were last changed; a missing action
// is skipped.
void syncFilterChecks(TMain &window)
{
    if (QAction *a = window.commands().action(S("acnFilterThisDay")))
        a->setChecked(!settings::DayFilter.isEmpty());
    if (QAction *a = window.commands().action(S("AuditItem1")))
        a->setChecked(settings::IssuesOnly);
}

} // namespace

void installReviewFilters(data::Dataset &competitions, data::Dataset &groups)
{
    competitions.setPrepareHook([](data::Dataset &d) {
        // Cleared first, so each prepare carries only the filter now in force; no filter adds
        // nothing.
        d.clearWhereItems();
        if (const auto item = ReviewService::dayFilterItem(settings::DayFilter))
            d.addWhereItem(item->condition, item->params);
    });
    groups.setPrepareHook([](data::Dataset &d) {
        d.clearWhereItems();
        if (const auto item = ReviewService::issuesFilterItem(settings::IssuesOnly))
            d.addWhereItem(item->condition, item->params);
    });
    // Invalidated so the next open prepares again and runs the new hooks.
    competitions.invalidateSql();
    groups.invalidateSql();
}

ReviewService *installReview(TMain &window)
{
    syncFilterChecks(window);

    auto *store = dynamic_cast<DatasetMainData *>(window.dataStore());
    // Only a DatasetMainData store has datasets to bind; any other store, or none, gets no review.
    if (!store)
        return nullptr;
    data::Dataset *competitions = store->dataset(RegisterList::Competitions);
    data::Dataset *groups = store->dataset(RegisterList::Groups);
    if (!competitions || !groups || !groups->transaction())
        return nullptr;

    auto *holder = new ReviewHolder(*groups->transaction(), &window);
    ReviewService &service = holder->service;
    TMain *w = &window;
    service.setSave([w] { w->acnSaveExecute(); });
    // With this callback set, confirmGap writes COMMENTS into the current list row instead of
    // running its own UPDATE.
    service.setEditCurrentGroup([store](const QString &column, const QVariant &value) {
        store->setCurrentValue(RegisterList::Groups, column, value);
    });
    service.setInvalidateCompetitionList([competitions] { competitions->invalidateSql(); });
    service.setInvalidateGroupList([groups] { groups->invalidateSql(); });

    MainActions &a = window.commands();
    ReviewService *s = &service;
    // Wraps an operation so it runs only while the group list has a current row; with none, the
    // command does nothing.
    const auto onGroup = [store](auto &&op) {
        return [store, op] {
            if (hasCurrent(*store, RegisterList::Groups))
                op(currentGroup(*store));
        };
    };
    const auto onPlayer = [store](auto &&op) {
        return [store, op] {
            if (hasCurrent(*store, RegisterList::Players) && hasCurrent(*store, RegisterList::Competitions))
                op(currentPlayer(*store));
        };
    };
    a.setHandler(S("ConfirmGAP1"), onGroup([s](const ReviewGroup &g) { s->confirmGap(g); }));
    a.setHandler(S("Lessthan4101"), onGroup([s](const ReviewGroup &g) { s->lessThan410(g); }));
    a.setHandler(S("MarkasComplete1"), onGroup([s](const ReviewGroup &g) { s->toggleSlowPlayStatus(g); }));
    a.setHandler(S("CreateSlowPlayIssue1"), onGroup([s](const ReviewGroup &g) { s->createSlowPlayIssue(g); }));
    a.setHandler(S("ToggleLateSwipe"), onGroup([s](const ReviewGroup &g) { s->toggleLateSwipeStatus(g); }));
    a.setHandler(S("ResetAllIssues1"), onGroup([s](const ReviewGroup &g) { s->resetAllIssues(g); }));
    a.setHandler(S("IgnorethisGroup1"), onGroup([s](const ReviewGroup &g) { s->deleteGroup(g); }));
    a.setHandler(S("IgnorethisGroup3"), onGroup([s](const ReviewGroup &g) { s->toggleIgnoreGroup(g); }));
    // One handler, shared by the menu item and the button.
    const auto ignorePlayer = onPlayer([s](const ReviewPlayer &p) { s->toggleIgnorePlayer(p); });
    a.setHandler(S("IgnorethisPlayer1"), ignorePlayer);
    a.setHandler(S("BitBtnIgnorePlayer"), ignorePlayer);
    a.setHandler(S("BitBtn3"), onPlayer([s](const ReviewPlayer &p) { s->movePlayer(p, ReviewService::Move::Earlier); }));
    a.setHandler(S("BitBtn4"), onPlayer([s](const ReviewPlayer &p) { s->movePlayer(p, ReviewService::Move::Later); }));
    a.setHandler(S("AuditItem1"), [s, w] {
        s->toggleIssuesFilter();
        // Resynced after the toggle, so the check mark shows the new setting.
        syncFilterChecks(*w);
    });
    a.setHandler(S("acnFilterThisDay"), [s, w, store] {
        // FIELDDAY is read even when the filter is being cleared; the service then does not use
        // it.
        s->toggleDayFilter(store->currentValue(RegisterList::Competitions, S("FIELDDAY")).toString());
        syncFilterChecks(*w);
    });
    return s;
}

} // namespace tivra::app
