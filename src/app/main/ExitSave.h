#pragma once
// The Save that ends the program (Exit and the close box), and the promise
// it keeps: no work is lost without a box that says so.
//
// Each place whose typing waits (see PendingEdits.h) is written on its own
// first, so an edit refused for good - by a check of the data layer, a
// conversion or the database itself - is known by its place: an
// "Edit Discarded" box names it and the reason, that edit alone is dropped
// and the others are written. Then Save's steps run one after the other; a
// step whose work cannot be saved does not keep the later ones from saving
// theirs, and one "Work Not Saved" box names what is lost before the
// program ends. Nothing is rolled back here: what no step committed ends
// with the connection, and the box has said so.
//
// Another workstation's lock or newer version of a row is no refusal: it
// passes once that work is done, so the window stays open with the lock's
// own box, and so it does for a failure that is neither the database's nor
// the data layer's. A database that no longer answers will take nothing:
// the user chooses whether to close without saving.
#include "app/main/MainDataStore.h"
#include "app/main/PendingEdits.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tivra::app {

class ExitSave
{
public:
    enum class Outcome {
        Saved,         // everything saved, refused edits dropped with a box each
        WorkLost,      // a box named the work that could not be saved
        ClosedUnsaved, // the database gone; the user chose to close
        Stay,          // the window stays open, nothing dropped since the last box
    };

    ExitSave(std::vector<PendingEdits> places, std::vector<SaveStep> steps, std::function<bool()> databaseAnswers);

    Outcome run();
    // Whether the program ends after the outcome.
    static bool ends(Outcome outcome) { return outcome != Outcome::Stay; }

private:
    enum class Failure { Refused, OtherWork, DatabaseGone, Unknown };
    // Call inside a catch block.
    Failure currentFailure();
    bool closeWithoutSaving(const QString &error);

    std::vector<PendingEdits> m_places;
    std::vector<SaveStep> m_steps;
    std::function<bool()> m_databaseAnswers;
};

// The register's lists as places of typing, in the order Save writes them.
std::vector<PendingEdits> registerPendingEdits(MainDataStore &store);
// Save's steps for the register: the connection's default transaction, then
// the register's shared one (with its lists reread).
std::vector<SaveStep> registerSaveSteps(MainDataStore &store);

} // namespace tivra::app
