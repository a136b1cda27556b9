#pragma once

// Small pieces the kindergarten screens share.

#include "platform/media/image.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

inline constexpr const char* kKindergartenStoryboard = "Setting";
inline constexpr const char* kKindergartenPlaceholder = "family_record_placeholder";

inline double kindergartenScreenWidth()
{
    return platform::UIScreen::mainScreen().bounds().width();
}

inline double kindergartenScreenHeight()
{
    return platform::UIScreen::mainScreen().bounds().height();
}

// An image view's image over a loaded picture, sharing its pixels.
inline platform::UIImagePtr kindergartenImageOf(const platform::ImagePtr& picture)
{
    auto image = std::make_shared<platform::UIImage>();
    const platform::ImageSize shown = picture->size();
    image->size = { shown.width, shown.height };
    image->scale = picture->scale();
    image->bitmap = picture;
    return image;
}

// An integer handed by key: a number, a flag, or decimal text; nothing else.
inline std::optional<int64_t> kindergartenInteger(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        try {
            size_t used = 0;
            int64_t number = std::stoll(text, &used);
            if (used == text.size())
                return number;
        } catch (...) {
        }
    }
    return std::nullopt;
}

}
