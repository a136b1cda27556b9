#include "terminal/terminal_app.h"

#include "platform/foundation/clock.h"
#include "platform/ui/memory_warning.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    // Before any thread reads local time (the first screen's warm-up, the
    // log's stamps).
    sprout::platform::settleLocalTimeZone();
    // The system around the application: it warns the application when the
    // process grows past its share of memory, as a phone warns its apps.
    sprout::platform::watchResidentMemory();
    const int code = sprout::runTerminal(argc, argv);
    // What is worth keeping is written by now: the store commits as it goes,
    // the log, settings and history are written when they change or by the
    // run's own end. Tearing down the screens, the singletons and the idle
    // threads would only make every exit wait (a phone ends an app the same
    // way), so the process ends here once what it printed is out.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}
