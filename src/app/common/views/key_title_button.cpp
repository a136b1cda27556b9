#include "app/common/views/key_title_button.h"

#include "app/common/app_image.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text_measure.h"

namespace sprout {

void setKeyTitle(platform::UIButton& button, const std::string& title, bool haveImg)
{
    const auto accent = kAccentColor;
    button.setImage(haveImg ? appImageNamed("下拉菜单三角") : nullptr, platform::UIControlStateNormal);
    if (haveImg) {
        // The mark moves right of the title and the title left over the
        // mark's place, so the mark follows the title.
        const double titleWidth = platform::measureText(title, platform::UIFont::boldSystemFontOfSize(20)).width;
        button.setImageEdgeInsets({ 0, titleWidth / 2 + button.bounds().width() / 2, 0, 0 });
        button.setTitleEdgeInsets({ 0, -20, 0, 0 });
    }
    button.setBackgroundColor(platform::UIColor::clearColor());
    button.setTitleFont(platform::UIFont::boldSystemFontOfSize(20));
    button.setTitleColor(accent, platform::UIControlStateNormal);
    button.setTitle(title, platform::UIControlStateNormal);
}

}
