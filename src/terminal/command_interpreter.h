#pragma once

#include <string>
#include <vector>

namespace sprout {

// What one command did.
struct CommandOutcome {
    bool done { true };       // false: the step could not be done; nothing changed
    bool quit { false };      // the person asked to leave
    bool showScreen { true }; // print the screen after it
    std::string message;      // one line: why it failed, or what it answers (help)
};

// Splits a command line into words; "double quotes" keep spaces and \" a
// quote. Unbalanced quotes leave the rest as one word.
std::vector<std::string> splitCommandLine(const std::string& line);

// Runs the terminal's commands against the key window, on the main thread.
// Every command has a long and a short name; `help` lists them. A command
// that cannot be done says why in one line and changes nothing.
class CommandInterpreter {
public:
    CommandOutcome execute(const std::string& line);
    // The line as it may be echoed and kept in the history: text typed into
    // a password field is masked. Asked before the line runs.
    std::string recordable(const std::string& line) const;

    static std::string helpText();
};

}
