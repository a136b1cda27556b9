#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sprout::platform {

// Every hook a lower layer leaves for an upper one to fill (the error
// mapping's sign-out note, the routing to the dashboard, the audio-book
// pause, ...) declares itself here where it is defined, with a check of
// whether it is set. Start-up fills them; unset() names those still empty,
// so a hook added later cannot be forgotten by the test that keeps it empty.
class OpenHooks {
public:
    static OpenHooks& shared();

    // Returns true, so a definition can declare its hook as a file-level
    // constant's initialiser.
    bool declare(std::string name, std::function<bool()> isSet);
    std::vector<std::string> names() const;
    std::vector<std::string> unset() const;

private:
    struct Hook {
        std::string name;
        std::function<bool()> isSet;
    };
    std::vector<Hook> m_hooks;
};

}
