/*
 * Builds a bar holding one centred white label with a photo's caption, and works out how tall the
 * bar has to be for a given width. The label is made during construction, so sizeThatFits can
 * count on it, and both use the same font size.
 */
#include "app/common/media/zovi_caption_view.h"

#include "platform/ui/text_measure.h"

#include <cmath>

namespace sprout {

using namespace platform;

ZoviCaptionView::ZoviCaptionView(ZoviPhotoPtr photo)
    : UIToolbar(CGRect(0, 0, 320, 44))
    , m_photo(std::move(photo))
{
    setUserInteractionEnabled(false);
    setBarTintColor(std::nullopt);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleLeftMargin
        | UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin);
    setupCaption();
}

void ZoviCaptionView::setupCaption()
{
    const CGRect bar = bounds();
    m_label = std::make_shared<UILabel>();
    // The label keeps 10 points free on either side: a bar 320 wide gives a label 300 wide, the
    // width less 20 that sizeThatFits measures against.
    m_label->setFrame(CGRect(10, 0, std::round(bar.width() - 20), std::round(bar.height())));
    m_label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_label->setBackgroundColor(UIColor::clearColor());
    m_label->setTextColor(UIColor::whiteColor());
    m_label->setFont(UIFont::systemFontOfSize(kCaptionFontSize));
    m_label->setTextAlignment(NSTextAlignment::Center);
    m_label->setNumberOfLines(0);
    // A blank line keeps the bar's height for a photo without a caption.
    std::optional<std::string> text = m_photo ? m_photo->caption() : std::nullopt;
    m_label->setText(text.value_or(" "));
    addSubview(m_label);
}

CGSize ZoviCaptionView::sizeThatFits(const CGSize& size) const
{
    const double lineHeight = std::round(1.2 * kCaptionFontSize);
    double maxHeight = 9999;
    if (m_label->numberOfLines() > 0)
        maxHeight = lineHeight * m_label->numberOfLines();
    // With no line limit the cap stays at 9999. A limit of 3 would cap the text at 60, as 1.2 * 17
    // rounds to 20 a line.
    const double textHeight = std::min(measureText(m_label->text(), kCaptionFontSize, size.width - 20).height, maxHeight);
    return { size.width, textHeight + 20 };
}

}
