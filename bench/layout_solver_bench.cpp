// What a constrained screen costs in the layout pass: solving its
// constraints from nothing, and solving again after one constant moves (as
// a keyboard or a growing text input moves one constraint). The re-solve
// must stay a small fraction of the full solve; the full solve at 100 and
// 1,000 constraints shows how it grows.
#include "platform/ui/layout_constraint.h"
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
BENCHMARK(BM_FullSolve)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ResolveAfterOneConstant(benchmark::State& state)
{
    ConstrainedScreen screen(state.range(0));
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

}

BENCHMARK_MAIN();
