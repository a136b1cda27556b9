#include "platform/foundation/paths.h"

#include <cstring>
#include <iostream>

namespace {

void printHelp()
{
    std::cout <<
        "sprout - the kindergarten-and-family application, headless.\n"
        "\n"
        "Usage: sprout [--help | --version]\n"
        "\n"
        "Prepares the data home (SPROUT_HOME, default ~/.local/share/sprout)\n"
        "and prints the version. The service layer is built, the screens are\n"
        "not: this binary does not yet sign in, sync or show any screen.\n";
}

}

int main(int argc, char** argv)
{
    using namespace sprout::platform;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "sprout " << appVersion() << "\n";
            return 0;
        }
        std::cerr << "sprout: unknown option " << argv[i] << "\n";
        printHelp();
        return 2;
    }
    if (!ensureDataHome()) {
        std::cerr << "sprout: cannot create the data home " << dataHome() << "\n";
        return 1;
    }
    std::cout << "sprout " << appVersion() << "\n"
              << "data home: " << dataHome().string() << "\n";
    return 0;
}
