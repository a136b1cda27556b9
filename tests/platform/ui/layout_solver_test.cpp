#include "platform/ui/layout_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A constraint as the model tests keep it, to rebuild a fresh solver from.
struct Kept {
    LayoutSolver::ConstraintId id;
    LayoutSolver::Constraint constraint;
};

// Values of a fresh solver given the constraints in id order.
std::vector<double> solvedFromScratch(const std::vector<Kept>& kept, size_t variables)
{
    LayoutSolver fresh;
    std::vector<LayoutSolver::Variable> v;
    for (size_t i = 0; i < variables; ++i)
        v.push_back(fresh.addVariable());
    for (const Kept& k : kept)
        EXPECT_TRUE(fresh.addConstraint(k.id, k.constraint)) << "constraint " << k.id;
    std::vector<double> values;
    for (auto x : v)
        values.push_back(fresh.value(x));
    return values;
}

}

TEST(LayoutSolver, RemovalsInAnyOrderLeaveWhatAFreshSolverFinds)
{
    // Rows that share symbols: removing one must take its marker out of
    // every row that holds it, whether the marker is basic or not.
    const std::vector<std::vector<LayoutSolver::ConstraintId>> orders = {
        { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 }, { 3, 1, 5, 2, 6, 4 }, { 2, 4, 6, 1, 3, 5 },
    };
    for (const auto& order : orders) {
        LayoutSolver solver;
        std::array<LayoutSolver::Variable, 3> v { solver.addVariable(), solver.addVariable(), solver.addVariable() };
        std::vector<Kept> kept = {
            { 1, on(v[0], -10, R::Equal) },
            { 2, between(v[1], v[0], -20, R::GreaterThanOrEqual) },
            { 3, between(v[2], v[1], -30, R::Equal) },
            { 4, on(v[2], -200, R::LessThanOrEqual) },
            { 5, on(v[1], -100, R::Equal, 500) },
            { 6, on(v[0], -40, R::Equal, 250) },
        };
        // Faint wishes that stay, so that what is left has one best solution.
        const std::vector<Kept> faint = {
            { 101, on(v[0], 0, R::Equal, 10) }, { 102, on(v[1], 0, R::Equal, 20) }, { 103, on(v[2], 0, R::Equal, 30) },
        };
        kept.insert(kept.end(), faint.begin(), faint.end());
        for (const Kept& k : kept)
            ASSERT_TRUE(solver.addConstraint(k.id, k.constraint));
        for (auto id : order) {
            solver.removeConstraint(id);
            std::erase_if(kept, [id](const Kept& k) { return k.id == id; });
            ASSERT_TRUE(solver.indexIsConsistent()) << "after removing " << id;
            auto expected = solvedFromScratch(kept, 3);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(solver.value(v[i]), expected[i], 1e-9) << "after removing " << id << ", v" << i;
        }
        EXPECT_EQ(solver.constraintCount(), faint.size());
    }
}

TEST(LayoutSolver, AnEditedWishMovesBetweenRequiredBoundsAndStrongerWishes)
{
    // A weak equality whose constant moves on every step, as a dragged edge:
    // held by required bounds and overruled by a stronger wish where they
    // disagree.
    LayoutSolver solver;
    auto x = solver.addVariable();
    auto y = solver.addVariable();
    ASSERT_TRUE(solver.addConstraint(1, on(x, 0, R::GreaterThanOrEqual)));
    ASSERT_TRUE(solver.addConstraint(2, on(x, -300, R::LessThanOrEqual)));
    ASSERT_TRUE(solver.addConstraint(3, between(y, x, -50, R::Equal)));
    ASSERT_TRUE(solver.addConstraint(4, on(y, -120, R::LessThanOrEqual, 750)));
    ASSERT_TRUE(solver.addConstraint(5, on(x, 0, R::Equal, 250)));
    struct Step {
        double wish;
        double x;
    };
    const Step steps[] = { { 30, 30 }, { 60, 60 }, { 100, 70 }, { -40, 0 }, { 500, 70 }, { 10, 10 } };
    for (const Step& step : steps) {
        ASSERT_TRUE(solver.setConstant(5, -step.wish));
        EXPECT_NEAR(solver.value(x), step.x, 1e-9) << "wish " << step.wish;
        EXPECT_NEAR(solver.value(y), step.x + 50, 1e-9) << "wish " << step.wish;
        ASSERT_TRUE(solver.indexIsConsistent());
    }
    // Without the stronger wish the edit reaches the required bound.
    solver.removeConstraint(4);
    ASSERT_TRUE(solver.setConstant(5, -500));
    EXPECT_NEAR(solver.value(x), 300, 1e-9);
}

