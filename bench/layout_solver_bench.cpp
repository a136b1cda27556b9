// What a constrained screen costs in the layout pass: solving its
// constraints from nothing, and solving again after one constant moves (as
// a keyboard or a growing text input moves one constraint). The re-solve
// must stay a small fraction of the full solve; the full solve at 100, 1,000
// and 2,000 constraints shows how it grows (targets: 1,000 within 5 ms,
// 2,000 within 2.5 times 1,000).
//
// The re-solves, each timing the same edit (the first row's top moved by
// four points, which moves every row below it) from the same tableau:
// - BM_ResolveAfterOneConstant: through the engine, as a screen has it: the
//   constant set, the pass run, every moved view's frame set.
// - BM_SolverAloneResolveAfterOneConstant: the floor (target: the engine
//   within twice this): the same constraints handed to the solver alone in
//   the engine's order and under ids in the engine's order, the edit, then
//   every row's four values read back.
// - BM_SolverAloneResolveReadingChanges: the same edit, then only the values
//   the solver lists as moved, as the engine reads them; the solver's
//   bookkeeping of moved values is paid here and not in the floor above.
// A required equality's first edit solves everything again once (it keeps
// no marker in the rows until edited), so every re-solve benchmark makes
// one edit before it times the ones after.
#include "platform/ui/layout_constraint.h"
#include "platform/ui/layout_solver.h"
#include "platform/ui/view.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace sprout::platform;

namespace {

using Attr = NSLayoutAttribute;
using Rel = NSLayoutRelation;

// A column of rows, four constraints each: both sides inset from the
// screen (one required, one a >= wish), a fixed height, and the top below
// the previous row; every row's top therefore hangs on the first one.
struct ConstrainedScreen {
    std::shared_ptr<UIView> root = UIView::make(CGRect(0, 0, 320, 100000));
    NSLayoutConstraintPtr firstTop;

    explicit ConstrainedScreen(long long constraints)
    {
        std::shared_ptr<UIView> previous;
        for (long long i = 0; i < constraints / 4; ++i) {
            auto row = UIView::make();
            row->setTranslatesAutoresizingMaskIntoConstraints(false);
            root->addSubview(row);
            auto top = previous
                ? NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, previous, Attr::Bottom, 1, 5)
                : NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, root, Attr::Top, 1, 5);
            if (!previous)
                firstTop = top;
            auto wish = NSLayoutConstraint::constraintWithItem(row, Attr::Right, Rel::LessThanOrEqual, root, Attr::Right, 1, -10.0 - double(i % 7));
            wish->setPriority(UILayoutPriorityDefaultHigh);
            root->addConstraints({
                top,
                NSLayoutConstraint::constraintWithItem(row, Attr::Left, Rel::Equal, root, Attr::Left, 1, 10),
                wish,
                NSLayoutConstraint::constraintWithItem(row, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 30),
            });
            previous = row;
        }
    }
};

void BM_FullSolve(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<ConstrainedScreen>(state.range(0));
        state.ResumeTiming();
        screen->root->layoutIfNeeded();
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["constraints"] = double(state.range(0));
}
BENCHMARK(BM_FullSolve)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ResolveAfterOneConstant(benchmark::State& state)
{
    ConstrainedScreen screen(state.range(0));
    screen.root->layoutIfNeeded();
    screen.firstTop->setConstant(7);
    screen.root->setNeedsLayout();
    screen.root->layoutIfNeeded();
    double constant = 5;
    for (auto _ : state) {
        constant = constant == 5 ? 9 : 5;
        screen.firstTop->setConstant(constant);
        screen.root->setNeedsLayout();
        screen.root->layoutIfNeeded();
    }
    benchmark::DoNotOptimize(screen.root->subviews().back()->frame());
}
BENCHMARK(BM_ResolveAfterOneConstant)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The screen's column as the engine hands it to the solver, in the same
// order and under ids in the same order (so that the rebuild of the first
// edit leaves the same tableau): the root's frame pinned by editable
// equalities, each row's width and height kept from going below zero, then
// the screen's four constraints per row by their serials.
struct SolverColumn {
    using R = LayoutSolver::Relation;
    struct RowVariables {
        LayoutSolver::Variable left, top, width, height;
    };
    static constexpr LayoutSolver::ConstraintId kInternal = LayoutSolver::ConstraintId(1) << 62;

