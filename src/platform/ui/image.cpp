#include "platform/ui/image.h"

#include <cstdlib>
#include <filesystem>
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
    const char* configured = std::getenv("SPROUT_RESOURCES_DIRECTORY");
    std::filesystem::path folder = configured && *configured ? configured : "resources";
    std::string base(name);
    for (const std::string& candidate : { base, base + ".png", base + "@2x.png" }) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder / candidate, ec)) {
            auto image = std::make_shared<UIImage>();
            image->name = base;
            return image;
        }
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

UIImagePtr UIImage::imageWithColor(const UIColor& color, CGSize size, double scale)
{
    auto image = std::make_shared<UIImage>();
    image->size = size;
    image->scale = scale;
    image->fillColor = color;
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

std::string UIImageView::describe() const
{
    std::string line = UIView::describe();
    line += m_image ? " image=" + m_image->describe() : " image=none";
    return line;
}

}
