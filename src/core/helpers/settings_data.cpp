/*
 * Keeps settings as texts under their names and mirrors them to an XML property list. Construction
 * fills in the defaults, lays the file's entries over them and writes the merged set back. The
 * typed getters and setters only convert to and from text on top of one locked map, and later
 * changes reach the disk through save(). Parsing and writing go through libplist, whose C
 * allocations are released here.
 */
#include "core/helpers/settings_data.h"

#include "core/model/field_codec.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <plist/plist.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace sprout {

namespace {

// Frees the whole tree on every return path. Child nodes belong to their root and must not be
// wrapped as well.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// A value of the file as the store's text; none for containers and data,
// which settings never hold.
std::optional<std::string> textOfNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // libplist hands out an allocated copy, which is freed once the text has been taken.
        char* value = nullptr;
        plist_get_string_val(node, &value);
        std::string text = value ? value : "";
        std::free(value);
        return text;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        // The same words that setBool() stores.
        return value ? "YES" : "NO";
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast reads the 64 bits as signed, so 18446744073709551615 becomes "-1".
        return std::to_string(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        char buffer[32];
        // %g keeps six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return std::string(buffer);
    }
    default:
        return std::nullopt;
    }
}

// The file's dictionary; none when the file is not a dictionary property
// list.
std::optional<SettingsData::Items> parseItems(const std::string& bytes)
{
    // The parser takes a 32-bit length; a larger file is refused here, since the cast below would
    // cut its size.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    // Wrapped at once so that the early return frees it too. The pointer is still null when
    // parsing failed.
    PlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;

    SettingsData::Items items;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.get(), &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iter, &key, &value);
        // A null key marks the end of the dictionary.
        if (!key)
            break;
        if (value) {
            // An entry without a text form is skipped, so a default under the same name survives.
            if (std::optional<std::string> text = textOfNode(value))
                items[key] = *text;
        }
        // The key is the caller's copy; the map has made its own string from it by now.
        std::free(key);
    }
    std::free(iter);
    return items;
}

// Every value is written as a string node, so an integer 5 read from a file is saved as the string
// "5".
std::optional<std::string> xmlOfItems(const SettingsData::Items& items)
{
    PlistPtr root(plist_new_dict());
    // The dictionary takes ownership of each new node, so only the root is freed.
    for (const auto& [key, value] : items)
        plist_dict_set_item(root.get(), key.c_str(), plist_new_string(value.c_str()));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return std::nullopt;
    // Copied before the library's buffer is released on the next line.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}

// The platform's reading of a text as a flag: after blanks, a sign and
// leading zeros, a first character Y, y, T, t or 1..9 means true.
bool boolOfText(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    // " -007" is cut down to "7" and is true; "00" ends up empty and "0.5" becomes ".5", both
    // false.
    while (!text.empty() && text.front() == '0')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    char first = text.front();
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
}

}

SettingsData& SettingsData::sharedInstance()
{
    // The first call reads and writes the file; the language makes concurrent first calls wait for
    // it.
    static SettingsData shared(getFilePath());
    return shared;
}

std::filesystem::path SettingsData::getFilePath()
{
    return platform::libraryDirectory() / "settings.xml";
}

SettingsData::SettingsData(std::filesystem::path file)
    : m_file(std::move(file))
{
    // The defaults go in first so that the file's entries win, while names the file lacks still
    // get a value.
    setDefaultSettings();
    std::error_code ec;
    // A file that does not exist skips to save(), which creates it with the defaults.
    if (std::filesystem::exists(m_file, ec)) {
        // A file that exists but cannot be read is treated like a damaged one.
        std::optional<std::string> bytes = platform::readFileContents(m_file);
        std::optional<Items> stored = bytes ? parseItems(*bytes) : std::nullopt;
        if (stored) {
            updateSettings(*stored);
        } else {
            // Kept beside the new file, so nothing the user had is lost.
            std::optional<std::filesystem::path> aside = platform::setAsideDamagedFile(m_file);
            platform::NSLog("settings: %s is not a property-list dictionary; moved to %s, using the defaults",
                m_file.c_str(), aside ? aside->c_str() : "(nowhere: left in place)");
            // Returning before save() keeps a file that could not be moved from being overwritten
            // with the defaults.
            if (!aside)
                return;
        }
    }
    if (!save())
        platform::NSLog("settings: cannot write %s", m_file.c_str());
}

