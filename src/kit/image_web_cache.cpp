/*
 * Fills image views and buttons with pictures fetched by address, showing a placeholder meanwhile.
 * The public methods turn text into an address where needed and hand a small setter to
 * loadIntoView(), which numbers the request, shows the placeholder and starts the load. When the
 * load ends, its callback compares that number with the view's newest one, so a slow older load
 * cannot replace a newer picture. The numbers sit in one table keyed by view address, shared by
 * both kinds of view and guarded by a mutex.
 */
#include "kit/image_web_cache.h"

#include "platform/media/image_loader.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>

namespace sprout {

namespace {

// Per view: which of its loads is the current one, and how many are still
// under way, so the entry can go when the last one ends.
struct ViewLoads {
    // Goes up with each request, even one without an address, so that such a request also keeps
    // loads still running from showing their picture.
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

// An image view's image over the loader's picture, sharing its pixels.
platform::UIImagePtr imageSharing(const platform::ImagePtr& picture)
{
    auto image = std::make_shared<platform::UIImage>();
    const platform::ImageSize shown = picture->size();
    image->size = { shown.width, shown.height };
    image->scale = picture->scale();
    image->bitmap = picture;
    return image;
}

// Takes an unsigned char because std::isalnum is undefined for the negative values that non-ASCII
// bytes can have as plain char.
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
        // An escape needs two hex digits after the percent sign: "a%2" ends too early (1 + 2
        // reaches its size of 3), while "a%2F" passes.
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                         || !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
            return std::nullopt;
    }
    return std::string(text);
}

namespace {

// Shows the placeholder through `show`, then the loaded picture while the
// load is still the view's current one and the view is alive.
void loadIntoView(const std::shared_ptr<platform::UIView>& view, const std::optional<std::string>& url,
                  const platform::UIImagePtr& placeholder, void (*show)(platform::UIView&, const platform::UIImagePtr&))
{
    if (!view)
        return;
    // Serves only as a map key and is never dereferenced; the callback reaches the view through
    // the weak pointer.
    const void* key = view.get();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(loadsMutex());
        ViewLoads& loads = loadsByView()[key];
        generation = ++loads.current;
        // Without an address no callback will come to remove the entry, so it goes here unless
        // older loads still need it.
        if (url)
            ++loads.pending;
        else if (loads.pending == 0)
            loadsByView().erase(key);
    }
    // Done before the load starts and outside the lock: a picture delivered at once then replaces
    // the placeholder, not the reverse, and its callback can take the mutex.
    show(*view, placeholder);
    if (!url)
        return;
    const std::weak_ptr<platform::UIView> weakView = view;
    const auto options = platform::ImageLoaderOptions::RetryFailed | platform::ImageLoaderOptions::LowPriority;
    platform::ImageLoader::shared().loadImage(*url, options, [key, weakView, generation, show](const platform::ImagePtr& picture) {
        bool current = false;
        {
            std::lock_guard lock(loadsMutex());
            auto found = loadsByView().find(key);
            if (found != loadsByView().end()) {
                // With loads 1 and 2 running, the end of load 1 finds 2 as current and shows
                // nothing. The entry stays until no load is pending, so numbering restarts only
                // when no older callback is left to match.
                current = found->second.current == generation;
                if (--found->second.pending == 0)
                    loadsByView().erase(found);
            }
        }
        // A view that died, or asked for another picture since, keeps what it
        // shows; a failed load leaves the placeholder.
        const auto alive = weakView.lock();
        if (current && picture && alive)
            show(*alive, imageSharing(picture));
    });
}

}

void UIImageViewExpandWebCache::setImageWithURL(const std::shared_ptr<platform::UIImageView>& view,
                                                const std::optional<std::string>& url,
                                                const platform::UIImagePtr& placeholder)
{
    loadIntoView(view, url, placeholder, [](platform::UIView& target, const platform::UIImagePtr& image) {
        static_cast<platform::UIImageView&>(target).setImage(image);
    });
}

void UIButtonExpandWebCache::setImageWithURLStr(const std::shared_ptr<platform::UIButton>& button, std::string_view urlText,
                                                const platform::UIImagePtr& placeholder)
{
    loadIntoView(button, UIImageViewExpandWebCache::urlFromString(urlText), placeholder,
        [](platform::UIView& target, const platform::UIImagePtr& image) {
            static_cast<platform::UIButton&>(target).setImage(image, platform::UIControlStateNormal);
        });
}

void UIImageViewExpandWebCache::setImageWithURLStr(const std::shared_ptr<platform::UIImageView>& view,
                                                   std::string_view urlText, const platform::UIImagePtr& placeholder)
{
    setImageWithURL(view, urlFromString(urlText), placeholder);
}

}
