/*
 * Checks that runUnderSavepoint undoes only the statements run inside its lambda when one of them
 * fails, keeps the transaction's earlier uncommitted rows, and lets the FbError through. The two
 * helpers count and insert rows of table T through the caller's transaction, so every step sees
 * the same uncommitted state.
 */
#include "data/fb/FbError.h"
#include "data/fb/Savepoint.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tivra::data;

namespace {

int rows(Transaction &tx)
{
    Statement q(tx, QStringLiteral("SELECT COUNT(*) N FROM T"));
    // COUNT(*) always yields one row, so selectOne has a value here.
    return q.selectOne()->integer("N");
}

void insert(Transaction &tx, int id)
{
    Statement st(tx, QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
}

TEST(Savepoint, AFailingOperationUndoesOnlyItsOwnStatements)
{
    tivra::test::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    Transaction tx(db.connection(), Transaction::Isolation::ReadCommitted);
    insert(tx, 1); // earlier, uncommitted work of the transaction

    EXPECT_THROW(runUnderSavepoint(tx, QStringLiteral("OP"),
                                   [&] {
                                       insert(tx, 2);
                                       // ID 1 was inserted before the savepoint, so this throws
                                       // after row 2 is already in.
                                       insert(tx, 1); // duplicate key
                                   }),
                 FbError);
    EXPECT_EQ(rows(tx), 1) << "row 2 undone, row 1 kept";

    // The same savepoint name works again after the failure: 1 kept row plus row 3 gives 2.
    runUnderSavepoint(tx, QStringLiteral("OP"), [&] { insert(tx, 3); });
    EXPECT_EQ(rows(tx), 2);
    tx.commit();
}

} // namespace
