#include "platform/ui/image.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/drawing.h"
#include "platform/ui/segmented_control.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <vector>

namespace sprout::platform {

namespace {

// One cache entry; use points at the entry's own name in the recency list, so a hit can move it to
// the front without a search.
struct CachedImage {
    // A stand-in for a name the folder does not hold.
    UIImagePtr image;
    size_t bytes { 0 };
    std::list<std::string>::iterator use;
};

// The names in cache and recency are the same set, and cacheBytes is the sum of the entries'
// bytes, so the three must change together under the mutex. The transparent comparator lets a
// string_view be looked up without building a string.
struct NamedImages {
    std::mutex mutex;
    // guarded by mutex
    std::map<std::string, UIImagePtr, std::less<>> images;
    // The folder the cached entries belong to; entries count as hits only while it equals the
    // present resource folder.
    std::string cacheFolder;
    std::map<std::string, CachedImage, std::less<>> cache;
    // Names, the most recently used first.
    std::list<std::string> recency;
    size_t cacheBytes { 0 };
    UIImage::FileProbe probe;
};

NamedImages& namedImages()
{
    // Never destroyed: a notification posted while the process ends may
    // still reach it.
    static NamedImages* registry = [] {
        // A static's initialiser runs once, so the purge is registered with the notification
        // center once, at the first use of the registry.
        auto* made = new NamedImages;
        NotificationCenter::defaultCenter().addObserver(made, UIApplicationDidReceiveMemoryWarningNotification,
            [](const Notification&) { UIImage::purgeNamedImageCache(); });
        return made;
    }();
    return *registry;
}

// The caller holds the mutex. Registered images, the probe and cacheFolder stay as they are.
void clearCache(NamedImages& registry)
{
    registry.cache.clear();
    registry.recency.clear();
    registry.cacheBytes = 0;
}

// Keeps what the folder gave for the name; guarded by the registry's mutex.
void remember(NamedImages& registry, const std::string& folder, std::string_view name, UIImagePtr image)
{
    if (registry.cacheFolder != folder) {
        clearCache(registry);
        registry.cacheFolder = folder;
    }
    // A second entry for the name would leave recency with a name too many. The later thread still
    // returns the image it decoded itself, so two callers can hold different objects for one name.
    if (registry.cache.find(name) != registry.cache.end())
        return; // another thread read it meanwhile
    // A miss counts as 0 bytes, so misses are limited by the number of entries alone.
    size_t bytes = image && image->bitmap ? image->bitmap->pixels().size() : 0;
    // A picture larger than the whole budget would push out everything and still not fit. It is
    // handed to the caller uncached and read again at the next request.
    if (bytes > UIImage::kNamedImageCacheBytes)
        return;
    // Makes room before inserting. With 30 MiB held and a 4 MiB picture coming, the oldest entries
    // go until at most 28 MiB remain; with 256 entries held, one goes even for a miss.
    while (!registry.recency.empty()
        && (registry.cache.size() >= UIImage::kNamedImageCacheEntries || registry.cacheBytes + bytes > UIImage::kNamedImageCacheBytes)) {
        auto oldest = registry.cache.find(registry.recency.back());
        registry.cacheBytes -= oldest->second.bytes;
        registry.cache.erase(oldest);
        registry.recency.pop_back();
    }
    // The name goes in front first, because the entry made next stores begin() as its own place in
    // the list.
    registry.recency.emplace_front(name);
    registry.cache.emplace(std::string(name), CachedImage { std::move(image), bytes, registry.recency.begin() });
    registry.cacheBytes += bytes;
}

// A name with no picture behind it still names what the screen shows.
UIImagePtr namedStandIn(const std::string& name)
{
    auto image = std::make_shared<UIImage>();
    image->name = name;
    return image;
}

UIImagePtr readNamedImage(const std::string& base, const UIImage::FileProbe& probe)
{
    std::vector<std::string> candidates { base, base + ".png", base + "@2x.png" };
    // A name given with its extension finds the double-size file as well,
    // as "x.png" finds "x@2x.png" on a phone.
    if (base.size() > 4 && base.ends_with(".png"))
        candidates.emplace_back(base.substr(0, base.size() - 4) + "@2x.png");
    for (const auto& file : candidates) {
        // A file whose name ends in "@2x" holds two pixels to a point, also
        // when the name asked for says so itself ("x@2x", "x@2x.png").
        const size_t dot = file.rfind('.');
        const std::string stem = dot == std::string::npos || file.find('/', dot) != std::string::npos ? file : file.substr(0, dot);
        const double scale = stem.ends_with("@2x") ? 2 : 1;
        // With an error code, a failed file check counts as an absent file instead of throwing.
        std::error_code ec;
        const auto path = resourcePath(file);
        if (probe ? !probe(path) : !std::filesystem::is_regular_file(path, ec))
            continue;
        auto decoded = decodeImageFromFile(path);
        if (!decoded)
            return namedStandIn(base);
        Image picture = std::move(decoded).value();
        auto image = UIImage::imageWithImage(picture.withScale(scale, picture.orientation()));
        // imageWithImage has just made this object and nobody else holds it yet, so the name can
        // still be set. Once returned it is shared and must not change.
        std::const_pointer_cast<UIImage>(image)->name = base;
        return image;
    }
    return namedStandIn(base);
}

}

UIImagePtr UIImage::imageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // Where resources are found now names the cache, so a change of folder
    // makes old hits and misses count for nothing.
    const std::string folder = resourcePath("").string();
    auto& registry = namedImages();
    FileProbe probe;
    {
        // Registered names win over files of the same name, whatever the folder, and are never
        // evicted.
        std::lock_guard lock(registry.mutex);
        if (auto it = registry.images.find(name); it != registry.images.end())
            return it->second;
        if (registry.cacheFolder == folder) {
            if (auto it = registry.cache.find(name); it != registry.cache.end()) {
                // splice moves the list node itself, so the entry's stored iterator stays valid.
                registry.recency.splice(registry.recency.begin(), registry.recency, it->second.use);
                return it->second.image;
            }
        }
        // Copied here so that the probe runs without the mutex held.
        probe = registry.probe;
    }
    // Read and decode outside the lock: a large picture takes a while.
    UIImagePtr image = readNamedImage(std::string(name), probe);
    std::lock_guard lock(registry.mutex);
    remember(registry, folder, name, image);
    return image;
}

