#pragma once
// The operations on one competition as a whole - Process Competition into
// letters, UnProcess, Reprocess Member Gaps, Ignore and Stroke toggles,
// Delete, Mark/Unmark e-mails processed - and the members' touch rating.
//
// Each operation writes in the work transaction (that of IB_Cursor1) and
// ends with Save. Each is all or nothing: when a statement fails, the
// operation's statements are undone before the error goes on to the caller,
// so a later Save cannot commit half of it.
#include "app/processing/Workspace.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tivra::app {

// What the operations read of a competition (POPIMPORTBATCH).
struct CompetitionFlags
{
    qint64 id = 0;
    QString description;
    QDateTime fieldDate;
    QString fieldDay;
    QString gapProcessed;
    QString emailProcessed;
    QString ignore;
    QString stroke;
};

// The main window's part while a competition is processed.
struct ProcessHooks
{
    // Before the letters are written: close the trend and tee-block chart
    // windows, stop the tee-block charts following the group list, close
    // the expansion list.
    std::function<void()> detachCharts;
    // After Save: RefreshExpansionChart for the competition's week day.
    std::function<void(const QString &fieldDay)> refreshExpansionChart;
    // At the end, also after an error: the tee-block charts follow the
    // group list again.
    std::function<void()> reattachCharts;
};

class CompetitionProcessingService
{
public:
    enum class Result {
        Done,
        Refused,   // refused with its box (already processed, final, not processed)
        Cancelled, // a confirmation answered Cancel
        NotFound,  // no such competition
    };

    explicit CompetitionProcessingService(Workspace &workspace);

    // The competition as stored now; empty id when there is none.
    CompetitionFlags competition(qint64 id);
    // "Fri, 24.02.2018" style line of the boxes: FIELDDAY and FIELDDATE as text.
    static QString dayAndDate(const CompetitionFlags &c);

    // Process Competition. `issuesOnly`: the group list is filtered on
    // issues ("Filter on Issues"), so only the listed groups get letters.
    // The competition is claimed first (GAPPROCESSED set only when it was
    // not 'Y'), so two workstations cannot both write its letters.
    Result process(qint64 id, bool issuesOnly, const ProcessHooks &hooks = {});
    Result unprocess(qint64 id, const std::function<void(const QString &fieldDay)> &refreshExpansionChart = {});
    Result reprocessMemberGaps(qint64 id);
    Result toggleIgnore(qint64 id);
    Result toggleStroke(qint64 id);
    // Delete as offered on the import register (the main window sends
    // UM_DELETE itself when the register panel is hidden). Removes the
    // competition with its rounds, groups, expansion rates, member gaps and
    // letters.
    Result deleteCompetition(qint64 id);
    Result toggleEmailsProcessed(qint64 id);

    // Update Members Touch Rating. `progress` gets 0 when the bar is shown,
    // the percentage done after each member, and -1 when it is hidden again.
    // Returns the number of members rated.
    int updateTouchRating(const std::function<void(int percent)> &progress = {});

private:
    void writeLetters(qint64 id, bool issuesOnly);
    Workspace &m_ws;
};

} // namespace tivra::app
