// The review's small rules, without a database.
#include "app/review/ReviewService.h"

#include <gtest/gtest.h>

using tivra::app::ReviewCompetition;
using tivra::app::ReviewService;

TEST(ReviewRules, ToggleSlowPlayStatusStoresOneOnlyForAShownMinusOne)
{
    // Only a shown -1 stores 1. Every other value, including -2, 0, 1 and null, stores 0.
    const struct { QVariant shown; int stored; } cases[] = {
        {-1, 1}, {-2, 0}, {0, 0}, {1, 0}, {QVariant(), 0},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ReviewService::toggledSlowPlayIssue(k.shown), k.stored) << k.shown.toString().toStdString();
}

TEST(ReviewRules, ConfirmGapCommentTakesTheShownGap)
{
    // The shown value is put in unchanged, even when it is not a number.
    EXPECT_EQ(ReviewService::confirmGapComment(QVariant("20")), "Gap 20 Minutes");
    EXPECT_EQ(ReviewService::confirmGapComment(QVariant("N/A")), "Gap N/A Minutes");
}

TEST(ReviewRules, AdjustedGapIsMissingWhenEmptyOrZero)
{
    // Null, zero and the empty string all count as no adjusted gap; any non-zero number, negative
    // ones too, counts as a gap.
    EXPECT_FALSE(ReviewService::hasAdjustedGap(QVariant()));
    EXPECT_FALSE(ReviewService::hasAdjustedGap(QVariant(0)));
    EXPECT_FALSE(ReviewService::hasAdjustedGap(QVariant(QString())));
    EXPECT_TRUE(ReviewService::hasAdjustedGap(QVariant(12)));
    EXPECT_TRUE(ReviewService::hasAdjustedGap(QVariant(-3)));
}

TEST(ReviewRules, DayAndDateOfTheRefusal)
{
    ReviewCompetition c;
    c.fieldDay = "Sat";
    c.fieldDate = QDateTime(QDate(2018, 2, 24), QTime(0, 0));
    // At midnight only the date follows the day. Any other time is added with seconds.
    EXPECT_EQ(ReviewService::dayAndDate(c), "Sat, 24.02.2018");
    c.fieldDate = QDateTime(QDate(2018, 2, 24), QTime(7, 30));
    EXPECT_EQ(ReviewService::dayAndDate(c), "Sat, 24.02.2018 07:30:00");
}

TEST(ReviewRules, FilterItemsBindTheirValues)
{
    // An empty day gives no filter item.
    EXPECT_FALSE(ReviewService::dayFilterItem(QString()));
    const auto day = ReviewService::dayFilterItem("Sun");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->condition, "FIELDDAY=CAST(:DAYFILTER AS VARCHAR(50))");
    EXPECT_EQ(day->params.value("DAYFILTER").toString(), "Sun");
    // A quote in the value never reaches the SQL text.
    const auto odd = ReviewService::dayFilterItem("S'un");
    // The day is bound through the DAYFILTER parameter, so the SQL text stays the same whatever
    // the value holds.
    EXPECT_FALSE(odd->condition.contains('\''));

    EXPECT_FALSE(ReviewService::issuesFilterItem(false));
    const auto issues = ReviewService::issuesFilterItem(true);
    ASSERT_TRUE(issues);
    // The issues condition compares a CASE expression below zero and binds no parameters.
    EXPECT_TRUE(issues->condition.endsWith("END<0"));
    EXPECT_TRUE(issues->params.isEmpty());
}
