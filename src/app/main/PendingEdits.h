#pragma once
// Where work waits to be saved, as the end of the program sees it: the
// places whose typing is not yet written (a list of the register, a list of
// the administration window) and the steps of Save that commit what was
// written. Each is named as a box names it to the user.
#include <QString>
#include <functional>

namespace tivra::app {

// One place whose typing waits to be written: the row being edited of one list.
struct PendingEdits
{
    // The place and its row, as typed: "the group list, 1st Tee 07:16".
    std::function<QString()> name;
    // Writes the typing into its transaction, uncommitted; throws what refuses it.
    std::function<void()> post;
    // Forgets the typing, nothing written; whether anything was typed.
    std::function<bool()> drop;
};

// One step of Save and the work it commits.
struct SaveStep
{
    QString work; // "the import register's changes"
    std::function<void()> run;
};

} // namespace tivra::app
