/*
 * Keeps one process-wide map of texts by key and answers lookups from it. A load reads and parses
 * the language's file without holding the lock, and only a successful parse replaces the map.
 * Lookups copy the text out under the mutex that also guards the replacement.
 */
#include "platform/ui/localized.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/ui/string_table.h"

#include <mutex>

namespace sprout::platform {

namespace {

struct Table {
    std::mutex mutex;
    // guarded by mutex
    std::map<std::string, std::string, std::less<>> texts;
};

Table& table()
{
    static Table instance;
    return instance;
}

}

std::string localizedString(std::string_view key)
{
    // A key stored with an empty text gives that empty text; only an absent key comes back as
    // itself.
    return findLocalizedString(key).value_or(std::string(key));
}

std::optional<std::string> findLocalizedString(std::string_view key)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // The std::less<> comparator lets find take the string_view without building a std::string.
    if (auto it = t.texts.find(key); it != t.texts.end())
        return it->second;
    return std::nullopt;
}

void setLocalizedStrings(std::map<std::string, std::string, std::less<>> texts)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.texts = std::move(texts);
}

bool loadLocalizedStrings(std::string_view language)
{
    const auto path = resourcePath(std::string(language) + ".lproj/Localizable.strings");
    auto contents = readFileContents(path);
    if (!contents) {
        logLine("no string table " + path.string());
        return false;
    }
    std::string error;
    auto parsed = parseStringsFile(*contents, &error);
    if (!parsed) {
        logLine("string table " + path.string() + " is malformed: " + error);
        return false;
    }
    setLocalizedStrings(std::move(*parsed));
    return true;
}

}
