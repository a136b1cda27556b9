/*
 * Looks up configuration text by key, the first hit winning: overrides set in this process, then
 * the environment, then settings.json in the data home. The two-argument value() and
 * loggableValue() build on the one-argument value(), which holds m_mutex for the whole search. The
 * file's values are read at the first lookup that gets that far and kept together with their path.
 * Whether a value is secret is decided from its key alone.
 */
#include "platform/foundation/settings.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace sprout::platform {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Lower case without word separators, so "private_key", "privateKey" and
// "PRIVATE-KEY" compare alike.
std::string foldedSettingKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '_' || c == '-' || c == '.')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// The text kept for a JSON value: 80 gives "80" and true gives "true". Null, arrays and objects
// give nothing, and fileValuesLocked() skips such a member.
std::optional<std::string> settingText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned() || value.is_number_float())
        return value.dump();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    return std::nullopt;
}

}

Settings& Settings::shared()
{
    static Settings settings;
    return settings;
}

std::optional<std::string> Settings::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return it->second;
    if (const char* env = std::getenv(environmentName(key).c_str()))
        return std::string(env);
    const Values& file = fileValuesLocked();
    if (auto it = file.find(key); it != file.end())
        return it->second;
    return std::nullopt;
}

std::string Settings::value(std::string_view key, std::string_view fallback) const
{
    // Takes no lock here: value(key) locks m_mutex itself, and the mutex is not recursive.
    std::optional<std::string> found = value(key);
    return found ? *found : std::string(fallback);
}

std::string Settings::loggableValue(std::string_view key) const
{
    std::optional<std::string> found = value(key);
    if (!found)
        return "(unset)";
    return isSecretKey(key) ? "***" : *found;
}

void Settings::set(std::string_view key, std::string_view value)
{
    std::lock_guard lock(m_mutex);
    m_overrides.insert_or_assign(std::string(key), std::string(value));
}

void Settings::clear(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        m_overrides.erase(it);
}

void Settings::reset()
{
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
    m_fileValues.reset();
}

std::string Settings::environmentName(std::string_view key)
{
    std::string out = "SPROUT_";
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (!isUpper(c) && !isLower(c) && !isDigit(c)) {
            // The prefix ends in "_", so a separator at the start of the key adds no second one. A
            // run of separators gives a single underscore: "api--host" becomes SPROUT_API_HOST.
            if (out.back() != '_')
                out.push_back('_');
            continue;
        }
        if (isUpper(c) && i > 0 && out.back() != '_') {
            char previous = key[i - 1];
            bool nextIsLower = i + 1 < key.size() && isLower(key[i + 1]);
            // A word starts at a capital after a small letter or digit
            // ("apiHost"), and at the last capital of an acronym that a word
            // follows ("imageURLHost" -> IMAGE_URL_HOST).
            if (isLower(previous) || isDigit(previous) || (isUpper(previous) && nextIsLower))
                out.push_back('_');
        }
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

bool Settings::isSecretKey(std::string_view key)
{
    std::string folded = foldedSettingKey(key);
    // The words are written in folded form, so "PRIVATE-KEY" is found as "privatekey". They match
    // anywhere in the key: "passwordHint" counts as secret too.
    for (std::string_view word : { "secret", "salt", "privatekey", "password" }) {
        if (folded.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// The caller must hold m_mutex for as long as it uses the returned reference, since reset() or a
// changed path replaces the map.
const Settings::Values& Settings::fileValuesLocked() const
{
    std::filesystem::path path = dataHome() / "settings.json";
    if (m_fileValues && path == m_filePath)
        return *m_fileValues;

    // The path and an empty map are stored before the read, so a missing or malformed file is
    // remembered as having no values. Later lookups neither read it nor log it again until reset()
    // or a new path.
    m_filePath = path;
    m_fileValues.emplace();
    std::optional<std::string> text = readFileContents(path);
    if (!text)
        return *m_fileValues;

    nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        NSLog("settings: %s is not a JSON object of key to text; ignored", path.c_str());
        return *m_fileValues;
    }
    for (const auto& [key, item] : root.items()) {
        if (std::optional<std::string> text = settingText(item))
            m_fileValues->emplace(key, std::move(*text));
        else
            NSLog("settings: %s: the value of \"%s\" is not a text or a number; ignored", path.c_str(), key.c_str());
    }
    return *m_fileValues;
}

}
