#include "terminal/terminal_app.h"

int main(int argc, char** argv)
{
    return sprout::runTerminal(argc, argv);
}
