#pragma once

#include "platform/ui/color.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include "platform/media/image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An image as views hold it: a name (for resources), a size in points, a
// scale, and the decoded picture when there is one. Images are immutable and
// shared.
struct UIImage {
    std::string name;
    CGSize size;
    double scale { 1 };
    UIImageRenderingMode renderingMode { UIImageRenderingMode::Automatic };
    // Set for images that are one solid colour (drawn from a colour).
    std::optional<UIColor> fillColor;
    // The decoded picture; null for a resource known only by name.
    std::shared_ptr<const Image> bitmap;

    // A resource image by name: one registered with registerNamedImage (its
    // size), else a JPEG or PNG file of that name (also with ".png", or
    // "@2x.png" at scale 2) in the resource folder (the setting
    // "resourcesDirectory", default "resources" in the working directory),
    // decoded. Without a file that decodes, a stand-in of that name and no
    // size or picture, so views and their dumps show what was asked for.
    // Null only for an empty name. What the folder gave for a name is kept,
    // so a name is looked for on disk once: up to kNamedImageCacheEntries names
    // and kNamedImageCacheBytes of pixels, the least recently used going
    // first. The memory-warning notification, a change of the resource
    // folder and unregisterNamedImages empty it.
    static UIImagePtr imageNamed(std::string_view name);
    static void registerNamedImage(const std::string& name, CGSize size);
    // Also forgets what the resource folder gave.
    static void unregisterNamedImages();
    // Empties the cache of pictures and misses read from the resource folder.
    static void purgeNamedImageCache();
    static size_t namedImageCacheCount();

    static constexpr size_t kNamedImageCacheEntries = 256;
    static constexpr size_t kNamedImageCacheBytes = 32u << 20;
    // Every look at the resource folder goes through the probe (true when
    // the file is there); tests count the look-ups with it. An empty one
    // puts back the file system's.
    using FileProbe = std::function<bool(const std::filesystem::path&)>;
    static void setNamedImageFileProbe(FileProbe probe);
    // A picture as an image, with its size in points and its scale.
    static UIImagePtr imageWithImage(Image picture);
    // An image of the size filled with one colour.
    static UIImagePtr imageWithColor(const UIColor& color, CGSize size, double scale);

    // Whether it is drawn as a picture: false for the stand-in of a name
    // the resources lack, and for one registered by its size alone.
    bool isPicture() const { return bitmap || fillColor; }

    UIImagePtr imageWithRenderingMode(UIImageRenderingMode mode) const;
    std::string describe() const;
};

// A view that shows an image; does not take touches unless told to.
class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(const CGRect& frame);
    explicit UIImageView(UIImagePtr image);

    const UIImagePtr& image() const { return m_image; }
    // Virtual so a view that shapes itself to its picture sees every image
    // set on it, also one an asynchronous load sets later.
    virtual void setImage(UIImagePtr image) { m_image = std::move(image); }
    const UIImagePtr& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(UIImagePtr image) { m_highlightedImage = std::move(image); }

    CGSize sizeThatFits(const CGSize& size) const override;
    // The image's size; none without an image.
    CGSize intrinsicContentSize() const override;
    std::string className() const override { return "UIImageView"; }
    std::string describe() const override;

private:
    UIImagePtr m_image;
    UIImagePtr m_highlightedImage;
};

// The names of the images the view and the views under it show that are no
// picture (isPicture): an image view's image, a button's image and
// background for its present state, a segmented control's segment images,
// an image a view's own drawing drew by its name or without pixels, each
// once. A hidden or fully transparent view shows nothing, and nothing
// under it either. Empty when every image shown is drawn.
std::vector<std::string> missingPictureNames(const UIView& root);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIImage;
using platform::UIImageRenderingMode;
using platform::UIImageView;
}
