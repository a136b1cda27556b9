#include "terminal/terminal_app.h"

#include "platform/ui/memory_warning.h"

int main(int argc, char** argv)
{
    // The system around the application: it warns the application when the
    // process grows past its share of memory, as a phone warns its apps.
    sprout::platform::watchResidentMemory();
    return sprout::runTerminal(argc, argv);
}
