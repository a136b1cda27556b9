#include "app/common/views/key_title_button.h"

#include "app/common/app_image.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

namespace sprout {

void setKeyTitle(platform::UIButton& button, const std::string& title, bool haveImg)
{
    const auto accent = kAccentColor;
    // The button places its image beside its title; it has no insets to set.
    button.setImage(haveImg ? appImageNamed("下拉菜单三角") : nullptr, platform::UIControlStateNormal);
    button.setBackgroundColor(platform::UIColor::clearColor());
    button.setTitleFont(platform::UIFont::boldSystemFontOfSize(20));
    button.setTitleColor(accent, platform::UIControlStateNormal);
    button.setTitle(title, platform::UIControlStateNormal);
}

}
