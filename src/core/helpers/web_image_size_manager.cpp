/*
 * Remembers image sizes in a two-level map, class name first and then id, behind one mutex. The
 * lookups share find(), which copies the size out under the lock, and differ in how they report a
 * missing one.
 */
#include "core/helpers/web_image_size_manager.h"

#include <algorithm>
#include <cmath>

namespace sprout {

WebImageSizeManager& WebImageSizeManager::sharedManager()
{
    static WebImageSizeManager shared;
    return shared;
}

std::optional<ImageSize> WebImageSizeManager::find(std::int64_t id, std::string_view className) const
{
    std::lock_guard lock(m_mutex);
    auto byClass = m_imageSizeDic.find(className);
    if (byClass == m_imageSizeDic.end())
        return std::nullopt;
    // Ids are separate for each class name, so the same id may hold different sizes.
    auto byId = byClass->second.find(id);
    if (byId == byClass->second.end())
        return std::nullopt;
    return byId->second;
}

ImageSize WebImageSizeManager::imageSizeWithId(std::int64_t id, std::string_view forClass) const
{
    // A missing size comes back as a default ImageSize; isSavedImageSizeWithId() tells the two
    // apart.
    return find(id, forClass).value_or(ImageSize {});
}

double WebImageSizeManager::imageHeightWithId(std::int64_t id, std::string_view forClass) const
{
    return imageSizeWithId(id, forClass).height;
}

bool WebImageSizeManager::isSavedImageSizeWithId(std::int64_t id, std::string_view forClass) const
{
    return find(id, forClass).has_value();
}

std::optional<double> WebImageSizeManager::fittedImageHeightWithId(
    std::int64_t id, std::string_view forClass, double maxWidth) const
{
    std::optional<ImageSize> size = find(id, forClass);
    // A zero or broken width would divide by zero; such a size gives no
    // height and the caller keeps the one it has.
    if (!size || !(size->width > 0) || !std::isfinite(size->width) || !std::isfinite(size->height))
        return std::nullopt;
    // Shrinks but does not enlarge: 800 x 600 at a maximum width of 400 gives 600 * 400 / 800 =
    // 300, while an image 200 wide keeps its height.
    return size->height * std::min(maxWidth, size->width) / size->width;
}

bool WebImageSizeManager::saveImageSize(ImageSize size, std::int64_t withId, std::string_view forClass)
{
    std::lock_guard lock(m_mutex);
    auto byClass = m_imageSizeDic.find(forClass);
    if (byClass == m_imageSizeDic.end())
        byClass = m_imageSizeDic.emplace(std::string(forClass), std::map<std::int64_t, ImageSize> {}).first;
    // emplace does not overwrite: a second save for the same id returns false and the first size
    // stays.
    return byClass->second.emplace(withId, size).second;
}

}
