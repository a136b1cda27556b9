/*
 * Keeps delayed tasks on a simulated clock that moves only when uiAdvanceClock is called, which
 * runs the due ones inside that call.
 */
#include "platform/ui/schedule.h"

#include <map>
#include <utility>

namespace sprout::platform {

namespace {

struct Pending {
    double now { 0 };
    // Ordered by due time, then by the order of scheduling.
    std::multimap<double, std::function<void()>> tasks;
};

Pending& pending()
{
    static Pending state;
    return state;
}

}

void uiPerformAfter(double seconds, std::function<void()> task)
{
    auto& state = pending();
    state.tasks.emplace(state.now + (seconds > 0 ? seconds : 0), std::move(task));
}

double uiClockNow()
{
    return pending().now;
}

void uiAdvanceClock(double seconds)
{
    auto& state = pending();
    double target = state.now + seconds;
    while (!state.tasks.empty() && state.tasks.begin()->first <= target) {
        // Taken out before it runs, so the task can itself schedule more.
        auto node = state.tasks.extract(state.tasks.begin());
        // Delays chain from the due time: advancing 5 from 0, a task due at 2 that schedules
        // another after 1 has it run at 3.
        state.now = node.key();
        node.mapped()();
    }
    state.now = target;
}

}
