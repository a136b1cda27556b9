#pragma once

#include "platform/ui/application.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// Starts the application as the platform starts it on a phone: makes the
// application delegate, registers it with the application and lets it finish
// launching, so its window and first screen stand when this returns. Main
// thread only; the caller then runs (or, in tests, pumps) the main run loop.
std::shared_ptr<platform::UIApplicationDelegate> startApplication();

// Opens the store's system file where the data home's Documents/ leads, as
// the first screen will; when it cannot be opened, what a person is told
// (the application does not start without its store: a sign-in would be
// answered and then kept nowhere). Call once the server's host is chosen,
// as the file is named after it.
std::optional<std::string> storeUnavailable();

// Readies, on the calling thread, what the first screen needs that belongs
// to no screen: the character sets ICU builds the first time any regular
// expression is compiled (the links in a list of shows) and its calendar
// and time zone data. Meant for a thread of its own while startApplication
// runs; the screens find it done, or wait for what is under way.
void prepareFirstScreen();

}
