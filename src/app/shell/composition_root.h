#pragma once

#include <string>
#include <vector>

namespace sprout {

// The composition root: installs every hook and source the lower layers
// leave to the application (the error mapping's sign-out, note and confirm
// panel; the push routing's class switch, dashboard and tab indexes; the
// synchronisation's hand-offs; the push client id; the REST session key; the
// current account) and registers every storyboard scene of the shell and the
// areas. The binary and the screen tests both start through it. Main thread;
// calling it again installs the same again.
void composeApplication();

// The names of the hooks that are unset now (empty after composeApplication).
std::vector<std::string> unsetApplicationHooks();

}