TEST(LayoutSolver, AVariableWhoseLastRowGoesCanBeConstrainedAgain)
{
    LayoutSolver solver;
    auto x = solver.addVariable();
    auto y = solver.addVariable();
    // y's row is the only one that holds x.
    ASSERT_TRUE(solver.addConstraint(1, between(y, x, -10, R::Equal)));
    ASSERT_TRUE(solver.addConstraint(2, on(y, -25, R::Equal)));
    EXPECT_DOUBLE_EQ(solver.value(x), 15);
    solver.removeConstraint(2);
    solver.removeConstraint(1);
    ASSERT_TRUE(solver.indexIsConsistent());
    EXPECT_DOUBLE_EQ(solver.value(x), 0) << "unconstrained again";
    ASSERT_TRUE(solver.addConstraint(3, on(x, -7, R::Equal)));
    ASSERT_TRUE(solver.addConstraint(4, between(y, x, -1, R::GreaterThanOrEqual)));
    ASSERT_TRUE(solver.addConstraint(5, on(y, 0, R::Equal, 250)));
    EXPECT_DOUBLE_EQ(solver.value(x), 7);
    EXPECT_DOUBLE_EQ(solver.value(y), 8);
    ASSERT_TRUE(solver.indexIsConsistent());
}

TEST(LayoutSolver, RandomEditsMatchASolveFromScratch)
{
    // Adds, removals and constant edits of required and weak constraints at
    // random, each checked against a fresh solver of what is left. Every
    // variable has a weak wish of its own priority, so the best solution is
    // one and the same for both.
    constexpr size_t kVariables = 6;
    for (uint32_t seed : { 1u, 7u, 42u, 2026u }) {
        uint32_t state = seed;
        auto next = [&state](uint32_t bound) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % bound;
        };
        LayoutSolver solver;
        std::vector<LayoutSolver::Variable> v;
        for (size_t i = 0; i < kVariables; ++i)
            v.push_back(solver.addVariable());
        std::vector<Kept> kept;
        std::vector<double> known(kVariables);
        std::vector<LayoutSolver::Variable> changed;
        LayoutSolver::ConstraintId nextId = 1;
        for (size_t i = 0; i < kVariables; ++i) {
            Kept wish { nextId++, on(v[i], -double(10 * i), R::Equal, 10 + 13 * double(i)) };
            ASSERT_TRUE(solver.addConstraint(wish.id, wish.constraint));
            kept.push_back(wish);
        }
        for (int step = 0; step < 120; ++step) {
            uint32_t action = next(10);
            if (action < 5) {
                auto a = v[next(kVariables)];
                auto b = v[next(kVariables)];
                R relation = std::array { R::Equal, R::LessThanOrEqual, R::GreaterThanOrEqual }[next(3)];
                double priority = next(3) == 0 ? LayoutSolver::kRequired : 200 + 7 * double(nextId % 100);
                double constant = double(next(200)) - 100;
                LayoutSolver::Constraint c = a == b ? on(a, constant, relation, priority) : between(a, b, constant, relation, priority);
                Kept k { nextId++, c };
                if (solver.addConstraint(k.id, k.constraint))
                    kept.push_back(k);
                else
                    EXPECT_EQ(priority, LayoutSolver::kRequired) << "only required constraints are refused";
            } else if (action < 8 && kept.size() > kVariables) {
                size_t index = kVariables + next(uint32_t(kept.size() - kVariables));
                solver.removeConstraint(kept[index].id);
                kept.erase(kept.begin() + long(index));
            } else if (!kept.empty()) {
                Kept& k = kept[next(uint32_t(kept.size()))];
                double constant = double(next(200)) - 100;
                if (solver.setConstant(k.id, constant))
                    k.constraint.constant = constant;
            }
            ASSERT_TRUE(solver.indexIsConsistent()) << "seed " << seed << " step " << step;
            // A caller that keeps the values reads again only those the
            // solver lists as changed, and must end up with the same.
            if (solver.takeChangedVariables(changed)) {
                for (auto x : changed)
                    known[std::find(v.begin(), v.end(), x) - v.begin()] = solver.value(x);
            } else {
                for (size_t i = 0; i < kVariables; ++i)
                    known[i] = solver.value(v[i]);
            }
            auto expected = solvedFromScratch(kept, kVariables);
            for (size_t i = 0; i < kVariables; ++i) {
                ASSERT_NEAR(solver.value(v[i]), expected[i], 1e-6) << "seed " << seed << " step " << step << " v" << i;
                ASSERT_NEAR(known[i], expected[i], 1e-6) << "kept value, seed " << seed << " step " << step << " v" << i;
            }
        }
    }
}