std::optional<std::string> SettingsData::getValueForItem(std::string_view item) const
{
    std::lock_guard lock(m_mutex);
    // The map's transparent comparator finds a string_view without building a std::string.
    auto found = m_items.find(item);
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

bool SettingsData::getBoolForItem(std::string_view item) const
{
    // A missing item reads as an empty text, which is false.
    return boolOfText(getValueForItem(item).value_or(""));
}

std::int64_t SettingsData::getIntegerForItem(std::string_view item) const
{
    return codec::leadingInteger(getValueForItem(item).value_or(""));
}

std::string SettingsData::getStringForItem(std::string_view item) const
{
    return getValueForItem(item).value_or("");
}

bool SettingsData::hasItem(std::string_view item) const
{
    // An item stored as "" counts as absent here, although getValueForItem() returns it.
    return !getStringForItem(item).empty();
}

SettingsData::Items SettingsData::items() const
{
    // Callers get a copy, so they can walk it while other threads change the store.
    std::lock_guard lock(m_mutex);
    return m_items;
}

void SettingsData::setValue(std::string_view value, std::string_view forItem)
{
    std::lock_guard lock(m_mutex);
    m_items.insert_or_assign(std::string(forItem), std::string(value));
}

bool SettingsData::setString(std::string_view value, std::string_view forItem)
{
    // The typed setters all pass through this check; setValue() alone accepts an empty name.
    if (forItem.empty())
        return false;
    setValue(value, forItem);
    return true;
}

bool SettingsData::setBool(bool value, std::string_view forItem)
{
    return setString(value ? "YES" : "NO", forItem);
}

bool SettingsData::setInteger(std::int64_t value, std::string_view forItem)
{
    return setString(std::to_string(value), forItem);
}

void SettingsData::setDefaultSettings()
{
    // On a store in use this resets the listed items and leaves other names alone.
    // updateSettings() takes the lock itself, so it must not be held here.
    updateSettings({
        { "SETTINGS_ITEM_CALL_RATE", "512" },
        { "SETTINGS_ITEM_ENBALE_DEBUGING", "YES" },
        { "SETTINGS_ITEM_AUTO_ANSWER", "NO" },
        { "SETTINGS_ITEM_ENABLE_DBA", "YES" },
        { "SETTINGS_ITEM_ENABLE_RD", "NO" },
        { "SETTINGS_ITEM_HARD_DEVICE_CALL", "NO" },
        { "SETTINGS_ITEM_ENABLE_EVENTREPORT", "YES" },
        { "SETTINGS_ITEM_LOGLEVEL", "3" },
        { "SETTINGS_ITEM_ENABLE_LIPSYNC", "YES" },
        { "SETTINGS_ITEM_ICE_RC", "5" },
        { "SETTINGS_ITEM_ICE_RTO", "500" },
        { "SETTINGS_ITEM_ICE_RM", "16" },
        { "SETTINGS_ITEM_STUN_SERVER", "stun.l.google.com" },
        { "SETTINGS_ITEM_ENABLE_ICE", "NO" },
        { "SETTINGS_ITEM_ENABLE_MPTESTUI", "NO" },
    });
}

void SettingsData::updateSettings(const Items& settings)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : settings)
        m_items.insert_or_assign(key, value);
}

bool SettingsData::save() const
{
    // items() takes a snapshot under the lock, so building the XML and writing the file do not
    // block other threads. A change made after the snapshot waits for the next save.
    std::optional<std::string> xml = xmlOfItems(items());
    return xml && platform::writeFileAtomically(m_file, *xml);
}

}
