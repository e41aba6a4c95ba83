#pragma once
// Pieces both imports share.
#include <QString>
#include <QStringList>

namespace tivra::data { class Transaction; }

namespace tivra::app {

struct WorkingCopyLines;

// Shows the refusal and returns true when `chosen` is the working copy.
bool refuseWorkingCopy(const QString &chosen, const QString &copy);

// Loads the working copy with the import component into `table`, in
// `transaction`, without committing: the caller commits the file as one.
// A UTF-8 source is read as UTF-8, and the errors name the lines of the
// source, not of the copy. Returns the number of rows inserted.
int loadFile(data::Transaction &transaction, const QString &copy, const WorkingCopyLines &lines,
             const QString &table, const QStringList &fields);

// The box for a file without a single row to import (empty, or only header
// lines, empty lines and comments).
void reportNoRows(const QString &file);

} // namespace tivra::app
