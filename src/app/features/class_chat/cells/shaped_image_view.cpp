/*
 * Sizes and places a chat picture whenever an image is set on it. setImageUrl shows a placeholder
 * first and then starts the web load, so the frame may change twice for one row. The side, the
 * video flag and the layout frame must be set before the image, because setImage reads them.
 */
#include "app/features/class_chat/cells/shaped_image_view.h"

#include "kit/image_web_cache.h"

#include "platform/ui/screen.h"

namespace sprout {

namespace {

constexpr double kShapedMaxSide = 160;
constexpr double kShapedFitLimit = 150;
constexpr double kShapedInset = 55;
constexpr double kShapedTop = 22;

}

ShapedImageView::ShapedImageView(const CGRect& frame, int64_t orientationType)
    : UIImageView(frame)
    , m_orientationType(orientationType)
    , m_layoutFrame(frame)
{
}

void ShapedImageView::setLayoutFrame(const CGRect& frame)
{
    m_layoutFrame = frame;
    setFrame(frame);
}

std::string ShapedImageView::maskImageName() const
{
    return m_orientationType == kOwnOrientation ? "SenderTextNodeBkg_New" : "ReceiverTextNodeBkg_New";
}

void ShapedImageView::setImageUrl(std::string url)
{
    m_imageUrl = std::move(url);
    auto placeholder = UIImage::imageNamed("childshow_placeholder");
    setShapedImage(placeholder);
    auto self = std::static_pointer_cast<platform::UIImageView>(shared_from_this());
    UIImageViewExpandWebCache::setImageWithURLStr(self, m_imageUrl, placeholder);
}

void ShapedImageView::setImage(UIImagePtr image)
{
    UIImageView::setImage(image);
    // The image itself is already replaced here; only the fitting is skipped.
    if (m_isVideo || !image)
        return;
    const double w = image->size.width;
    const double h = image->size.height;
    // A landscape picture fills the frame the row gave it.
    if (w > h) {
        setFrame(m_layoutFrame);
        return;
    }
    double width = w;
    double height = h;
    // A 300 by 600 picture becomes 80 by 160, while 100 by 400 keeps its width and becomes 100 by
    // 160.
    if (h > kShapedFitLimit) {
        height = kShapedMaxSide;
        if (w > kShapedFitLimit) {
            width = w * kShapedMaxSide / h;
            if (width > kShapedFitLimit || width == 0)
                width = kShapedMaxSide;
        }
    }
    const double screenWidth = platform::UIScreen::mainScreen().bounds().size.width;
    // The user's own picture keeps its right edge 55 points from the screen's, so its x depends on
    // the fitted width.
    const double x = m_isMine ? screenWidth - kShapedInset - width : kShapedInset;
    setFrame(CGRect(x, kShapedTop, width, height));
}

}
