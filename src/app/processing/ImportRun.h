#pragma once
// Pieces both imports share.
#include "import/TIB_Import.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tivra::data { class Transaction; }

namespace tivra::app {

struct WorkingCopyLines;

// Shows the refusal and returns true when `chosen` is the working copy.
bool refuseWorkingCopy(const QString &chosen, const QString &copy);

// Writes the working copy of `file` (writeWorkingCopy) for an import of
// `fields`. A character in it that the database cannot store is the file's
// mistake: reported as reportFileMistake does, under `caption`, and nothing
// is returned. A file that cannot be read, or a copy that cannot be
// written, is named in a box under `caption` the same way.
std::optional<WorkingCopyLines> prepareWorkingCopy(const QString &caption, const QString &file, const QString &copy,
                                                   const QByteArray &headerText, const QStringList &fields);

// Loads the working copy with the import component into `table`, in
// `transaction`, without committing: the caller commits the file as one.
// The errors name the lines of the source, not of the copy. Returns the
// number of rows inserted.
// `prePost`, when given, sees each row before it is posted.
int loadFile(data::Transaction &transaction, const QString &copy, const WorkingCopyLines &lines,
             const QString &table, const QStringList &fields, import::TIB_Import::PrePostHandler prePost = {});

// The box for a file without a single row to import (empty, or only header
// lines, empty lines and comments).
void reportNoRows(const QString &file);

// The box for a mistake in the file's content (a value too long for its
// column or that does not convert, a character the database cannot store, a
// line with the wrong number of fields, a quote left open): captioned after
// the import, OK only, it names the file, the line, the field and the value
// where there is one, and what to mend. Nothing of the file is imported then.
void reportFileMistake(const QString &caption, const QString &file, const import::EIB_ImportContent &error);

} // namespace tivra::app
