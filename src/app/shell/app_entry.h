#pragma once

#include "platform/ui/application.h"

#include <memory>

namespace sprout {

// Starts the application as the platform starts it on a phone: makes the
// application delegate, registers it with the application and lets it finish
// launching, so its window and first screen stand when this returns. Main
// thread only; the caller then runs (or, in tests, pumps) the main run loop.
std::shared_ptr<platform::UIApplicationDelegate> startApplication();

}
