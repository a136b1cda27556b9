/*
 * Keeps the items in memory as a mirror of one JSON file, with a single mutex around both. Lookups
 * scan the list in order; changes edit the list first, then rewrite the whole file, and put the
 * list back if writing fails. Loading accepts a file completely or not at all, moving an
 * unreadable one aside. The shared instance checks on each access whether its path has changed and
 * reloads if so.
 */
#include "platform/foundation/keychain.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace sprout::platform {

namespace {

using json = nlohmann::json;

bool sameText(const std::string& a, const std::string& b, bool caseInsensitive)
{
    if (!caseInsensitive)
        return a == b;
    // The cast matters because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool matches(const KeychainQuery& query, const KeychainItem& item)
{
    // An unset attribute matches anything, whereas one set to "" matches only an empty attribute.
    auto attributeMatches = [&query](const std::optional<std::string>& wanted, const std::string& actual) {
        return !wanted || sameText(*wanted, actual, query.caseInsensitive);
    };
    return attributeMatches(query.service, item.service) && attributeMatches(query.account, item.account)
        && attributeMatches(query.generic, item.generic);
}

// Gives nullopt if a field is missing, is not a string, or holds data that does not decode;
// loadLocked() then rejects the whole file.
std::optional<KeychainItem> itemFromJson(const json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    auto text = [&entry](const char* name) -> std::optional<std::string> {
        auto it = entry.find(name);
        if (it == entry.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    std::optional<std::string> service = text("service");
    std::optional<std::string> account = text("account");
    std::optional<std::string> generic = text("generic");
    std::optional<std::string> data = text("data");
    if (!service || !account || !generic || !data)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = base64Decode(*data);
    if (!bytes)
        return std::nullopt;
    return KeychainItem { std::move(*service), std::move(*account), std::move(*generic), std::move(*bytes) };
}

}

Keychain& Keychain::shared()
{
    static Keychain keychain(sharedPath());
    // Does nothing right after construction, since the paths are equal; on later calls it picks up
    // a moved data home.
    keychain.follow(sharedPath());
    return keychain;
}

std::filesystem::path Keychain::sharedPath() { return dataHome() / "keychain.json"; }

Keychain::Keychain(std::filesystem::path path)
    : m_path(std::move(path))
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

OSStatus Keychain::addItem(const KeychainItem& item)
{
    std::lock_guard lock(m_mutex);
    // Identity is compared exactly, so "Bob" and "bob" can both be stored, and a case-insensitive
    // query then selects both.
    bool duplicate = std::ranges::any_of(m_items, [&item](const KeychainItem& held) {
        return held.service == item.service && held.account == item.account && held.generic == item.generic;
    });
    if (duplicate)
        return errSecDuplicateItem;
    m_items.push_back(item);
    if (!writeLocked()) {
        // The new item is still last because the lock is held throughout, so removing the last one
        // undoes the addition.
        m_items.pop_back();
        return errSecIO;
    }
    return errSecSuccess;
}

OSStatus Keychain::copyMatching(const KeychainQuery& query, std::vector<std::uint8_t>* data) const
{
    std::lock_guard lock(m_mutex);
    // With several matches, the earliest added wins; *data is left untouched when nothing matches.
    auto it = std::ranges::find_if(m_items, [&query](const KeychainItem& item) { return matches(query, item); });
    if (it == m_items.end())
        return errSecItemNotFound;
    if (data)
        *data = it->data;
    return errSecSuccess;
}

OSStatus Keychain::updateItem(const KeychainQuery& query, std::span<const std::uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    // Copied before the loop because several items may change in place, and a failed write must
    // restore them all.
    std::vector<KeychainItem> before = m_items;
    bool found = false;
    for (KeychainItem& item : m_items) {
        if (matches(query, item)) {
            item.data.assign(data.begin(), data.end());
            found = true;
        }
    }
    if (!found)
        return errSecItemNotFound;
    if (!writeLocked()) {
        m_items = std::move(before);
        return errSecIO;
    }
    return errSecSuccess;
}

OSStatus Keychain::deleteItem(const KeychainQuery& query)
{
    std::lock_guard lock(m_mutex);
    std::vector<KeychainItem> before = m_items;
    size_t removed = std::erase_if(m_items, [&query](const KeychainItem& item) { return matches(query, item); });
    // Nothing was removed, so the file needs no rewrite.
    if (removed == 0)
        return errSecItemNotFound;
    if (!writeLocked()) {
        m_items = std::move(before);
        return errSecIO;
    }
    return errSecSuccess;
}

void Keychain::reload()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

void Keychain::follow(const std::filesystem::path& path)
{
    std::lock_guard lock(m_mutex);
    // An unchanged path returns without reading the file, which keeps repeated shared() calls
    // cheap.
    if (m_path == path)
        return;
    m_path = path;
    loadLocked();
}

// Needs m_mutex held by the caller, as it reads m_items and m_path.
bool Keychain::writeLocked() const
{
    json items = json::array();
    for (const KeychainItem& item : m_items) {
        // The data can be arbitrary bytes, which a JSON string cannot hold, hence base64.
        items.push_back({ { "service", item.service },
                          { "account", item.account },
                          { "generic", item.generic },
                          { "data", base64Encode(std::span<const std::uint8_t>(item.data)) } });
    }
    json root = json::object();
    root["items"] = std::move(items);
    if (!writeFileAtomically(m_path, root.dump(2, ' ', false, json::error_handler_t::replace))) {
        NSLog("keychain: cannot write %s", m_path.c_str());
        return false;
    }
    return true;
}

// Needs m_mutex held, except that the mutex is not recursive, so callers lock once and this method
// does not lock again.
void Keychain::loadLocked()
{
    // Cleared first, so each early return below leaves an empty keychain rather than items from an
    // earlier load.
    m_items.clear();
    std::optional<std::string> text = readFileContents(m_path);
    if (!text)
        return;
    json root = json::parse(*text, nullptr, false);
    bool readable = !root.is_discarded() && root.is_object() && root.contains("items") && root["items"].is_array();
    // Collected separately, so a bad third entry does not leave the first two in m_items.
    std::vector<KeychainItem> items;
    if (readable) {
        for (const json& entry : root["items"]) {
            std::optional<KeychainItem> item = itemFromJson(entry);
            if (!item) {
                readable = false;
                break;
            }
            items.push_back(std::move(*item));
        }
    }
    if (readable) {
        m_items = std::move(items);
        return;
    }
    // Moved away before any change is written, because the next write to m_path would otherwise
    // replace the damaged contents.
    std::optional<std::filesystem::path> aside = setAsideDamagedFile(m_path);
    NSLog("keychain: %s cannot be read; kept as %s, starting empty", m_path.c_str(),
          aside ? aside->c_str() : "(could not be moved)");
}

}
