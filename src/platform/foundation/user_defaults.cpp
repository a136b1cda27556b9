/*
 * Keeps user preferences as one JSON object in memory and writes the whole object to its file
 * after each change. Lookups try the stored values first, then the registered defaults, which are
 * held in memory and not written. The typed getters take a copy through objectForKey() and convert
 * it after the lock is released; the typed setters go through setObject() to storeLocked(). Bytes
 * are JSON binary values in memory and marker objects in the file, converted on writing and
 * loading. Methods named ...Locked expect the caller to hold m_mutex.
 */
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sprout::platform {

namespace {

using json = nlohmann::json;

// JSON text has no bytes, so the file writes them as {"$data": "<Base64>"}.
constexpr const char* kDataMarker = "$data";

// A copy of the value in which replace() has had the first say on every
// value, depth first from the top.
template<typename Replace>
json rebuilt(const json& value, const Replace& replace)
{
    // A replacement is taken whole and its children are not visited; a value that replace()
    // declines is copied, member by member if it is an array or object.
    if (std::optional<json> replaced = replace(value))
        return std::move(*replaced);
    if (!value.is_structured())
        return value;
    json out = value.is_object() ? json::object() : json::array();
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (value.is_object())
            out[it.key()] = rebuilt(it.value(), replace);
        else
            out.push_back(rebuilt(*it, replace));
    }
    return out;
}

json encodeForFile(const json& value)
{
    return rebuilt(value, [](const json& item) -> std::optional<json> {
        if (!item.is_binary())
            return std::nullopt;
        // The double braces make an object with one member: the bytes 1, 2, 3 become {"$data":
        // "AQID"}.
        return json { { kDataMarker, base64Encode(std::span<const std::uint8_t>(item.get_binary())) } };
    });
}

json decodeFromFile(const json& value)
{
    return rebuilt(value, [](const json& item) -> std::optional<json> {
        // An object with further members is ordinary data and stays as it is. contains() has to
        // come before the [] access, because reading an absent key of a const object is undefined.
        if (!item.is_object() || item.size() != 1 || !item.contains(kDataMarker) || !item[kDataMarker].is_string())
            return std::nullopt;
        std::optional<std::vector<std::uint8_t>> bytes = base64Decode(item[kDataMarker].get<std::string>());
        // Text that is not valid Base64 leaves the object as an ordinary dictionary.
        if (!bytes)
            return std::nullopt;
        return json::binary(std::move(*bytes));
    });
}

// The leading decimal number of a text, as a number reader of the platform
// takes it: blanks skipped, trailing characters ignored, 0 when none.
double leadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // When no number was read, end still equals begin. Results that are not finite, as from
    // "1e999", also count as 0, while "12px" gives 12.
    if (end == begin || !std::isfinite(value))
        return 0;
    return value;
}

std::int64_t clampToInt64(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The constant rounds to 2^63 as a double, one more than the largest int64, so the test must
    // be >=. Converting a double outside the range would be undefined behaviour.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    // The cast drops the fraction towards zero: -2.9 gives -2.
    return static_cast<std::int64_t>(value);
}

// Skips blanks, one sign and leading zeros, then decides by the next character alone. "Yes", "-1"
// and "007" are true; "no", "000" and "0.5" are false.
bool textIsTrue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults(standardPath());
    // The static object is built once, with the path of that moment. Following the path on each
    // call switches to another file when the library directory has changed, and does nothing when
    // it has not.
    defaults.follow(standardPath());
    return defaults;
}

std::filesystem::path UserDefaults::standardPath()
{
    return libraryDirectory() / "Preferences" / "defaults.json";
}

UserDefaults::UserDefaults(std::filesystem::path path)
    : m_path(std::move(path))
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

std::optional<json> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, since the pointer from findLocked() is good only while the lock is held.
    if (const json* value = findLocked(key))
        return *value;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // Booleans read as "1" and "0" here, not as the "true" and "false" that dump() would give.
    if (value->is_boolean())
        return value->get<bool>() ? "1" : "0";
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_unsigned())
        return static_cast<std::int64_t>(std::min<std::uint64_t>(value->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    if (value->is_number_float())
        return clampToInt64(value->get<double>());
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        // Integer texts are read exactly; only other texts go through double.
        const std::string& text = value->get_ref<const std::string&>();
        char* end = nullptr;
        long long integer = std::strtoll(text.c_str(), &end, 10);
        // "42abc" gives 42 here. "3.7" and "1e3" stop at "." and "e" and go on to the double
        // reader, which gives 3 and 1000. Text with no leading integer also goes there and gives 0
        // if it holds no number.
        if (end != text.c_str() && *end != '.' && *end != 'e' && *end != 'E')
            return integer;
        return clampToInt64(leadingNumber(text));
    }
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string())
        return leadingNumber(value->get<std::string>());
    return 0;
}

