#include "app/common/views/key_title_button.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// The title in the accent colour, the mark's place right of the title's
// in the button as the button lays them out, for a name that fits and one
// the button cuts; without the mark there is no picture and no shift.
TEST(KeyTitleButton, TitleInTheAccentColourWithTheMarkAfterItOrWithout)
{
    for (const char* name : { "大一班", "Alexander Maximilian 张小明 🌻" }) {
        SCOPED_TRACE(name);
        platform::UIButton button({ 0, 0, 150, 40 });
        setKeyTitle(button, name, true);
        EXPECT_EQ(button.currentTitle(), name);
        ASSERT_NE(button.imageForState(platform::UIControlStateNormal), nullptr);
        const platform::CGRect content = button.contentRectForBounds(button.bounds());
        const platform::CGRect title = button.titleRectForContentRect(content);
        const platform::CGRect mark = button.imageRectForContentRect(content);
        EXPECT_GE(mark.minX(), title.minX() + 1) << "the mark after the title";
        EXPECT_GE(title.minX(), -1e-9);
        EXPECT_LE(mark.maxX(), 150 + 1e-9);
    }
    platform::UIButton button({ 0, 0, 150, 40 });
    setKeyTitle(button, "大一班", true);
    setKeyTitle(button, "考勤", false);
    EXPECT_EQ(button.imageForState(platform::UIControlStateNormal), nullptr);
    EXPECT_EQ(button.imageEdgeInsets(), platform::UIEdgeInsets {});
    EXPECT_EQ(button.titleEdgeInsets(), platform::UIEdgeInsets {});
    EXPECT_EQ(button.titleColorForState(platform::UIControlStateNormal), platform::UIColor::rgb(248, 102, 66));
    EXPECT_EQ(button.titleFont().pointSize, 20);
}

}
}
