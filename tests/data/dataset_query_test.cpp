// The statement text and parameters of a grid dataset: WHERE items, column
// links to the master, ordering items and the values bound to them.
#include "data/model/DatasetQuery.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tivra::data;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The SELECT carries its own ORDER BY, which a selected ordering item replaces and an empty item
// name restores.
const char *const registerSelect = "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH ORDER BY ID";

// A query with the ordering items the register uses.
DatasetQuery registerQuery()
{
    DatasetQuery query;
    query.setSql(registerSelect);
    query.addOrderingItem("FIELDDATE", "FIELDDATE");
    // GROUPS has no descending text of its own, so descending appends DESC to each comma-separated
    // part. It is linked to column GROUPSTART. NEWEST's third argument is its descending text,
    // used exactly as given.
    query.addOrderingItem("GROUPS", "TEEBLOCK, GROUPSTART", {}, "GROUPSTART");
    query.addOrderingItem("NEWEST", "ID DESC", "ID");
    return query;
}

} // namespace

TEST(DatasetQuery, BuildsTheStatementFromWhereItemsLinksAndOrdering)
{
    struct Case
    {
        const char *name;
        std::function<void(DatasetQuery &)> set;
        const char *expected;
    };
    // Item names match regardless of case, and adding an item under an existing name replaces it.
    // WHERE items are wrapped in parentheses and joined with AND before the ORDER BY.
    const Case cases[] = {
        {"without items the SELECT stays as written", [](DatasetQuery &) {}, registerSelect},
        {"an ordering item replaces the SELECT's own order",
         [](DatasetQuery &q) { q.selectOrdering("FIELDDATE", Qt::AscendingOrder); },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH ORDER BY FIELDDATE"},
        {"descending adds DESC to each part of the ascending text",
         [](DatasetQuery &q) { q.selectOrdering("groups", Qt::DescendingOrder); },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH ORDER BY TEEBLOCK DESC, GROUPSTART DESC"},
        {"an item's own descending text is used as given",
         [](DatasetQuery &q) { q.selectOrdering("NEWEST", Qt::DescendingOrder); },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH ORDER BY ID"},
        {"an empty item name goes back to the SELECT's own order",
         [](DatasetQuery &q) {
             q.selectOrdering("FIELDDATE", Qt::AscendingOrder);
             q.selectOrdering({}, Qt::AscendingOrder);
         },
         registerSelect},
        {"an item added again under the same name replaces the first",
         [](DatasetQuery &q) {
             q.addOrderingItem("fielddate", "FIELDDATE, ID");
             q.selectOrdering("FIELDDATE", Qt::DescendingOrder);
         },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH ORDER BY FIELDDATE DESC, ID DESC"},
        {"WHERE items are joined with AND before the order",
         [](DatasetQuery &q) {
             q.addWhereItem("FIELDDAY = :DAY", {{"DAY", "Sun"}});
             q.addWhereItem("TEEBLOCK > 0");
         },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH WHERE (FIELDDAY = :DAY) AND (TEEBLOCK > "
         "0) ORDER BY ID"},
        {"cleared WHERE items are gone",
         [](DatasetQuery &q) {
             q.addWhereItem("TEEBLOCK > 0");
             q.clearWhereItems();
         },
         registerSelect},
        {"column links follow the WHERE items, numbered in order; parameter links add no condition",
         [](DatasetQuery &q) {
             q.addWhereItem("TEEBLOCK > 0");
             // The third argument marks a parameter link, which only supplies a value. Condition
             // links are numbered by their position among all links, so BATCHID, the second link,
             // binds :MASTER_LINK_2.
             q.addMasterLink("YEARFROM", "FROMYEAR", true);
             q.addMasterLink("BATCHID", "ID", false);
         },
         "SELECT ID, FIELDDATE, TEEBLOCK, GROUPSTART FROM POPIMPORTBATCH WHERE (TEEBLOCK > 0) AND (BATCHID = "
         ":MASTER_LINK_2) ORDER BY ID"},
    };
    for (const Case &c : cases) {
        DatasetQuery query = registerQuery();
        c.set(query);
        EXPECT_EQ(query.text(), QString(c.expected)) << c.name;
    }
}

// Parameter names are matched regardless of case and returned in upper case. Master values are
// taken in link order: 7 goes to the first link, 2024 to the second, and the third gets NULL. That
// leaves four parameters: DAY, MASTER_LINK_1, YEARFROM and MASTER_LINK_3.
TEST(DatasetQuery, BindsTheSelectsWhereItemsAndMastersValues)
{
    DatasetQuery query;
    query.setSql("SELECT * FROM T WHERE YEAR >= :yearFrom");
    query.setParam("yearfrom", 2020);
    query.setParam("DAY", "Mon");
    query.addWhereItem("FIELDDAY = :DAY", {{"day", "Sun"}});
    query.addMasterLink("BATCHID", "ID", false);
    query.addMasterLink("yearFrom", "FROMYEAR", true);
    query.addMasterLink("TEEBLOCK", "BLOCK", false);

    const QVariantMap params = query.parameters({7, 2024});
    EXPECT_EQ(params.value("DAY"), QVariant("Sun")) << "a WHERE item's value wins over the SELECT's";
    EXPECT_EQ(params.value("MASTER_LINK_1"), QVariant(7));
    EXPECT_EQ(params.value("YEARFROM"), QVariant(2024)) << "a parameter link wins over the SELECT's";
    ASSERT_TRUE(params.contains("MASTER_LINK_3"));
    EXPECT_TRUE(params.value("MASTER_LINK_3").isNull()) << "a link without a master value is NULL";
    EXPECT_EQ(params.size(), 4);
}

// A column maps to an item linked to it, or to an item named as the column that has no link.
// Appearing only in an item's text is not enough, and an empty name matches nothing.
TEST(DatasetQuery, FindsTheOrderingItemOfAColumn)
{
    const DatasetQuery query = registerQuery();
    EXPECT_EQ(query.orderingItemFor("fielddate"), "FIELDDATE") << "an unlinked item named as the column";
    EXPECT_EQ(query.orderingItemFor("GROUPSTART"), "GROUPS") << "the item linked to the column";
    EXPECT_EQ(query.orderingItemFor("TEEBLOCK"), "") << "a column only named in an item's text";
    EXPECT_EQ(query.orderingItemFor(""), "");
    EXPECT_TRUE(query.hasOrderingItem("newest"));
    EXPECT_FALSE(query.hasOrderingItem("OLDEST"));
}

// selectOrdering returns true only when the order actually changes. A change, a new master link,
// or any setSql, even with the same text, makes needsPrepare true until markPrepared is called.
TEST(DatasetQuery, ChangesOfTheStatementAskForAnotherPrepare)
{
    DatasetQuery query = registerQuery();
    query.markPrepared();
    EXPECT_FALSE(query.selectOrdering({}, Qt::AscendingOrder)) << "the order already in use";
    EXPECT_FALSE(query.needsPrepare());
    EXPECT_TRUE(query.selectOrdering("FIELDDATE", Qt::AscendingOrder));
    EXPECT_TRUE(query.needsPrepare());
    query.markPrepared();
    EXPECT_TRUE(query.selectOrdering("fielddate", Qt::DescendingOrder));
    query.markPrepared();
    EXPECT_FALSE(query.selectOrdering("FIELDDATE", Qt::DescendingOrder));
    query.addMasterLink("BATCHID", "ID", false);
    EXPECT_TRUE(query.needsPrepare());
    query.markPrepared();
    query.setSql(registerSelect);
    EXPECT_TRUE(query.needsPrepare());
}
