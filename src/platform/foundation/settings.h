#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// Configuration values by key: an in-process override (tests), then the
// environment variable SPROUT_<KEY> (key in upper snake case: "apiHost" is
// SPROUT_API_HOST), then SPROUT_HOME/settings.json, then the caller's
// compiled-in default. Values that are secrets are never logged.
class Settings {
public:
    static Settings& shared();

    std::optional<std::string> value(std::string_view key) const;
    std::string value(std::string_view key, std::string_view fallback) const;

    // Overrides a key in this process (tests, and the app's own start-up).
    void set(std::string_view key, std::string_view value);
    void clear(std::string_view key);
    // Forgets the overrides and rereads settings.json on the next lookup.
    void reset();

    // The environment variable name of a key: "apiHost" -> "SPROUT_API_HOST".
    static std::string environmentName(std::string_view key);
};

}
