#pragma once

#include "platform/ui/forward.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Loading a web picture into an image view through the shared image loader
// (memory and disk cache), retrying addresses that failed before, at low
// priority. Main thread only.
class UIImageViewExpandWebCache {
public:
    UIImageViewExpandWebCache() = delete;

    // Shows the placeholder, then the picture once it has loaded (at once
    // when it is in the memory cache). A later call for the same view
    // replaces an earlier one still loading; a view gone before the picture
    // arrives is left alone. Without an address the placeholder stays.
    static void setImageWithURL(const std::shared_ptr<platform::UIImageView>& view,
                                const std::optional<std::string>& url, const platform::UIImagePtr& placeholder);

    // The same with the address as text: text that is no address leaves the
    // placeholder.
    static void setImageWithURLStr(const std::shared_ptr<platform::UIImageView>& view, std::string_view urlText,
                                   const platform::UIImagePtr& placeholder);

    // The text as an address, or nothing when it is empty or holds
    // characters an address cannot (spaces, quotes, angle brackets, non-ASCII,
    // a broken % escape).
    static std::optional<std::string> urlFromString(std::string_view text);
};

// The same for a button's picture in its normal state (a round sender
// picture that takes taps).
class UIButtonExpandWebCache {
public:
    UIButtonExpandWebCache() = delete;

    static void setImageWithURLStr(const std::shared_ptr<platform::UIButton>& button, std::string_view urlText,
                                   const platform::UIImagePtr& placeholder);
};

}
