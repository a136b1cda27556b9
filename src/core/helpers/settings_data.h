#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Named settings kept as texts and mirrored to the property list
// "settings.xml" in the library folder. Setters change memory only; save()
// writes the file. Thread-safe.
class SettingsData {
public:
    using Items = std::map<std::string, std::string, std::less<>>;

    // The store of the data home, created on first use: defaults, then the
    // file's entries over them, then written back.
    static SettingsData& sharedInstance();
    static std::filesystem::path getFilePath();

    // Loads the store of the given file the way sharedInstance() does. A file
    // that is not a property-list dictionary is moved aside
    // ("settings.xml.damaged-<seconds>") and logged; the defaults are used.
    explicit SettingsData(std::filesystem::path file);
    SettingsData(const SettingsData&) = delete;
    SettingsData& operator=(const SettingsData&) = delete;

    std::optional<std::string> getValueForItem(std::string_view item) const;
    // "YES"-like texts (first significant character Y, y, T, t or 1..9).
    bool getBoolForItem(std::string_view item) const;
    // The leading decimal integer of the text, 0 when there is none.
    std::int64_t getIntegerForItem(std::string_view item) const;
    // The stored text, empty when none.
    std::string getStringForItem(std::string_view item) const;
    // True when a non-empty text is stored.
    bool hasItem(std::string_view item) const;
    Items items() const;

    // Stores the value under any name, without checks.
    void setValue(std::string_view value, std::string_view forItem);
    // Each refuses an empty item name (false, nothing changed).
    bool setBool(bool value, std::string_view forItem);
    bool setInteger(std::int64_t value, std::string_view forItem);
    bool setString(std::string_view value, std::string_view forItem);

    void setDefaultSettings();
    // Copies every entry over the stored ones.
    void updateSettings(const Items& settings);
    // Writes every item to the file atomically (mode 0600); false when it
    // cannot.
    [[nodiscard]] bool save() const;

private:
    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    Items m_items;
};

}
