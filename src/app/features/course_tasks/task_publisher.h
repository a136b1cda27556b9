#pragma once

#include "platform/ui/forward.h"

#include <functional>

namespace sprout {

// Whether this build has the task publisher (it stands on the general
// composer in common).
bool taskPublisherAvailable();
// Pushes the task publisher for the current class on the screen's stack,
// without animation; `refreshHandler` runs once the task is published.
void pushTaskPublisher(platform::UIViewController& from, std::function<void()> refreshHandler);

}
