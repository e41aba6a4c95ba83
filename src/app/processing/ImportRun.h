#pragma once
// Pieces both imports share.
#include "import/TIB_Import.h"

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
// `prePost`, when given, sees each row before it is posted.
int loadFile(data::Transaction &transaction, const QString &copy, const WorkingCopyLines &lines,
             const QString &table, const QStringList &fields, import::TIB_Import::PrePostHandler prePost = {});

// The box for a file without a single row to import (empty, or only header
// lines, empty lines and comments).
void reportNoRows(const QString &file);

// The box for a value longer than its column: captioned after the import,
// it names the line, the column, its length and the value, so the user can
// mend the file. Nothing of the file is imported then.
void reportTooLong(const QString &caption, const QString &file, const import::EIB_ImportTooLong &error);

} // namespace tivra::app
