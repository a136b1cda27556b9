#include "platform/ui/image.h"

#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"

#include <filesystem>
#include <cmath>
#include <map>
#include <mutex>

namespace sprout::platform {

namespace {

struct NamedImages {
    std::mutex mutex;
    // guarded by mutex
    std::map<std::string, UIImagePtr, std::less<>> images;
};

NamedImages& namedImages()
{
    static NamedImages registry;
    return registry;
}

}

UIImagePtr UIImage::imageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    {
        auto& registry = namedImages();
        std::lock_guard lock(registry.mutex);
        if (auto it = registry.images.find(name); it != registry.images.end())
            return it->second;
    }
    std::string base(name);
    const std::pair<std::string, double> candidates[] = { { base, 1 }, { base + ".png", 1 }, { base + "@2x.png", 2 } };
    for (const auto& [file, scale] : candidates) {
        std::error_code ec;
        const auto path = resourcePath(file);
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        auto decoded = decodeImageFromFile(path);
        if (!decoded)
            return nullptr;
        Image picture = std::move(decoded).value();
        auto image = imageWithImage(picture.withScale(scale, picture.orientation()));
        std::const_pointer_cast<UIImage>(image)->name = base;
        return image;
    }
    return nullptr;
}

void UIImage::registerNamedImage(const std::string& name, CGSize size)
{
    auto image = std::make_shared<UIImage>();
    image->name = name;
    image->size = size;
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    registry.images[name] = std::move(image);
}

void UIImage::unregisterNamedImages()
{
    auto& registry = namedImages();
    std::lock_guard lock(registry.mutex);
    registry.images.clear();
}

UIImagePtr UIImage::imageWithImage(Image picture)
{
    auto image = std::make_shared<UIImage>();
    ImageSize shown = picture.size();
    image->size = { shown.width, shown.height };
    image->scale = picture.scale();
    image->bitmap = std::make_shared<const Image>(std::move(picture));
    return image;
}

UIImagePtr UIImage::imageWithColor(const UIColor& color, CGSize size, double scale)
{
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
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode = mode;
    return copy;
}

std::string UIImage::describe() const
{
    std::string text = name.empty() ? (fillColor ? "fill " + fillColor->hex() : "image") : name;
    if (size.width != 0 || size.height != 0)
        text += " " + describeNumber(size.width) + "x" + describeNumber(size.height);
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

UIImageView::UIImageView(UIImagePtr image)
    : UIView(CGRect(0, 0, image ? image->size.width : 0, image ? image->size.height : 0))
    , m_image(std::move(image))
{
    setUserInteractionEnabled(false);
}

CGSize UIImageView::sizeThatFits(const CGSize&) const
{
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
