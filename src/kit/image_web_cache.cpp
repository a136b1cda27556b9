#include "kit/image_web_cache.h"

#include "platform/media/image_loader.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>

namespace sprout {

namespace {

// Per view: which of its loads is the current one, and how many are still
// under way, so the entry can go when the last one ends.
struct ViewLoads {
    std::uint64_t current { 0 };
    int pending { 0 };
};

std::mutex& loadsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// guarded by loadsMutex()
std::map<const void*, ViewLoads>& loadsByView()
{
    static std::map<const void*, ViewLoads> loads;
    return loads;
}

bool isAddressCharacter(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}

std::optional<std::string> UIImageViewExpandWebCache::urlFromString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isAddressCharacter(c))
            return std::nullopt;
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                         || !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
            return std::nullopt;
    }
    return std::string(text);
}

void UIImageViewExpandWebCache::load(const void* key, std::weak_ptr<const void> alive,
                                     std::function<void(const platform::ImagePtr&)> show,
                                     const std::optional<std::string>& url, const platform::ImagePtr& placeholder)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(loadsMutex());
        ViewLoads& loads = loadsByView()[key];
        generation = ++loads.current;
        if (url)
            ++loads.pending;
        else if (loads.pending == 0)
            loadsByView().erase(key);
    }
    show(placeholder);
    if (!url)
        return;
    const auto options = platform::ImageLoaderOptions::RetryFailed | platform::ImageLoaderOptions::LowPriority;
    platform::ImageLoader::shared().loadImage(*url, options, [key, alive, show, generation](const platform::ImagePtr& image) {
        bool current = false;
        {
            std::lock_guard lock(loadsMutex());
            auto found = loadsByView().find(key);
            if (found != loadsByView().end()) {
                current = found->second.current == generation;
                if (--found->second.pending == 0)
                    loadsByView().erase(found);
            }
        }
        // A view that died, or asked for another picture since, keeps what it
        // shows; a failed load leaves the placeholder.
        if (current && image && !alive.expired())
            show(image);
    });
}

}
