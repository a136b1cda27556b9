#include "platform/ui/layout_solver.h"

#include <gtest/gtest.h>

#include <array>

using namespace sprout::platform;
using R = LayoutSolver::Relation;

namespace {

// x + constant (relation) 0, one variable.
LayoutSolver::Constraint on(LayoutSolver::Variable x, double constant, R relation, double priority = LayoutSolver::kRequired)
{
    return { { { x, 1 } }, constant, relation, priority };
}

// a - b + constant (relation) 0.
LayoutSolver::Constraint between(LayoutSolver::Variable a, LayoutSolver::Variable b, double constant, R relation,
    double priority = LayoutSolver::kRequired)
{
    return { { { a, 1 }, { b, -1 } }, constant, relation, priority };
}

}

TEST(LayoutSolver, RequiredEqualitiesAndInequalitiesHoldExactly)
{
    LayoutSolver solver;
    auto left = solver.addVariable();
    auto right = solver.addVariable();
    ASSERT_TRUE(solver.addConstraint(1, on(left, -10, R::Equal)));         // left == 10
    ASSERT_TRUE(solver.addConstraint(2, between(right, left, -50, R::GreaterThanOrEqual))); // right >= left + 50
    ASSERT_TRUE(solver.addConstraint(3, on(right, -100, R::Equal, 250)));   // right == 100, weak
    EXPECT_DOUBLE_EQ(solver.value(left), 10);
    EXPECT_DOUBLE_EQ(solver.value(right), 100);
    ASSERT_TRUE(solver.addConstraint(4, on(left, -70, R::Equal, 999)));     // strong pull on left
    // left is required at 10, so the strong wish has no effect.
    EXPECT_DOUBLE_EQ(solver.value(left), 10);
    solver.removeConstraint(1);
    EXPECT_DOUBLE_EQ(solver.value(left), 70);
    EXPECT_DOUBLE_EQ(solver.value(right), 120); // pushed by >= 50, beats the weak 100
}

TEST(LayoutSolver, HigherPriorityWins)
{
    struct Case {
        double first, second;
        double expected;
    };
    const Case cases[] = {
        { 750, 250, 40 },
        { 250, 750, 90 },
        { 999, 1, 40 },
        { 500, 501, 90 },
    };
    for (const auto& c : cases) {
        LayoutSolver solver;
        auto x = solver.addVariable();
        ASSERT_TRUE(solver.addConstraint(1, on(x, -40, R::Equal, c.first)));
        ASSERT_TRUE(solver.addConstraint(2, on(x, -90, R::Equal, c.second)));
        EXPECT_DOUBLE_EQ(solver.value(x), c.expected) << c.first << " vs " << c.second;
    }
}

TEST(LayoutSolver, ConflictingRequiredConstraintIsRefusedAndChangesNothing)
{
    LayoutSolver solver;
    auto x = solver.addVariable();
    auto y = solver.addVariable();
    ASSERT_TRUE(solver.addConstraint(1, on(x, -10, R::Equal)));
    ASSERT_TRUE(solver.addConstraint(2, between(y, x, -5, R::Equal)));
    EXPECT_FALSE(solver.addConstraint(3, on(y, -30, R::Equal)));
    EXPECT_FALSE(solver.hasConstraint(3));
    EXPECT_DOUBLE_EQ(solver.value(x), 10);
    EXPECT_DOUBLE_EQ(solver.value(y), 15);
}

TEST(LayoutSolver, ConstantEditsMatchASolveFromScratch)
{
    // A chain a -> b -> c with a weak preference; after each edit the result
    // must equal a fresh solver given the same constraints.
    auto build = [](LayoutSolver& solver, const std::array<LayoutSolver::Variable, 3>& v, double gap, double start) {
        ASSERT_TRUE(solver.addConstraint(1, on(v[0], -start, R::Equal)));
        ASSERT_TRUE(solver.addConstraint(2, between(v[1], v[0], -gap, R::GreaterThanOrEqual)));
        ASSERT_TRUE(solver.addConstraint(3, between(v[2], v[1], -gap, R::Equal)));
        ASSERT_TRUE(solver.addConstraint(4, on(v[2], -100, R::Equal, 500)));
        ASSERT_TRUE(solver.addConstraint(5, on(v[1], 0, R::LessThanOrEqual, 750)));
    };
    LayoutSolver edited;
    std::array<LayoutSolver::Variable, 3> ev { edited.addVariable(), edited.addVariable(), edited.addVariable() };
    build(edited, ev, 10, 0);
    const std::pair<double, double> edits[] = { { 10, 20 }, { 30, 20 }, { 60, -5 }, { 0, 0 }, { 45, 80 } };
    for (const auto& [gap, start] : edits) {
        ASSERT_TRUE(edited.setConstant(2, -gap));
        ASSERT_TRUE(edited.setConstant(3, -gap));
        ASSERT_TRUE(edited.setConstant(1, -start));
        LayoutSolver fresh;
        std::array<LayoutSolver::Variable, 3> fv { fresh.addVariable(), fresh.addVariable(), fresh.addVariable() };
        build(fresh, fv, gap, start);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(edited.value(ev[i]), fresh.value(fv[i]), 1e-9) << "gap " << gap << " start " << start << " v" << i;
    }
}

TEST(LayoutSolver, ConflictingConstantEditIsRefusedAndKeepsTheOldSolution)
{
    LayoutSolver solver;
    auto x = solver.addVariable();
    ASSERT_TRUE(solver.addConstraint(1, on(x, -50, R::LessThanOrEqual)));   // x <= 50
    ASSERT_TRUE(solver.addConstraint(2, on(x, -20, R::GreaterThanOrEqual))); // x >= 20
    ASSERT_TRUE(solver.addConstraint(3, on(x, -40, R::Equal, 250)));
    EXPECT_DOUBLE_EQ(solver.value(x), 40);
    EXPECT_FALSE(solver.setConstant(2, -60)); // x >= 60 cannot hold with x <= 50
    EXPECT_DOUBLE_EQ(solver.value(x), 40);
    ASSERT_TRUE(solver.setConstant(2, -45));
    EXPECT_DOUBLE_EQ(solver.value(x), 45);
    // A redundant required equality moved off its twin conflicts too.
    ASSERT_TRUE(solver.addConstraint(4, on(x, -45, R::Equal)));
    ASSERT_TRUE(solver.addConstraint(5, on(x, -45, R::Equal)));
    EXPECT_FALSE(solver.setConstant(5, -46));
    EXPECT_DOUBLE_EQ(solver.value(x), 45);
    solver.removeConstraint(4);
    ASSERT_TRUE(solver.setConstant(5, -48));
    EXPECT_DOUBLE_EQ(solver.value(x), 48);
}