TEST(LayoutSolver, AChainOfRequiredEqualitiesStaysRightThroughRemovalsAndEdits)
{
    // tops[i] = tops[i - 1] + 40, tops[0] = 5: the shape of a column of
    // rows, each below the one before. Removing or first editing one of
    // these solves the rest again; a second edit works in place. Each step
    // is checked against a fresh solver of what is left.
    constexpr size_t kRows = 8;
    enum class Op { Remove, Edit, Add };
    struct Step {
        Op op;
        LayoutSolver::ConstraintId id;
        double constant;
        bool accepted;
        size_t row { 0 }; // the top an added constraint holds
    };
    const Step steps[] = {
        { Op::Edit, 1, -9, true },         // the first top, first edit
        { Op::Edit, 1, -12, true },        // and again, in place
        { Op::Remove, 4, 0, true },        // a link in the middle: the rows below fall to their wishes
        { Op::Edit, 6, -25, true },        // a link below the gap
        { Op::Add, 50, -300, false, 2 },   // tops[2] == 300 fights the chain from the anchor
        { Op::Edit, 6, -25.5, true },
        { Op::Add, 51, -130, true, 3 },    // tops[3] == 130 takes up the gap's freedom
        { Op::Remove, 1, 0, true },        // the anchor goes: tops[3] holds the chain up
        { Op::Edit, 51, -140, true },
        { Op::Remove, 51, 0, true },
    };
    LayoutSolver solver;
    std::vector<LayoutSolver::Variable> tops;
    for (size_t i = 0; i < kRows; ++i)
        tops.push_back(solver.addVariable());
    std::vector<Kept> kept;
    kept.push_back({ 1, on(tops[0], -5, R::Equal) });
    for (size_t i = 1; i < kRows; ++i)
        kept.push_back({ LayoutSolver::ConstraintId(i + 1), between(tops[i], tops[i - 1], -40, R::Equal) });
    // Faint wishes of their own strength, so that what is left has one best solution.
    for (size_t i = 0; i < kRows; ++i)
        kept.push_back({ LayoutSolver::ConstraintId(100 + i), on(tops[i], -double(i), R::Equal, 10 + 11 * double(i)) });
    for (const Kept& k : kept)
        ASSERT_TRUE(solver.addConstraint(k.id, k.constraint));
    size_t number = 0;
    for (const Step& step : steps) {
        ++number;
        std::vector<double> before;
        for (auto top : tops)
            before.push_back(solver.value(top));
        auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.id == step.id; });
        bool accepted = true;
        switch (step.op) {
        case Op::Remove:
            solver.removeConstraint(step.id);
            kept.erase(found);
            break;
        case Op::Edit:
            accepted = solver.setConstant(step.id, step.constant);
            if (accepted)
                found->constraint.constant = step.constant;
            break;
        case Op::Add: {
            Kept added { step.id, on(tops[step.row], step.constant, R::Equal) };
            accepted = solver.addConstraint(added.id, added.constraint);
            if (accepted)
                kept.push_back(added);
            break;
        }
        }
        ASSERT_EQ(accepted, step.accepted) << "step " << number;
        ASSERT_TRUE(solver.indexIsConsistent()) << "step " << number;
        auto expected = solvedFromScratch(kept, kRows);
        for (size_t i = 0; i < kRows; ++i) {
            EXPECT_NEAR(solver.value(tops[i]), expected[i], 1e-9) << "step " << number << ", top " << i;
            if (!accepted) {
                EXPECT_NEAR(solver.value(tops[i]), before[i], 1e-9) << "a refused step moved top " << i;
            }
        }
    }
}

TEST(LayoutSolver, EditableAndPlainRequiredEqualitiesReachTheSameSolutions)
{
    // The same column built twice, once with every equality editable from
    // the start (its marker in the rows) and once plain; the same edits,
    // refusals included, must leave the same values.
    const std::pair<LayoutSolver::ConstraintId, double> edits[] = {
        { 1, -20 }, { 2, -15 }, { 3, -500 }, { 2, -30 }, { 1, 0 }, { 3, -70 },
    };
    struct Column {
        LayoutSolver solver;
        std::array<LayoutSolver::Variable, 3> v {};
        explicit Column(bool editable)
        {
            for (auto& x : v)
                x = solver.addVariable();
            auto equality = [editable](LayoutSolver::Constraint c) {
                c.editable = editable;
                return c;
            };
            EXPECT_TRUE(solver.addConstraint(1, equality(on(v[0], -10, R::Equal))));
            EXPECT_TRUE(solver.addConstraint(2, equality(between(v[1], v[0], -40, R::Equal))));
            EXPECT_TRUE(solver.addConstraint(3, equality(between(v[2], v[1], -40, R::Equal))));
            EXPECT_TRUE(solver.addConstraint(4, on(v[2], -200, R::LessThanOrEqual)));
        }
    };
    Column editable(true);
    Column plain(false);
    for (const auto& [id, constant] : edits) {
        bool a = editable.solver.setConstant(id, constant);
        bool b = plain.solver.setConstant(id, constant);
        EXPECT_EQ(a, b) << "constraint " << id << " to " << constant;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(editable.solver.value(editable.v[i]), plain.solver.value(plain.v[i]), 1e-9)
                << "constraint " << id << " to " << constant << ", v" << i;
    }
    // v2 = v0 + 30 + 70 <= 200 refuses v0 at 150.
    EXPECT_FALSE(plain.solver.setConstant(1, -150));
    EXPECT_NEAR(plain.solver.value(plain.v[0]), 0, 1e-9);
}
