/*
 * Makes an image button with autoresizing translation off, so that constraints derived from its
 * frame do not conflict with the ones its user adds.
 */
#include "kit/bar_button.h"

#include "platform/ui/image.h"

#include <string>

namespace sprout {

std::shared_ptr<platform::UIButton> makeBarImageButton(std::string_view imageName, std::string_view identifier)
{
    using namespace platform;
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setImage(UIImage::imageNamed(imageName), UIControlStateNormal);
    button->setAccessibilityIdentifier(std::string(identifier));
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    return button;
}

}
