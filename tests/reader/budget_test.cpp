// The read's time budget: what a stage that cannot stop half-way may still
// begin.
#include <gtest/gtest.h>

#include "reader/budget.h"

namespace {

using bz::engine::Budget;

TEST(Budget, AffordsOnlyWhatEndsWithinIt) {
    struct Case {
        double budgetMs;
        double stageMs;
        bool affords;
    };
    const Case cases[] = {
        {0.0, 1e9, true},            // no limit: anything
        {-5.0, 1e6, true},           // a negative budget is no limit either
        {60000.0, 10.0, true},       // a short stage in a long budget
        {60000.0, -3.0, true},       // a stage of no cost
        {60000.0, 120000.0, false},  // longer than the whole budget
        {1e-3, 1000.0, false},       // a microsecond's budget affords no second
    };
    for (const Case& c : cases) {
        const Budget budget(c.budgetMs);
        EXPECT_EQ(budget.Affords(c.stageMs), c.affords) << c.budgetMs << " " << c.stageMs;
    }
}

TEST(Budget, OnlyALimitedBudgetIsEverSpent) {
    EXPECT_FALSE(Budget(0.0).Spent());
    EXPECT_FALSE(Budget(60000.0).Spent());
}

}  // namespace
