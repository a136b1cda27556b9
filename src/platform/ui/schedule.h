#pragma once

#include <functional>

namespace sprout::platform {

// The one place where the headless UI schedules later work (HUD hides,
// animation completions): on the main run loop, after a delay on its clock.
void uiPerformAfter(double seconds, std::function<void()> task);

// Now on the main run loop's clock, in seconds.
double uiClockNow();

// Until the run loop is wired in: runs the tasks that are due once the clock
// has moved on by the seconds, in time order.
void uiAdvanceClock(double seconds);

}
