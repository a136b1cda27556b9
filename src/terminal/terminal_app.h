#pragma once

namespace sprout {

// The `sprout` binary: reads the options, points the application at a
// server (or starts the demo back end), starts the application and takes a
// person's commands (or a script's) until quit or the end of the input,
// printing the screen after each. The process's exit status: 0, 1 when a
// script step could not be done or start-up failed, 2 for bad options.
int runTerminal(int argc, char** argv);

}