void UIImage::registerNamedImage(const std::string& name, CGSize size)
{
    auto image = std::make_shared<UIImage>();
    image->name = name;
    image->size = size;
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    // Replaces an earlier registration of the name; views already holding the old image keep it.
    registry.images[name] = std::move(image);
}

void UIImage::unregisterNamedImages()
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    registry.images.clear();
    clearCache(registry);
}

void UIImage::purgeNamedImageCache()
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    clearCache(registry);
}

size_t UIImage::namedImageCacheCount()
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    return registry.cache.size();
}

void UIImage::setNamedImageFileProbe(FileProbe probe)
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    registry.probe = std::move(probe);
    // Hits and misses found through the former probe no longer count.
    clearCache(registry);
}

// Walks the tree from the top down, a view's own images before those of its subviews. Names keep
// the order in which they are first met.
std::vector<std::string> missingPictureNames(const UIView& root)
{
    std::vector<std::string> names;
    auto note = [&](const UIImagePtr& image) {
        if (image && !image->isPicture() && std::find(names.begin(), names.end(), image->name) == names.end())
            names.push_back(image->name.empty() ? image->describe() : image->name);
    };
    if (root.isHidden() || root.alpha() <= 0)
        return names;
    if (auto* picture = dynamic_cast<const UIImageView*>(&root))
        note(picture->image());
    if (auto* button = dynamic_cast<const UIButton*>(&root)) {
        note(button->currentImage());
        note(button->backgroundImageForState(button->state()));
    }
    if (auto* segments = dynamic_cast<const UISegmentedControl*>(&root))
        for (int64_t i = 0; i < segments->numberOfSegments(); ++i)
            note(segments->imageForSegmentAtIndex(i));
    // A view that draws its pictures itself: one drawn by its name alone
    // paints nothing.
    if (auto drawing = root.drawing())
        for (const DrawOperation& op : drawing->operations()) {
            if (op.name != "image")
                continue;
            if (op.image)
                note(op.image);
            else if (std::find(names.begin(), names.end(), op.text) == names.end())
                names.push_back(op.text.empty() ? "image" : op.text);
        }
    // Each call removes duplicates only within its own subtree, so the names are compared again
    // when the lists are joined.
    for (const auto& child : root.subviews())
        for (auto& name : missingPictureNames(*child))
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
    return names;
}

UIImagePtr UIImage::imageWithImage(Image picture)
{
    auto image = std::make_shared<UIImage>();
    // Size and scale are read before the picture is moved into the bitmap.
    ImageSize shown = picture.size();
    image->size = { shown.width, shown.height };
    image->scale = picture.scale();
    image->bitmap = std::make_shared<const Image>(std::move(picture));
    return image;
}

UIImagePtr UIImage::imageWithColor(const UIColor& color, CGSize size, double scale)
{
    // Points times scale, rounded, and at least one pixel: a width of 10.3 at scale 2 gives 21
    // pixels. A zero size still gets a 1 by 1 bitmap, while the image reports the size asked for.
    int width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    PixelColor fill = PixelColor::fromComponents(color.red, color.green, color.blue, color.alpha);
    auto image = std::make_shared<UIImage>();
    image->size = size;
    image->scale = scale;
    image->fillColor = color;
    image->bitmap = std::make_shared<const Image>(Image::filled(width, height, PixelFormat::Rgba8, fill).withScale(scale, ImageOrientation::Up));
    return image;
}

UIImagePtr UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const
{
    // Copies the image's fields but shares the bitmap, so no pixels are duplicated and the
    // original keeps its mode.
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode = mode;
    return copy;
}

std::string UIImage::describe() const
{
    std::string text = name.empty() ? (fillColor ? "fill " + fillColor->hex() : "image") : name;
    if (size.width != 0 || size.height != 0)
        text.append(" ").append(describeNumber(size.width)).append("x").append(describeNumber(size.height));
    if (renderingMode == UIImageRenderingMode::AlwaysTemplate)
        text += " template";
    return text;
}

UIImageView::UIImageView()
{
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(const CGRect& frame)
    : UIView(frame)
{
    setUserInteractionEnabled(false);
}

// The frame starts at the image's size, or empty for null. The base is initialised before m_image,
// so the size is read before the pointer is moved away.
UIImageView::UIImageView(UIImagePtr image)
    : UIView(CGRect(0, 0, image ? image->size.width : 0, image ? image->size.height : 0))
    , m_image(std::move(image))
{
    setUserInteractionEnabled(false);
}

CGSize UIImageView::sizeThatFits(const CGSize&) const
{
    // The offered size is ignored; the image's own size is the answer, and zero without one.
    return m_image ? m_image->size : CGSize {};
}

CGSize UIImageView::intrinsicContentSize() const
{
    if (!m_image)
        return { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
    return m_image->size;
}

std::string UIImageView::describe() const
{
    std::string line = UIView::describe();
    line += m_image ? " image=" + m_image->describe() : " image=none";
    return line;
}

}
