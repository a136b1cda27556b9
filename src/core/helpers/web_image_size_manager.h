#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

struct ImageSize {
    double width { 0 };
    double height { 0 };
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Picture sizes remembered in memory for the life of the process, keyed by a
// record class name and a record id. A stored size is never replaced.
// Thread-safe.
class WebImageSizeManager {
public:
    static WebImageSizeManager& sharedManager();

    WebImageSizeManager() = default;
    WebImageSizeManager(const WebImageSizeManager&) = delete;
    WebImageSizeManager& operator=(const WebImageSizeManager&) = delete;

    // (0, 0) when nothing is stored for the pair.
    ImageSize imageSizeWithId(std::int64_t id, std::string_view forClass) const;
    // The stored height, 0 when nothing is stored.
    double imageHeightWithId(std::int64_t id, std::string_view forClass) const;
    bool isSavedImageSizeWithId(std::int64_t id, std::string_view forClass) const;
    // The height of the stored picture drawn at most maxWidth wide (never
    // enlarged): height x min(maxWidth, width) / width. None when nothing is
    // stored or the stored width is not positive.
    std::optional<double> fittedImageHeightWithId(std::int64_t id, std::string_view forClass, double maxWidth) const;

    // True when stored; false when the pair already has a size (kept as it is).
    bool saveImageSize(ImageSize size, std::int64_t withId, std::string_view forClass);

private:
    std::optional<ImageSize> find(std::int64_t id, std::string_view className) const;

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<std::string, std::map<std::int64_t, ImageSize>, std::less<>> m_imageSizeDic;
};

}
