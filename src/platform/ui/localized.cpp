#include "platform/ui/localized.h"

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
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.texts.find(key); it != t.texts.end())
        return it->second;
    return std::string(key);
}

void setLocalizedStrings(std::map<std::string, std::string, std::less<>> texts)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.texts = std::move(texts);
}

}
