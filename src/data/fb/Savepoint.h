#pragma once
// Runs one operation of several statements under a savepoint of its
// transaction: when a statement fails, only that operation's statements are
// undone; pending edits and earlier work of the transaction stay.
#include <QString>

#include <functional>

namespace tivra::data {

class Transaction;

void runUnderSavepoint(Transaction &transaction, const QString &name, const std::function<void()> &work);

} // namespace tivra::data
