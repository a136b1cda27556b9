/*
 * Checks a paged picture screen with captions, and the zooming scroll view on its own. The fixture
 * hands the screen its data by key, shows it in a navigation stack, then finds caption panels and
 * arrow buttons among the pager's subviews by tag. Tests drive the screen by calling its arrow and
 * scroll delegate methods directly. Changes that take time need advance() to move the virtual
 * clock and then settle() before frames or scales are read.
 */
#include "app/features/school_setup/school_dynamic_view_controller.h"
#include "school_setup_test_support.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/screen.h"
#include "platform/ui/text_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

class SchoolDynamicTest : public SchoolSetupScreenTest {
protected:
    // Sets every value before the screen is shown, so its first layout already has them. selNum
    // counts pages from 0.
    std::shared_ptr<SchoolDynamicViewController> open(const json& items, const json& titles, uint64_t selNum)
    {
        screen = std::make_shared<SchoolDynamicViewController>();
        screen->setValue("dataArray", items);
        screen->setValue("titleArray", titles);
        screen->setValue("selNum", selNum);
        showInStack(screen);
        return screen;
    }
    // A page's panel and its arrow share one tag, 100 plus the page index, so the tag alone is
    // ambiguous and the button flag picks between them. Gives null when the page has no such view.
    std::shared_ptr<UIView> pagerView(int64_t tag, bool button)
    {
        for (const auto& subview : screen->pager()->subviews())
            if (subview->tag() == tag && (dynamic_cast<UIButton*>(subview.get()) != nullptr) == button)
                return subview;
        return nullptr;
    }
    std::shared_ptr<SchoolDynamicViewController> screen;
};

std::string longText()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "阳光幼儿园的孩子们在操场上做游戏。";
    return text;
}

}

TEST_F(SchoolDynamicTest, CaptionsTakeTheirHeightOrAnArrowWhenLong)
{
    open(json::array({ { { "content", "" }, { "imgUrl", "/files/a.jpg" } }, { { "content", "短短的一句" }, { "imgUrl", "/files/b.jpg" } },
             { { "content", longText() }, { "imgUrl", "/files/c.jpg" } } }),
        json::array({ "一", "二", "三" }), 1);
    EXPECT_EQ(screen->title().value_or(""), "二");
    const double width = screen->pager()->bounds().width();
    EXPECT_DOUBLE_EQ(screen->pager()->contentOffset().x, width);
    EXPECT_DOUBLE_EQ(screen->pager()->contentSize().width, 3 * width);
    // No caption: no panel.
    EXPECT_FALSE(pagerView(100, false));
    // A short caption: a panel exactly as high as the text plus 10.
    auto shortPanel = pagerView(101, false);
    ASSERT_TRUE(shortPanel);
    EXPECT_DOUBLE_EQ(shortPanel->frame().height(), screen->captionHeight("短短的一句"));
    EXPECT_FALSE(pagerView(101, true));
    // A long one: a 50-point panel with its arrow.
    auto longPanel = pagerView(102, false);
    ASSERT_TRUE(longPanel);
    EXPECT_DOUBLE_EQ(longPanel->frame().height(), 50);
    EXPECT_TRUE(pagerView(102, true));
    EXPECT_TRUE(screen->firstClick());
}

TEST_F(SchoolDynamicTest, OneSharedFlagExpandsAndCollapsesAcrossPages)
{
    open(json::array({ { { "content", longText() } }, { { "content", longText() } } }), json::array({ "一", "二" }), 0);
    auto arrow0 = std::dynamic_pointer_cast<UIButton>(pagerView(100, true));
    auto arrow1 = std::dynamic_pointer_cast<UIButton>(pagerView(101, true));
    ASSERT_TRUE(arrow0 && arrow1);
    const double screenHeight = UIScreen::mainScreen().bounds().height();
    // The panel grows to the caption height plus 40 but stops 80 short of the screen height. On a
    // 480-point screen a caption height of 300 gives 340, while 500 gives 400 rather than 540.
    const double expanded = std::min(screen->captionHeight(longText()) + 40, screenHeight - 80);
    screen->arrowClick(*arrow0);
    advance(0.5);
    settle();
    EXPECT_DOUBLE_EQ(pagerView(100, false)->frame().height(), expanded);
    auto text = std::dynamic_pointer_cast<UITextView>(pagerView(100, false)->viewWithTag(200));
    ASSERT_TRUE(text);
    EXPECT_DOUBLE_EQ(text->frame().height(), expanded - 30);
    // The other page's arrow first collapses (its panel is already closed).
    screen->arrowClick(*arrow1);
    advance(0.5);
    settle();
    EXPECT_DOUBLE_EQ(pagerView(101, false)->frame().height(), 50);
    // The click before reset the shared flag, so the same arrow now expands its own panel.
    screen->arrowClick(*arrow1);
    advance(0.5);
    settle();
    EXPECT_DOUBLE_EQ(pagerView(101, false)->frame().height(), expanded);
}

TEST_F(SchoolDynamicTest, TheTitleFollowsThePageAndAMissingTitleShowsNone)
{
    open(json::array({ { { "content", "" } }, { { "content", "" } }, { { "content", "" } } }), json::array({ "一", "二" }), 0);
    const double width = screen->pager()->bounds().width();
    screen->pager()->setContentOffset(CGPoint(width, 0));
    // The title is worked out when a swipe comes to rest, so the test reports that itself after
    // moving the offset. Offset 2 * width is page 2, which has no entry among two titles.
    screen->scrollViewDidEndDecelerating(*screen->pager());
    EXPECT_EQ(screen->title().value_or(""), "二");
    screen->pager()->setContentOffset(CGPoint(2 * width, 0));
    screen->scrollViewDidEndDecelerating(*screen->pager());
    EXPECT_FALSE(screen->title());
    auto beyond = std::make_shared<SchoolDynamicViewController>();
    beyond->setValue("titleArray", json::array({ "一" }));
    beyond->setValue("selNum", 5);
    showInStack(beyond);
    EXPECT_FALSE(beyond->title());
}

TEST_F(SchoolDynamicTest, DoubleTapsZoomByHalfAgainUpToTheLimit)
{
    auto page = CustomScrollView::create(CGRect(0, 0, 320, 480));
    EXPECT_DOUBLE_EQ(page->zoomScale(), 0.4);
    std::vector<double> scales;
    for (int i = 0; i < 3; ++i) {
        page->zoomAtPoint(CGPoint(100, 100));
        advance(0.5);
        settle();
        scales.push_back(page->zoomScale());
    }
    // Each step multiplies the scale by 1.5: 0.4, 0.6, 0.9, and then 1.35, which is held at 1.0.
    // The products carry rounding error and get a tolerance; the limit is exact.
    EXPECT_NEAR(scales[0], 0.6, 1e-9);
    EXPECT_NEAR(scales[1], 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(scales[2], 1.0);
}