float UserDefaults::floatForKey(std::string_view key) const
{
    return static_cast<float>(doubleForKey(key));
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    // A stored number is true whenever it is not zero, so the number 0.5 is true although the text
    // "0.5" is not.
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string())
        return textIsTrue(value->get<std::string>());
    return false;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    // Only binary values count as data; a stored text is not converted to bytes.
    if (!value || !value->is_binary())
        return std::nullopt;
    const auto& bytes = value->get_binary();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::optional<json> UserDefaults::arrayForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value || !value->is_array())
        return std::nullopt;
    return value;
}

std::optional<json> UserDefaults::dictionaryForKey(std::string_view key) const
{
    std::optional<json> value = objectForKey(key);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

void UserDefaults::setObject(std::string_view key, const json& value)
{
    std::lock_guard lock(m_mutex);
    storeLocked(key, value);
}

void UserDefaults::setString(std::string_view key, std::string_view value) { setObject(key, json(std::string(value))); }
void UserDefaults::setInteger(std::string_view key, std::int64_t value) { setObject(key, json(value)); }
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, json(value)); }
// Widening to double is exact, so floatForKey() gets the same float back, though the file shows
// 0.1f as 0.10000000149011612.
void UserDefaults::setFloat(std::string_view key, float value) { setObject(key, json(static_cast<double>(value))); }
void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, json(value)); }

void UserDefaults::setData(std::string_view key, std::span<const std::uint8_t> bytes)
{
    setObject(key, json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

// A null value means removal in storeLocked(). Afterwards a registered default for the key, if
// there is one, shows through again.
void UserDefaults::removeObjectForKey(std::string_view key) { setObject(key, json()); }

void UserDefaults::registerDefaults(const json& defaults)
{
    if (!defaults.is_object())
        return;
    std::lock_guard lock(m_mutex);
    // A later registration replaces an earlier one for the same key and leaves the other keys
    // alone.
    for (const auto& [key, value] : defaults.items())
        m_registered[key] = value;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Each store already writes, so there is work here only when the last write failed; then it is
    // tried again. True means nothing is left unwritten.
    return !m_dirty || writeLocked();
}

void UserDefaults::reload()
{
    std::lock_guard lock(m_mutex);
    // Replaces the values in memory with the file's, dropping those a failed write had left
    // unsaved. Registered defaults stay.
    loadLocked();
}

void UserDefaults::follow(const std::filesystem::path& path)
{
    std::lock_guard lock(m_mutex);
    if (m_path == path)
        return;
    m_path = path;
    loadLocked();
}

const json* UserDefaults::findLocked(std::string_view key) const
{
    if (auto it = m_values.find(key); it != m_values.end())
        return &*it;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return &*it;
    // A null pointer means that neither set has the key. A pointer to a found value must not be
    // kept past the lock or a change to the set.
    return nullptr;
}

void UserDefaults::storeLocked(std::string_view key, json value)
{
    if (value.is_null()) {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return;
        m_values.erase(it);
    } else {
        m_values[std::string(key)] = std::move(value);
    }
    // Set before the write, and cleared by writeLocked() only on success, so that a failed write
    // is left for synchronize() or the next store.
    m_dirty = true;
    writeLocked();
}

bool UserDefaults::writeLocked()
{
    // With the replace handler, invalid UTF-8 in a text is written as the replacement character;
    // the default handler would throw.
    std::string text = encodeForFile(m_values).dump(2, ' ', false, json::error_handler_t::replace);
    if (!writeFileAtomically(m_path, text)) {
        NSLog("user defaults: cannot write %s; the values stay in memory until the next write", m_path.c_str());
        return false;
    }
    m_dirty = false;
    return true;
}

void UserDefaults::loadLocked()
{
    // Starting from an empty object means a missing file simply leaves no stored values.
    m_values = json::object();
    m_dirty = false;
    std::optional<std::string> text = readFileContents(m_path);
    if (!text)
        return;
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // catches along with roots that are not objects.
    json root = json::parse(*text, nullptr, false);
    if (!root.is_discarded() && root.is_object()) {
        m_values = decodeFromFile(root);
        return;
    }
    // The damaged file is set aside at once because the next store writes to the same path and
    // would replace its contents.
    std::optional<std::filesystem::path> aside = setAsideDamagedFile(m_path);
    NSLog("user defaults: %s is not a JSON object; kept as %s, starting empty", m_path.c_str(),
          aside ? aside->c_str() : "(could not be moved)");
}

}
