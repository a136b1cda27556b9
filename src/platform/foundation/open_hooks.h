#pragma once

#include <cstddef>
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
    // constant's initialiser. The name is a literal and the check a plain
    // function (a lambda without captures): declaring runs before main in
    // every program that links the hook, so it only keeps the two pointers,
    // and the names are read when asked for.
    template <std::size_t N>
    bool declare(const char (&name)[N], bool (*isSet)())
    {
        return add(name, isSet);
    }
    // Both in name order.
    std::vector<std::string> names() const;
    std::vector<std::string> unset() const;

private:
    struct Hook {
        const char* name;
        bool (*isSet)();
    };
    OpenHooks() = default;
    bool add(const char* name, bool (*isSet)());
    std::vector<Hook> hooks() const;

    std::vector<Hook> m_hooks;
};

}
