/*
 * Builds custom buttons and fills button backgrounds with plain colours. The colour helpers all
 * end in the same one-pixel image, set as the background of one control state. The round-corner
 * factories start from the plain ones and then change the layer, and the back button is put
 * together separately as a pair of bar items.
 */
#include "kit/button_expand.h"
#include "kit/colors.h"

#include "platform/ui/image.h"

namespace sprout {

using namespace platform;

UIImagePtr UIButtonSelectedColor::imageWithColor(const UIColor& color)
{
    // One pixel is enough, because a background image is stretched to fill the button.
    return UIImage::imageWithColor(color, { 1, 1 }, 1);
}

void UIButtonSelectedColor::setBackgroundColor(UIButton& receiver, const UIColor& color, unsigned state)
{
    // Covers just the state passed in, so a different highlighted colour takes a second call.
    receiver.setBackgroundImage(imageWithColor(color), state);
}

UIImagePtr UIButtonExpand::getImageWithColor(const UIButton&, const UIColor& color)
{
    // The receiver plays no part in the result; the image depends on the colour alone.
    return UIButtonSelectedColor::imageWithColor(color);
}

void UIButtonExpand::setBackgroundImageWithColor(UIButton& receiver, const UIColor& color, unsigned state)
{
    receiver.setBackgroundImage(getImageWithColor(receiver, color), state);
}

ButtonPtr UIButtonExpand::buttonWithTitle(const std::string& title, const UIColor& titleColor, const CGRect& frame)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    return button;
}

ButtonPtr UIButtonExpand::roundCornerbuttonWithTitle(const std::string& title, const UIColor& titleColor, const CGRect& frame,
    double radius)
{
    auto button = buttonWithTitle(title, titleColor, frame);
    button->layer().cornerRadius = radius;
    // The radius alone does not clip a button's image content; masking cuts a background image set
    // later to the rounded shape too.
    button->layer().masksToBounds = true;
    return button;
}

ButtonPtr UIButtonExpand::buttonWithFrame(const CGRect& frame, UIControl::Action action)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    return button;
}

ButtonPtr UIButtonExpand::roundCornerbuttonWithFrame(const CGRect& frame, double radius, UIControl::Action action)
{
    auto button = buttonWithFrame(frame, std::move(action));
    button->layer().cornerRadius = radius;
    button->layer().masksToBounds = true;
    return button;
}

std::vector<UIBarButtonItemPtr> UIButtonCustom::getCustomLeftBarItemsWithSEL(UIControl::Action action)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    UIColor accent = kAccentColor;
    button->setTitle("返回", UIControlStateNormal);
    button->setTitleColor(accent, UIControlStateNormal);
    button->setTitleColor(accent.colorWithAlphaComponent(0.5), UIControlStateHighlighted);
    button->setTitleFont(UIFont::systemFontOfSize(17));
    // Template rendering keeps only the picture's shape and draws it in the tint colour. A picture
    // that cannot be found gives null instead of being dereferenced.
    auto templated = [](const char* name) {
        auto image = UIImage::imageNamed(name);
        return image ? image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate) : nullptr;
    };
    button->setImage(templated("backItemImage"), UIControlStateNormal);
    button->setImage(templated("backItemImage-hl"), UIControlStateHighlighted);
    // Measured once the title, font and images are set, since the fitted size depends on them.
    button->sizeToFit();
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    // The negative space comes first so that it pulls the button 6.5 points towards the bar's left
    // edge.
    return { UIBarButtonItem::fixedSpace(-6.5), UIBarButtonItem::withCustomView(button) };
}

}
