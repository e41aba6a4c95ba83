/*
 * Carries out the closing Save in two passes. First each place's pending edit is posted on its
 * own, and a refused edit is named, dropped and reported before the next place. Then each save
 * step runs, and refused steps are gathered into one closing report. currentFailure sorts each
 * failure by rethrowing it and, where needed, asking the database probe whether it was a refusal
 * or a lost connection. The store given to registerPendingEdits and registerSaveSteps must outlive
 * the lists they return, because their lambdas hold it by reference.
 */
#include "app/main/ExitSave.h"

#include "data/fb/FbError.h"
#include "data/model/DisplayFormat.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"

namespace tivra::app {

namespace {

const QString kOK = QStringLiteral("OK");

void tellDiscarded(const QString &name, const QString &error)
{
    ui::ExecuteMessageDlg(QStringLiteral("Edit Discarded"), {kOK}, ui::mbOK, ui::mtWarning,
                          {QStringLiteral("This edit cannot be saved:"), name, error,
                           QStringLiteral("It is discarded; the rest of the work is saved.")});
}

void tellLost(const QStringList &works)
{
    QStringList lines{QStringLiteral("This work cannot be saved and is lost when the program closes:")};
    lines += works;
    ui::ExecuteMessageDlg(QStringLiteral("Work Not Saved"), {kOK}, ui::mbOK, ui::mtError, lines);
}

// A row of a list named by the values that tell it from the others.
QString rowName(const MainDataStore &store, RegisterList list, const char *label,
                const std::vector<const char *> &columns)
{
    QStringList values;
    for (const char *column : columns) {
        // Example: with DESCRIPTION "Club Cup" and an empty FIELDDATE, the name is "the
        // competition list, Club Cup". With both empty it is just the label.
        const QString text = data::formatDisplayValue(store.currentValue(list, QString::fromLatin1(column))).trimmed();
        if (!text.isEmpty())
            values << text;
    }
    const QString place = QString::fromLatin1(label);
    return values.isEmpty() ? place : place + QStringLiteral(", ") + values.join(QLatin1Char(' '));
}

} // namespace

ExitSave::ExitSave(std::vector<PendingEdits> places, std::vector<SaveStep> steps,
                   std::function<bool()> databaseAnswers)
    : m_places(std::move(places)), m_steps(std::move(steps)), m_databaseAnswers(std::move(databaseAnswers))
{
}

ExitSave::Failure ExitSave::currentFailure()
{
    // Without a probe the database counts as answering, so no failure is then sorted as
    // DatabaseGone.
    const auto answers = [this] { return !m_databaseAnswers || m_databaseAnswers(); };
    try {
        // Rethrowing the exception being handled lets the catch clauses sort it by type. Outside a
        // catch block, a bare throw calls std::terminate.
        throw;
    } catch (const data::FbError &e) {
        if (e.isConflictWithOtherWork())
            return Failure::OtherWork;
        // A refusal comes from a database that is there to refuse; one that
        // no longer answers says nothing about the values.
        return answers() ? Failure::Refused : Failure::DatabaseGone;
    } catch (...) {
        return answers() ? Failure::Unknown : Failure::DatabaseGone;
    }
}

bool ExitSave::closeWithoutSaving(const QString &error)
{
    return ui::ExecuteMessageDlg(QStringLiteral("Save Failed"), {QStringLiteral("Yes"), QStringLiteral("No")},
                                 ui::mbYes | ui::mbNo, ui::mtWarning,
                                 {QStringLiteral("The database no longer answers, so the work not yet saved"),
                                  QStringLiteral("cannot be saved:"), error,
                                  QStringLiteral("Close without saving?")})
           == ui::mrYes;
}

ExitSave::Outcome ExitSave::run()
{
    for (const PendingEdits &place : m_places) {
        try {
            place.post();
        } catch (...) {
            const QString error = ui::currentExceptionMessage();
            switch (currentFailure()) {
            case Failure::Refused:
                // Only a refusal leaves the switch to drop this place's edit; every other case
                // returns from run().
                break;
            case Failure::DatabaseGone:
                return closeWithoutSaving(error) ? Outcome::ClosedUnsaved : Outcome::Stay;
            case Failure::OtherWork:
            case Failure::Unknown:
                ui::handleCurrentException();
                return Outcome::Stay;
            }
            // Named as typed, before the typing goes.
            const QString name = place.name ? place.name() : QString();
            bool typed = false;
            // If the drop itself fails, the typing stays in place and the window stays open with
            // that failure's box.
            try {
                typed = place.drop();
            } catch (...) {
                ui::handleCurrentException();
                return Outcome::Stay;
            }
            // Without typing there was no edit to refuse: what failed shows
            // again where Save commits the place's transaction.
            if (typed)
                tellDiscarded(name, error);
        }
    }

    // For each lost step, lost holds the step's work label followed by its error, so the box shows
    // two lines per step.
    QStringList lost;
    for (const SaveStep &step : m_steps) {
        try {
            step.run();
        } catch (...) {
            const QString error = ui::currentExceptionMessage();
            switch (currentFailure()) {
            case Failure::Refused:
                // The other steps' work is theirs to save.
                lost << step.work + QLatin1Char(':') << error;
                continue;
            case Failure::DatabaseGone:
                return closeWithoutSaving(error) ? Outcome::ClosedUnsaved : Outcome::Stay;
            case Failure::OtherWork:
            case Failure::Unknown:
                ui::handleCurrentException();
                return Outcome::Stay;
            }
        }
    }
    // Example: with one of two steps refused, the result is WorkLost and the box shows two lines.
    // With none refused the result is Saved, even if edits were discarded in the first pass.
    if (!lost.isEmpty()) {
        tellLost(lost);
        return Outcome::WorkLost;
    }
    return Outcome::Saved;
}

std::vector<PendingEdits> registerPendingEdits(MainDataStore &store)
{
    struct Place
    {
        RegisterList list;
        const char *label;
        std::vector<const char *> columns;
    };
    const Place places[] = {
        {RegisterList::Competitions, "the competition list", {"FIELDDATE", "DESCRIPTION"}},
        {RegisterList::Groups, "the group list", {"GROUPTEE", "GROUPSTART"}},
        {RegisterList::Players, "the player list", {"PLAYER"}},
        {RegisterList::ExpansionRates, "the tee block list", {"GROUPTEE"}},
    };
    std::vector<PendingEdits> edits;
    for (const Place &p : places) {
        const RegisterList list = p.list;
        const char *label = p.label;
        const std::vector<const char *> columns = p.columns;
        // The lambdas take the store by reference and the place's list, label and columns by copy,
        // so the local places array can go out of scope.
        edits.push_back({[&store, list, label, columns] { return rowName(store, list, label, columns); },
                         [&store, list] { store.postPendingEdit(list); },
                         [&store, list] { return store.dropPendingEdit(list); }});
    }
    return edits;
}

std::vector<SaveStep> registerSaveSteps(MainDataStore &store)
{
    // Because run() continues past Refused, a refused first step still lets the second commit.
    return {
        {QStringLiteral("the imports not yet saved"), [&store] { store.commitDefaultTransaction(); }},
        {QStringLiteral("the import register's changes"), [&store] { store.commitEquipmentTransaction(); }},
    };
}

} // namespace tivra::app
