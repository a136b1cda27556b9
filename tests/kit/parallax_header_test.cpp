/*
 * Checks where a parallax header and its content land on a scroll view as its offset changes.
 * Attaching a header adds its height to the top inset and moves the offset to minus that inset; a
 * table view takes it as its table header instead. Tests then set an offset and call
 * shouldPositionParallaxHeader themselves before reading frames or progress. The fixture listens
 * on the default notification center and collects what is posted in scales and openings, which
 * tests clear between steps.
 */
#include "kit/fenk_parallax_header.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Stand-ins for the header views of other screens the header places itself.
class ParallaxProfileHeader : public UIView, public FenkProfileCardTyped {
public:
    explicit ParallaxProfileHeader(int64_t type)
        : UIView(CGRect(0, 0, 300, 260))
        , m_type(type)
    {
    }
    int64_t profileCardType() const override { return m_type; }
    std::string className() const override { return "ProfileHeaderView"; }

private:
    int64_t m_type;
};

class ParallaxNamedView : public UIView {
public:
    ParallaxNamedView(std::string name, double width)
        : UIView(CGRect(0, 0, width, 100))
        , m_name(std::move(name))
    {
    }
    std::string className() const override { return m_name; }

private:
    std::string m_name;
};

struct ParallaxFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<UIScrollView> scroll = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
    std::vector<std::string> scales;
    std::vector<float> openings;

    void SetUp() override
    {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
        scroll->setContentSize({ 320, 1000 });
        auto& center = NotificationCenter::defaultCenter();
        // any_cast throws unless the type matches exactly, so the payload has to be a map of
        // strings, and the other notification's a float, not a double.
        center.addObserver(this, UIScrollViewParallaxHeader::kCurrentOffsetYNotification, [this](const Notification& note) {
            auto payload = std::any_cast<std::map<std::string, std::string>>(note.object);
            scales.push_back(payload.at(UIScrollViewParallaxHeader::kScaleProgressKey));
        });
        center.addObserver(this, UIScrollViewParallaxHeader::kContentOffsetNotification,
            [this](const Notification& note) { openings.push_back(std::any_cast<float>(note.object)); });
    }
    // Both observers are registered under this and capture it, so they must go before the fixture
    // does.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // Offset first, then positioning for that offset, then layout, so that the frames read
    // afterwards are up to date.
    void scrollTo(UIScrollView& view, double y)
    {
        view.setContentOffset({ 0, y });
        UIScrollViewParallaxHeader::shouldPositionParallaxHeader(view);
        window->layoutIfNeeded();
    }
};

}

TEST_F(ParallaxFixture, TheFourModesLayTheContentOutInTheOpening)
{
    struct Case {
        const char* name;
        int64_t mode;
        double otherInset;
        double y;
        CGRect content;
    };
    // Centre and fill sit around the middle of the opening, top and top-fill at its upper edge;
    // the fill modes grow with it but do not go below 105. Pulled to 210, centre starts at (210 -
    // 105) / 2 = 52.5; at 50 it starts at (50 - 105) / 2 = -27.5. With another inset of 20 and an
    // offset of -230, 20 is taken off first, leaving the same 210 and shifting the result down by
    // 20.
    const Case cases[] = {
        { "centre at rest", 0, 0, -105, { 0, 0, 320, 105 } },
        { "centre pulled open", 0, 0, -210, { 0, 52.5, 320, 105 } },
        { "centre half gone", 0, 0, -50, { 0, -27.5, 320, 105 } },
        { "centre below another inset", 0, 20, -230, { 0, 72.5, 320, 105 } },
        { "fill pulled open", 1, 0, -210, { 0, 0, 320, 210 } },
        { "fill half gone keeps its height", 1, 0, -50, { 0, -27.5, 320, 105 } },
        { "fill below another inset", 1, 20, -230, { 0, 20, 320, 210 } },
        { "top pulled open", 2, 0, -210, { 0, 0, 320, 105 } },
        { "top below another inset", 2, 20, -230, { 0, 20, 320, 105 } },
        { "top-fill pulled open", 3, 0, -210, { 0, 0, 320, 210 } },
        { "top-fill half gone keeps its height", 3, 0, -50, { 0, 0, 320, 105 } },
        { "top-fill below another inset", 3, 20, -230, { 0, 20, 320, 210 } },
    };
    for (const auto& c : cases) {
        auto view = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
        window->addSubview(view);
        view->setContentSize({ 320, 1000 });
        // Set before the header is attached, so it counts as another inset and not as the
        // header's; with 20 the sum is then 125.
        view->setContentInset({ c.otherInset, 0, 0, 0 });
        auto content = UIView::make<UIView>();
        UIScrollViewParallaxHeader::setParallaxHeaderView(*view, content, c.mode, 105);
        EXPECT_EQ(view->contentInset().top, 105 + c.otherInset) << c.name;
        EXPECT_EQ(view->contentOffset().y, -(105 + c.otherInset)) << c.name;
        scrollTo(*view, c.y);
        auto header = UIScrollViewParallaxHeader::parallaxHeader(*view);
        ASSERT_TRUE(header) << c.name;
        EXPECT_EQ(header->frame(), CGRect(0, c.y, 320, -c.y)) << c.name << ": the header fills the opening";
        EXPECT_EQ(content->frame(), c.content) << c.name;
        view->removeFromSuperview();
    }
}

