// Text measuring and the empty-state view of MyHelper.
#include "core/helpers/my_helper.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

namespace sprout {

platform::CGSize MyHelper::textFrameWithString(std::string_view text, float width, std::int64_t fontSize)
{
    return platform::measureText(text, double(fontSize), double(width));
}

// An empty text is measured as a single space, so the frame comes from a real character even when
// there is nothing to show.
platform::CGSize MyHelper::textAttributedStringFrame(std::string_view text, float width, std::int64_t fontSize)
{
    return platform::measureText(text.empty() ? " " : text, double(fontSize), double(width));
}

double MyHelper::textOfAlineHeightWithFontSize(std::int64_t fontSize)
{
    // Only the height is used. The width limit is the whole screen, so that the two-character
    // sample stays on one line at ordinary font sizes.
    return textFrameWithString("测试", float(platform::UIScreen::mainScreen().bounds().width()), fontSize).height;
}

platform::UIViewPtr MyHelper::showNoDataWithString(std::string_view text)
{
    platform::CGRect screen = platform::UIScreen::mainScreen().bounds();
    // With a screen 664 high the container is (664 - 64) / 2 = 300 high.
    auto container = platform::UIView::make(platform::CGRect(0, 0, screen.width(), (screen.height() - 64) / 2));

    // 75 is half the picture's width, which centres it: on a screen 320 wide it spans 85 to 235.
    auto picture = platform::UIView::make<platform::UIImageView>(platform::CGRect(screen.width() / 2 - 75, 35, 150, 150));
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    picture->setImage(platform::UIImage::imageNamed("no_data_error_new"));
    container->addSubview(picture);

    // The label starts where the picture ends, at 35 + 150 = 185, so a change to the picture's
    // height must be repeated here.
    auto label = platform::UIView::make<platform::UILabel>(
        platform::CGRect(0, picture->frame().minY() + 150, screen.width(), 20));
    label->setText(std::string(text));
    label->setFont(platform::UIFont::fontWithName("HelveticaNeue-CondensedBold", 16));
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setTextColor(platform::UIColor::blackColor().colorWithAlphaComponent(0.5));
    container->addSubview(label);
    return container;
}

}
