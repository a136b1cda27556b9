#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// Configuration values by key: an in-process override (tests), then the
// environment variable SPROUT_<KEY> (key in upper snake case: "apiHost" is
// SPROUT_API_HOST), then SPROUT_HOME/settings.json, then the caller's
// compiled-in default. Values that are secrets are never logged.
//
// settings.json is one flat JSON object from key to text; numbers and
// Booleans are accepted and kept as their text ("80", "true"). A file that is
// not such an object is reported in the log and ignored as a whole; a member
// of another kind is reported and skipped. The file is read at the first
// lookup and again after reset() or when SPROUT_HOME points elsewhere.
//
// Every method may be called from any thread.
class Settings {
public:
    static Settings& shared();

    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    std::optional<std::string> value(std::string_view key) const;
    std::string value(std::string_view key, std::string_view fallback) const;

    // The value as it may appear in a log: "***" for a secret key, the value
    // itself otherwise, "(unset)" when the key has no value.
    std::string loggableValue(std::string_view key) const;

    // Overrides a key in this process (tests, and the app's own start-up).
    void set(std::string_view key, std::string_view value);
    void clear(std::string_view key);
    // Forgets the overrides and rereads settings.json on the next lookup.
    void reset();

    // The environment variable name of a key: "apiHost" -> "SPROUT_API_HOST".
    static std::string environmentName(std::string_view key);

    // True for keys whose values must never be logged: any key that contains
    // "secret", "salt", "privateKey" or "password", in any letter case and
    // with or without "_" between words.
    static bool isSecretKey(std::string_view key);

private:
    using Values = std::map<std::string, std::string, std::less<>>;

    const Values& fileValuesLocked() const;

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    Values m_overrides;
    mutable std::optional<Values> m_fileValues;
    mutable std::filesystem::path m_filePath;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Settings;
}
