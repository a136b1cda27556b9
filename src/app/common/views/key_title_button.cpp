#include "app/common/views/key_title_button.h"

#include "app/common/app_image.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout {

void setKeyTitle(platform::UIButton& button, const std::string& title, bool haveImg)
{
    const platform::UIFont font = platform::UIFont::boldSystemFontOfSize(20);
    button.setBackgroundColor(platform::UIColor::clearColor());
    button.setTitleFont(font);
    button.setTitleColor(kAccentColor, platform::UIControlStateNormal);
    button.setTitle(title, platform::UIControlStateNormal);
    const platform::UIImagePtr mark = haveImg ? appImageNamed("下拉菜单三角") : nullptr;
    button.setImage(mark, platform::UIControlStateNormal);
    if (!mark) {
        button.setImageEdgeInsets({});
        button.setTitleEdgeInsets({});
        return;
    }
    // A button sets its picture before its title; the two trade places, the
    // mark moving right by the title's width as drawn (a long name cut with
    // "…" to the room the mark leaves) and the title left by the mark's
    // width, so the mark follows the title however long it is. Centred, a
    // button moves each by half the difference of its side insets.
    const double markWidth = mark->size.width;
    const double room = std::max(0.0, button.bounds().width() - markWidth);
    const double titleWidth = platform::measureText(platform::truncatedToWidth(title, font, room), font).width;
    button.setImageEdgeInsets({ 0, titleWidth, 0, -titleWidth });
    button.setTitleEdgeInsets({ 0, -markWidth, 0, markWidth });
}

}
