// What a constrained screen costs in the layout pass: solving its
// constraints from nothing, and solving again after one constant moves (as
// a keyboard or a growing text input moves one constraint). The re-solve
// must stay a small fraction of the full solve; the full solve at 100, 1,000
// and 2,000 constraints shows how it grows (targets: 1,000 within 5 ms,
// 2,000 within 2.5 times 1,000). The same column handed to the solver alone
// is the floor under the engine's re-solve (target: the engine within twice
// the solver's own). A required equality's first edit solves everything
// again once (it keeps no marker in the rows until edited), so both
// re-solve benchmarks make one edit before they time the ones after.
#include "platform/ui/layout_constraint.h"
#include "platform/ui/layout_solver.h"
#include "platform/ui/view.h"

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

// The screen's column as the engine hands it to the solver: the root pinned,
// each row's left, top, width and height with the same four constraints
// and sizes kept from going below zero. A re-solve moves the first top and
// reads every row's frame back, as the engine must.
void BM_SolverAloneResolveAfterOneConstant(benchmark::State& state)
{
    using R = LayoutSolver::Relation;
    LayoutSolver solver;
    LayoutSolver::ConstraintId id = 1;
    auto add = [&](std::vector<LayoutSolver::Term> terms, double constant, R relation, double priority = LayoutSolver::kRequired) {
        (void)solver.addConstraint(id++, { std::move(terms), constant, relation, priority });
    };
    auto rootLeft = solver.addVariable(), rootTop = solver.addVariable(), rootWidth = solver.addVariable();
    auto rootHeight = solver.addVariable();
    add({ { rootLeft, 1 } }, 0, R::Equal);
    add({ { rootTop, 1 } }, 0, R::Equal);
    add({ { rootWidth, 1 } }, -320, R::Equal);
    add({ { rootHeight, 1 } }, -100000, R::Equal);
    struct RowVariables {
        LayoutSolver::Variable left, top, width, height;
    };
    std::vector<RowVariables> rows;
    for (long long i = 0; i < state.range(0) / 4; ++i)
        rows.push_back({ solver.addVariable(), solver.addVariable(), solver.addVariable(), solver.addVariable() });
    for (const auto& row : rows) {
        add({ { row.width, 1 } }, 0, R::GreaterThanOrEqual);
        add({ { row.height, 1 } }, 0, R::GreaterThanOrEqual);
    }
    LayoutSolver::ConstraintId firstTop = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (i == 0) {
            firstTop = id;
            add({ { row.top, 1 }, { rootTop, -1 } }, -5, R::Equal);
        } else {
            add({ { row.top, 1 }, { rows[i - 1].top, -1 }, { rows[i - 1].height, -1 } }, -5, R::Equal);
        }
        add({ { row.left, 1 }, { rootLeft, -1 } }, -10, R::Equal);
        add({ { row.left, 1 }, { row.width, 1 }, { rootLeft, -1 }, { rootWidth, -1 } }, 10.0 + double(i % 7), R::LessThanOrEqual, 750);
        add({ { row.height, 1 } }, -30, R::Equal);
    }
    (void)solver.setConstant(firstTop, -7);
    double constant = 5;
    double sum = 0;
    for (auto _ : state) {
        constant = constant == 5 ? 9 : 5;
        (void)solver.setConstant(firstTop, -constant);
        for (const auto& row : rows)
            sum += solver.value(row.left) + solver.value(row.top) + solver.value(row.width) + solver.value(row.height);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SolverAloneResolveAfterOneConstant)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
