#pragma once
// Pieces both imports share.
#include <QString>
#include <QStringList>

namespace tivra::data { class Transaction; }

namespace tivra::app {

// Shows the refusal and returns true when `chosen` is the working copy.
bool refuseWorkingCopy(const QString &chosen, const QString &copy);

// Loads the working copy with the import component into `table`, in
// `transaction`, without committing: the caller commits the file as one.
void loadFile(data::Transaction &transaction, const QString &copy, const QString &table,
              const QStringList &fields);

} // namespace tivra::app
