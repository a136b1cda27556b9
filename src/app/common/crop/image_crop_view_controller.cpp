/*
 * Holds the crop frame as a centre and a zoom, in pixels of the upright picture, and works out the
 * rectangle from them when asked. Zooming and moving change one of the two and then pull the
 * centre back inside the picture. Crop copies the rectangle's pixels into a new picture, and crop
 * and cancel share one finished flag, so the delegate hears a single answer.
 */
#include "app/common/crop/image_crop_view_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sprout {

namespace {

constexpr double kCropMaxZoom = 8.0;

// The frame's size at zoom 1: the largest rectangle of the ratio inside the
// picture.
platform::CGSize cropFullSize(double width, double height, double ratio)
{
    // An empty picture gives an empty frame, and the divisions below never see a zero.
    if (width <= 0 || height <= 0 || ratio <= 0)
        return { 0, 0 };
    // A picture wider than the ratio is limited by its height: 4000 x 3000 at ratio 1 gives 3000 x
    // 3000. Otherwise the width limits it: the same picture at 16 : 9 gives about 4000 x 2250.
    if (width / height > ratio)
        return { height * ratio, height };
    return { width, width / ratio };
}

}

ImageCropViewController::ImageCropViewController(std::weak_ptr<ImageCropViewControllerDelegate> delegate, double ratio,
    UIImagePtr image)
    : m_delegate(std::move(delegate))
    , m_ratio(ratio > 0 ? ratio : 1.0)
    , m_image(std::move(image))
{
    // A picture known only by name and size is cut as a grey picture of
    // that size, so the result still has the frame's proportions.
    if (m_image && m_image->bitmap)
        m_upright = m_image->bitmap->upright();
    else if (m_image)
        m_upright = Image::filled(int(std::lround(m_image->size.width * m_image->scale)),
            int(std::lround(m_image->size.height * m_image->scale)), platform::PixelFormat::Rgb8,
            platform::PixelColor::fromComponents(0.5, 0.5, 0.5));
    m_centreX = m_upright.width() / 2.0;
    m_centreY = m_upright.height() / 2.0;
}

void ImageCropViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::blackColor());
    const auto bounds = platform::UIScreen::mainScreen().bounds();
    // The 60 points left free at the bottom hold the row of buttons, which starts 50 points above
    // the edge.
    auto picture = std::make_shared<UIImageView>(CGRect(0, 0, bounds.size.width, bounds.size.height - 60));
    picture->setImage(m_image);
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    root->addSubview(picture);

    auto self = std::static_pointer_cast<ImageCropViewController>(shared_from_this());
    auto cancelButton = std::make_shared<UIButton>(CGRect(10, bounds.size.height - 50, 80, 40));
    cancelButton->setTitle(std::string("取消"), UIControlStateNormal);
    cancelButton->addTarget(targetAction(self, &ImageCropViewController::cancel), UIControlEventTouchUpInside);
    auto chooseButton = std::make_shared<UIButton>(CGRect(bounds.size.width - 90, bounds.size.height - 50, 80, 40));
    chooseButton->setTitle(std::string("选取"), UIControlStateNormal);
    chooseButton->addTarget(targetAction(self, &ImageCropViewController::crop), UIControlEventTouchUpInside);
    root->addSubview(cancelButton);
    root->addSubview(chooseButton);
}

CGRect ImageCropViewController::cropRect() const
{
    auto full = cropFullSize(m_upright.width(), m_upright.height(), m_ratio);
    // Dividing both sides by the zoom keeps the ratio: a 3000 x 3000 frame at zoom 2 covers 1500 x
    // 1500 pixels.
    const double width = full.width / m_zoomScale;
    const double height = full.height / m_zoomScale;
    return CGRect(m_centreX - width / 2, m_centreY - height / 2, width, height);
}

void ImageCropViewController::setZoomScale(double scale)
{
    m_zoomScale = std::clamp(scale, 1.0, kCropMaxZoom);
    // Zooming out enlarges the frame, so a centre that was fine near an edge may now be too close
    // to it.
    clampCentre();
}

void ImageCropViewController::moveBy(double dx, double dy)
{
    m_centreX += dx;
    m_centreY += dy;
    clampCentre();
}

void ImageCropViewController::clampCentre()
{
    auto rect = cropRect();
    const double halfWidth = rect.size.width / 2;
    const double halfHeight = rect.size.height / 2;
    // A frame 1500 wide in a picture 4000 wide may have its centre from 750 to 3250. The max keeps
    // the upper bound from falling below the lower one through rounding, which std::clamp does not
    // allow.
    m_centreX = std::clamp(m_centreX, halfWidth, std::max(halfWidth, m_upright.width() - halfWidth));
    m_centreY = std::clamp(m_centreY, halfHeight, std::max(halfHeight, m_upright.height() - halfHeight));
}

Image ImageCropViewController::croppedPixels(const Image& picture, const CGRect& rect)
{
    // The edges are rounded, not the size, and right and bottom are exclusive: x 0.4 with width
    // 10.2 gives columns 0 to 10.
    const int left = std::max(0, int(std::lround(rect.origin.x)));
    const int top = std::max(0, int(std::lround(rect.origin.y)));
    const int right = std::min(picture.width(), int(std::lround(rect.origin.x + rect.size.width)));
    const int bottom = std::min(picture.height(), int(std::lround(rect.origin.y + rect.size.height)));
    if (right <= left || bottom <= top)
        return {};
    const size_t channels = size_t(picture.channels());
    const size_t rowBytes = size_t(right - left) * channels;
    std::vector<std::uint8_t> pixels(rowBytes * size_t(bottom - top));
    auto source = picture.pixels();
    // Source rows are stepped by the picture's own row length, while the result is packed without
    // gaps.
    for (int y = top; y < bottom; ++y)
        std::memcpy(pixels.data() + size_t(y - top) * rowBytes, source.data() + size_t(y) * picture.rowBytes() + size_t(left) * channels,
            rowBytes);
    return Image(right - left, bottom - top, picture.format(), std::move(pixels), picture.scale());
}

void ImageCropViewController::crop()
{
    // One answer per screen, however often the button is tapped.
    if (m_finished)
        return;
    // An empty result returns before the flag is set, so the screen can still be cancelled.
    auto cropped = croppedPixels(m_upright, cropRect());
    if (cropped.isEmpty())
        return;
    // Set before the delegate is called, so a crop or cancel made from inside that call is
    // ignored.
    m_finished = true;
    if (auto delegate = m_delegate.lock())
        delegate->imageCropViewControllerDidCrop(*this, UIImage::imageWithImage(std::move(cropped)), m_image);
}

void ImageCropViewController::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (auto delegate = m_delegate.lock())
        delegate->imageCropViewControllerDidCancel(*this);
}

}