TEST_F(ParallaxFixture, ScaleNotificationsAndProgressFollowTheOffset)
{
    UIScrollViewParallaxHeader::setParallaxHeaderView(*scroll, UIView::make<UIView>(), 3, 105);
    auto header = UIScrollViewParallaxHeader::parallaxHeader(*scroll);
    ASSERT_TRUE(header);
    scrollTo(*scroll, -105);
    EXPECT_EQ(scales, std::vector<std::string> { "2.443" }) << "posted at rest: (44 + 105) / 61 rounds to 2.443";
    EXPECT_FLOAT_EQ(float(header->progress()), 1.0f);

    struct Step {
        double y;
        std::vector<std::string> posted;
        float progress;
    };
    // The value is (44 - y) / 61 with three decimals: -210 gives 254 / 61 = 4.164, 44 gives 0, and
    // 80 would be negative and is held at 0. Nothing is posted at the steps between rest and 44.
    // Progress is the opening over 105 and stops at 0 once the offset passes the top.
    const Step steps[] = {
        { -210, { "4.164" }, 2.0f },
        { -100, {}, 100.0f / 105 },
        { 0, {}, 0.0f },
        { 43, {}, 0.0f },
        { 44, { "0.000" }, 0.0f },
        { 80, { "0.000" }, 0.0f },
    };
    for (const auto& step : steps) {
        scales.clear();
        scrollTo(*scroll, step.y);
        EXPECT_EQ(scales, step.posted) << step.y;
        EXPECT_FLOAT_EQ(float(header->progress()), step.progress) << step.y;
    }
}

TEST_F(ParallaxFixture, ASecondHeaderReplacesTheFirstAndHeightUpdatesMoveTheInset)
{
    UIScrollViewParallaxHeader::setParallaxHeaderView(*scroll, UIView::make<UIView>(), 3, 105);
    auto first = UIScrollViewParallaxHeader::parallaxHeader(*scroll);
    UIScrollViewParallaxHeader::updateParallaxHeaderViewHeight(*scroll, 80);
    EXPECT_EQ(scroll->contentInset().top, 80);
    EXPECT_EQ(scroll->contentOffset().y, -80);
    EXPECT_EQ(first->originalTopInset(), 0) << "the header's own height is not another inset";
    EXPECT_EQ(first->updateHeight(), 80);
    UIScrollViewParallaxHeader::updateParallaxHeaderViewHeight(*scroll, 0.5);
    EXPECT_EQ(scroll->contentInset().top, 0.5);

    UIScrollViewParallaxHeader::setParallaxHeaderView(*scroll, UIView::make<UIView>(), 2, 60);
    auto second = UIScrollViewParallaxHeader::parallaxHeader(*scroll);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), scroll);
    // The first header's 0.5 stays in the inset and counts as another inset: 0.5 + 60. Later 70.5
    // leaves 70.5 - 60 = 10.5.
    EXPECT_EQ(scroll->contentInset().top, 60.5);
    scroll->setContentInset({ 70.5, 0, 0, 0 });
    EXPECT_EQ(second->originalTopInset(), 10.5) << "the new header follows later inset changes";
    EXPECT_EQ(second->insetAwarePositionConstraint()->constant(), 10.5);
}

TEST_F(ParallaxFixture, ATableViewCarriesItAsItsTableHeader)
{
    auto table = UIView::make<UITableView>(CGRect(0, 0, 320, 400));
    window->addSubview(table);
    UIScrollViewParallaxHeader::setParallaxHeaderView(*table, UIView::make<UIView>(), 0, 100);
    auto header = UIScrollViewParallaxHeader::parallaxHeader(*table);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isInsideTableView());
    EXPECT_EQ(table->tableHeaderView(), header);
    // The table's own header takes up the room, so no inset is added and the rest position is
    // offset 0.
    EXPECT_EQ(table->contentInset().top, 0);
    table->setContentOffset({ 0, -30.3 });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*table);
    EXPECT_DOUBLE_EQ(header->progress(), 1 + 30.3 / 100);
    // Only the height is rounded, from 130.3 to 130; the top keeps its fraction.
    EXPECT_EQ(header->containerView()->frame(), CGRect(0, -30.3, 320, 130)) << "rounded in the centre mode";
    table->setContentOffset({ 0, 150 });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*table);
    // 150 is past the 100-point header; 1 - 1.5 is held at 0.
    EXPECT_DOUBLE_EQ(header->progress(), 0);
}

TEST_F(ParallaxFixture, KnownHeaderViewsArePlacedWhilePulledOpen)
{
    auto content = UIView::make<UIView>();
    auto profile = UIView::make<ParallaxProfileHeader>(2);
    auto cardOne = UIView::make<ParallaxProfileHeader>(1);
    auto book = UIView::make<ParallaxNamedView>("BookDetailHeaderView", 310);
    auto show = UIView::make<ParallaxNamedView>("BabyShowHeaderView", 320);
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { profile, cardOne, book, show })
        content->addSubview(view);
    UIScrollViewParallaxHeader::setParallaxHeaderView(*scroll, content, 3, 105);
    UIScrollViewParallaxHeader::updateParallaxHeaderViewHeight(*scroll, 90);
    // Drops any openings posted by attaching and resizing, leaving just the one for -30.
    openings.clear();
    scroll->setContentOffset({ 0, -30 });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*scroll);
    // The opening is 30 points, and its size is posted as a positive number. The views keep their
    // own widths; three take the opening as their height, while the last is 90 high, the updated
    // header height. The two profile headers share a class name and differ in their card type,
    // which is what moves their tops apart.
    EXPECT_EQ(profile->frame(), CGRect(0, -230, 300, 30));
    EXPECT_EQ(cardOne->frame(), CGRect(0, -180, 300, 30));
    EXPECT_EQ(book->frame(), CGRect(0, -75, 310, 30));
    EXPECT_EQ(show->frame(), CGRect(0, -60, 320, 90));
    EXPECT_EQ(openings, std::vector<float> { 30.0f });
}