    LayoutSolver solver;
    std::vector<RowVariables> rows;
    LayoutSolver::ConstraintId firstTop = 0;

    explicit SolverColumn(long long constraints)
    {
        LayoutSolver::ConstraintId internal = kInternal + 1, serial = 1;
        auto add = [&](LayoutSolver::ConstraintId id, std::vector<LayoutSolver::Term> terms, double constant, R relation,
                       double priority = LayoutSolver::kRequired, bool editable = false) {
            (void)solver.addConstraint(id, { std::move(terms), constant, relation, priority, editable });
        };
        auto rootLeft = solver.addVariable(), rootTop = solver.addVariable(), rootWidth = solver.addVariable();
        auto rootHeight = solver.addVariable();
        for (long long i = 0; i < constraints / 4; ++i)
            rows.push_back({ solver.addVariable(), solver.addVariable(), solver.addVariable(), solver.addVariable() });
        add(internal++, { { rootLeft, 1 } }, 0, R::Equal, LayoutSolver::kRequired, true);
        add(internal++, { { rootTop, 1 } }, 0, R::Equal, LayoutSolver::kRequired, true);
        add(internal++, { { rootWidth, 1 } }, -320, R::Equal, LayoutSolver::kRequired, true);
        add(internal++, { { rootHeight, 1 } }, -100000, R::Equal, LayoutSolver::kRequired, true);
        for (const auto& row : rows) {
            add(internal++, { { row.width, 1 } }, 0, R::GreaterThanOrEqual);
            add(internal++, { { row.height, 1 } }, 0, R::GreaterThanOrEqual);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            if (i == 0) {
                firstTop = serial;
                add(serial++, { { row.top, 1 }, { rootTop, -1 } }, -5, R::Equal);
            } else {
                add(serial++, { { row.top, 1 }, { rows[i - 1].top, -1 }, { rows[i - 1].height, -1 } }, -5, R::Equal);
            }
            add(serial++, { { row.left, 1 }, { rootLeft, -1 } }, -10, R::Equal);
            add(serial++, { { row.left, 1 }, { row.width, 1 }, { rootLeft, -1 }, { rootWidth, -1 } }, 10.0 + double(i % 7),
                R::LessThanOrEqual, 750);
            add(serial++, { { row.height, 1 } }, -30, R::Equal);
        }
        (void)solver.setConstant(firstTop, -7);
    }
};

// The floor as a caller without a list of changes has it: the edit, then
// every row's four values read back.
void BM_SolverAloneResolveAfterOneConstant(benchmark::State& state)
{
    SolverColumn column(state.range(0));
    double constant = 5;
    double sum = 0;
    for (auto _ : state) {
        constant = constant == 5 ? 9 : 5;
        (void)column.solver.setConstant(column.firstTop, -constant);
        for (const auto& row : column.rows)
            sum += column.solver.value(row.left) + column.solver.value(row.top) + column.solver.value(row.width)
                + column.solver.value(row.height);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SolverAloneResolveAfterOneConstant)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The lower floor, as the engine reads: the edit, then only the values the
// solver lists as moved.
void BM_SolverAloneResolveReadingChanges(benchmark::State& state)
{
    SolverColumn column(state.range(0));
    std::vector<LayoutSolver::Variable> changed;
    (void)column.solver.takeChangedVariables(changed);
    double constant = 5;
    double sum = 0;
    for (auto _ : state) {
        constant = constant == 5 ? 9 : 5;
        (void)column.solver.setConstant(column.firstTop, -constant);
        if (column.solver.takeChangedVariables(changed))
            for (LayoutSolver::Variable variable : changed)
                sum += column.solver.value(variable);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["moved"] = double(changed.size());
}
BENCHMARK(BM_SolverAloneResolveReadingChanges)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
