#pragma once

#include <functional>

namespace sprout::platform {

using Task = std::function<void()>;

// The main queue: tasks run in order on the main run loop's thread.
void dispatchAsyncMain(Task task);
// Runs the task on the main queue and waits until it has run. Called on the
// main thread it runs the task at once.
void dispatchSyncMain(Task task);
// The global concurrent queue of default priority.
void dispatchAsyncGlobal(Task task);
bool isMainThread();

}
