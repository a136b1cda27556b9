#pragma once

#include "platform/foundation/clock.h"

#include <functional>
#include <memory>

namespace sprout::platform {

class DispatchQueue;
using Task = std::function<void()>;

// Tells when a set of work items has finished. Copies share one group, so a
// task may capture the group by value.
class DispatchGroup {
public:
    DispatchGroup();

    // One work item begins; each enter() needs exactly one leave().
    void enter();
    void leave();

    // Runs the task on the queue as one work item of the group.
    void async(DispatchQueue& queue, Task task);
    // Hands the task to the queue once every item has left (at once when
    // none is running). Each notify() is delivered once.
    void notify(DispatchQueue& queue, Task task);

    // Blocks until every item has left; false when the timeout passed first.
    // On the main thread it pumps the main run loop meanwhile, so items that
    // need the main queue (or, in deterministic mode, the pump itself) can
    // finish.
    [[nodiscard]] bool wait(Duration timeout);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}
