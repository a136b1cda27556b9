#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// The application's user defaults: typed values by key (texts, 64-bit
// integers, floating point numbers, Booleans, bytes, arrays and dictionaries,
// held as JSON; bytes as JSON binary values), kept in a private (0600) JSON
// file and written atomically whenever a value changes, so nothing set is
// lost when the process ends. Keys are kept verbatim.
//
// Lookups fall back to the registration domain (registerDefaults), which is
// never written to the file. Every method may be called from any thread.
class UserDefaults {
public:
    // The store of the data home, in Library/Preferences/defaults.json,
    // created on first use. When the data home has moved since (each test
    // has its own), it reads the file of the new one and forgets the values
    // of the old; the registered defaults stay.
    static UserDefaults& standard();
    static std::filesystem::path standardPath();

    // A store over the file at path, read now. A file that cannot be
    // understood is moved aside (see setAsideDamagedFile) and the store
    // starts empty; both are logged.
    explicit UserDefaults(std::filesystem::path path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The stored value, else the registered default, else nullopt.
    std::optional<nlohmann::json> objectForKey(std::string_view key) const;
    // A text as it is, a number as its decimal text ("42", "1.5"), a Boolean
    // as "1" or "0"; nullopt for anything else.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // A number (truncated toward zero), a Boolean as 1 or 0, or the leading
    // number of a text ("12abc" is 12); 0 for anything else.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    // A Boolean, a number other than 0, or a text starting with "Y", "y",
    // "T", "t" or a digit 1 to 9 (after blanks, a sign and leading zeros).
    bool boolForKey(std::string_view key) const;
    std::optional<std::vector<std::uint8_t>> dataForKey(std::string_view key) const;
    // The value when it is a JSON array, or object, respectively.
    std::optional<nlohmann::json> arrayForKey(std::string_view key) const;
    std::optional<nlohmann::json> dictionaryForKey(std::string_view key) const;

    // Stores the value; a null value removes the key.
    void setObject(std::string_view key, const nlohmann::json& value);
    void setString(std::string_view key, std::string_view value);
    void setInteger(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value);
    void setFloat(std::string_view key, float value);
    void setBool(std::string_view key, bool value);
    void setData(std::string_view key, std::span<const std::uint8_t> bytes);
    void removeObjectForKey(std::string_view key);

    // Adds defaults (a JSON object) that lookups fall back to in this process;
    // a later registration of a key replaces the earlier one.
    void registerDefaults(const nlohmann::json& defaults);

    // Writes what the file does not hold yet (after a failed write). Returns
    // false when the file cannot be written.
    [[nodiscard]] bool synchronize();
    // Drops what is held in memory and reads the file again.
    void reload();

private:
    const nlohmann::json* findLocked(std::string_view key) const;
    void storeLocked(std::string_view key, nlohmann::json value);
    bool writeLocked();
    void loadLocked();

    // Points the store at the file, reading it, when it is another one.
    void follow(const std::filesystem::path& path);

    mutable std::mutex m_mutex;
    // guarded by m_mutex (initialised with "=": braces would make arrays)
    std::filesystem::path m_path;
    nlohmann::json m_values = nlohmann::json::object();
    nlohmann::json m_registered = nlohmann::json::object();
    bool m_dirty { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UserDefaults;
}
