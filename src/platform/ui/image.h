#pragma once

#include "platform/ui/color.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An image as views hold it: a name (for resources), a size in points, a
// scale, and an opaque handle to decoded pixels when the media layer made it.
// Images are immutable and shared.
struct UIImage {
    std::string name;
    CGSize size;
    double scale { 1 };
    UIImageRenderingMode renderingMode { UIImageRenderingMode::Automatic };
    // Set for images that are one solid colour (drawn from a colour).
    std::optional<UIColor> fillColor;
    // Decoded pixels owned by whoever made the image; never read here.
    std::shared_ptr<const void> pixels;

    // A resource image by name: one registered with registerNamedImage, or a
    // file of that name (also with ".png" or "@2x.png") in the resource
    // folder (SPROUT_RESOURCES_DIRECTORY, default "resources" in the working
    // directory). Null when there is none.
    static UIImagePtr imageNamed(std::string_view name);
    static void registerNamedImage(const std::string& name, CGSize size);
    static void unregisterNamedImages();
    // An image of the size filled with one colour.
    static UIImagePtr imageWithColor(const UIColor& color, CGSize size, double scale);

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
    void setImage(UIImagePtr image) { m_image = std::move(image); }
    const UIImagePtr& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(UIImagePtr image) { m_highlightedImage = std::move(image); }

    CGSize sizeThatFits(const CGSize& size) const override;
    std::string className() const override { return "UIImageView"; }
    std::string describe() const override;

private:
    UIImagePtr m_image;
    UIImagePtr m_highlightedImage;
};

}
