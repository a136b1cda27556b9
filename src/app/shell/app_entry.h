#pragma once

#include "platform/ui/application.h"

#include <memory>

namespace sprout {

// Starts the application as the platform starts it on a phone: makes the
// application delegate, registers it with the application and lets it finish
// launching, so its window and first screen stand when this returns. Main
// thread only; the caller then runs (or, in tests, pumps) the main run loop.
std::shared_ptr<platform::UIApplicationDelegate> startApplication();

// Readies, on the calling thread, what the first screen needs that belongs
// to no screen: the character sets ICU builds the first time any regular
// expression is compiled (the links in a list of shows) and its calendar
// and time zone data. Meant for a thread of its own while startApplication
// runs; the screens find it done, or wait for what is under way.
void prepareFirstScreen();

}
