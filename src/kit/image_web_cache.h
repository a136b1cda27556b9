#pragma once

#include "platform/media/image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Loading a web picture into an image view through the shared image loader
// (memory and disk cache), retrying addresses that failed before, at low
// priority. Works with any view type that has setImage(platform::ImagePtr).
// Main thread only.
class UIImageViewExpandWebCache {
public:
    UIImageViewExpandWebCache() = delete;

    // Shows the placeholder, then the picture once it has loaded (at once
    // when it is in the memory cache). A later call for the same view
    // replaces an earlier one still loading; a view gone before the picture
    // arrives is left alone. Without an address the placeholder stays.
    template <typename ImageView>
    static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& url,
                                const platform::ImagePtr& placeholder)
    {
        if (!view)
            return;
        const std::weak_ptr<ImageView> weakView = view;
        load(view.get(), view, [weakView](const platform::ImagePtr& image) {
            if (auto alive = weakView.lock())
                alive->setImage(image);
        }, url, placeholder);
    }

    // The same with the address as text: text that is no address leaves the
    // placeholder.
    template <typename ImageView>
    static void setImageWithURLStr(const std::shared_ptr<ImageView>& view, std::string_view urlText,
                                   const platform::ImagePtr& placeholder)
    {
        setImageWithURL(view, urlFromString(urlText), placeholder);
    }

    // The text as an address, or nothing when it is empty or holds
    // characters an address cannot (spaces, quotes, angle brackets, non-ASCII,
    // a broken % escape).
    static std::optional<std::string> urlFromString(std::string_view text);

private:
    static void load(const void* key, std::weak_ptr<const void> alive, std::function<void(const platform::ImagePtr&)> show,
                     const std::optional<std::string>& url, const platform::ImagePtr& placeholder);
};

}
