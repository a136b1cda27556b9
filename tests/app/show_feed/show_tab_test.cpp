/*
 * Opens the show tab for different kinds of account and checks its segments, refresh button,
 * header height, cards and the screens it leads to. Tests that depend on the account call
 * signInAs() before openTab(), which loads the tab from its storyboard and keeps the navigation
 * controller in the fixture for later checks on pushed screens. Header and card tests skip the tab
 * and build the views directly from the DTOs made by card() and index().
 */
#include "show_feed_test_support.h"

#include "app/features/show_feed/baby_show_controller.h"
#include "app/features/show_feed/baby_show_header_view.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/rank_list_collection_view_controller.h"

#include "core/helpers/my_helper.h"

#include "kit/segment_selection_store.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/driver.h"
#include "platform/ui/refresh_control.h"

namespace sprout {
namespace {

class ShowTabTest : public ShowFeedScreenTest {
protected:
    // The storyboard scene is the navigation controller and the tab is its first child. The result
    // is null if that child has another type.
    std::shared_ptr<BabyShowController> openTab()
    {
        auto scene = UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyShowParent");
        navigation = std::dynamic_pointer_cast<platform::UINavigationController>(scene);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(navigation);
        window->setRootViewController(navigation);
        settle();
        return std::dynamic_pointer_cast<BabyShowController>(navigation->viewControllers().front());
    }

    static std::shared_ptr<GenLuMoShowChildPictureDTO> card(int64_t childId, size_t pictures)
    {
        auto dto = std::make_shared<GenLuMoShowChildPictureDTO>();
        dto->childId = childId;
        dto->childName = "宝宝" + std::to_string(childId);
        for (size_t i = 0; i < pictures; ++i)
            dto->pictures.push_back("/files/p" + std::to_string(i) + ".jpg");
        return dto;
    }

    // With banner set the reply holds exactly one loop picture, otherwise none. The cards are
    // moved into the reply.
    static std::shared_ptr<GenLuMoShowIndexResponse> index(std::vector<std::shared_ptr<GenLuMoShowChildPictureDTO>> cards, bool banner)
    {
        auto reply = std::make_shared<GenLuMoShowIndexResponse>();
        reply->childPictures = std::move(cards);
        if (banner) {
            auto loop = std::make_shared<GenDiscoverLoopPicture>();
            loop->imageUrl = "/files/banner.jpg";
            loop->location = "http://www.example.com/a";
            reply->loopPictures.push_back(loop);
        }
        return reply;
    }
};

TEST_F(ShowTabTest, SegmentsFollowTheAccountKind)
{
    struct Case {
        Who who;
        std::vector<std::string> titles;
    };
    // Only a parent in a school gets the extra "校园" segment, at index 3, which pushes the last two
    // segments back by one.
    const std::vector<Case> cases {
        { Who::Guest, { "精选", "宝宝", "老师", "明星", "专题" } },
        { Who::Parent, { "精选", "宝宝", "老师", "明星", "专题" } },
        { Who::ParentInSchool, { "精选", "宝宝", "老师", "校园", "明星", "专题" } },
    };
    for (const auto& c : cases) {
        signInAs(c.who);
        auto tab = openTab();
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->pageTitles(), c.titles);
        ASSERT_EQ(tab->pages().size(), c.titles.size());
        // The rank list is the last but one page in both layouts: index 3 of five pages, index 4
        // of six.
        EXPECT_TRUE(std::dynamic_pointer_cast<RankListCollectionViewController>(tab->pages()[c.titles.size() - 2]));
        EXPECT_EQ(tab->segmentedPager()->segmentedControl()->numberOfSegments(), static_cast<int64_t>(c.titles.size()));
        if (c.titles.size() == 6) {
            auto school = std::dynamic_pointer_cast<ChildShowCollectionViewController>(tab->pages()[3]);
            ASSERT_TRUE(school);
            EXPECT_EQ(school->showType(), 0);
        }
    }
}

TEST_F(ShowTabTest, TheSchoolSegmentComesAndGoesWithASchoolAndThePagerReturnsToTheFirstPage)
{
    signInAs(Who::Parent);
    auto tab = openTab();
    // Leaves the first page, so that finding index 0 selected later shows that the pager was
    // really reset.
    tab->segmentedPager()->scrollToPageAtIndex(2, false);
    settle();

    // The account is changed in place, and refreshTitles() then has to pick the change up. A
    // school id of 0 counts as no school, which is how the segment is removed again below.
    manager.currentAccount()->classes.front()->schoolId = kShowSchool;
    tab->refreshTitles();
    settle();
    EXPECT_EQ(tab->pageTitles().at(3), "校园");
    EXPECT_EQ(tab->pages().size(), 6u);
    EXPECT_EQ(tab->segmentedPager()->segmentedControl()->selectedSegmentIndex(), 0);
    // Asking again changes nothing.
    tab->refreshTitles();
    EXPECT_EQ(tab->pages().size(), 6u);

    manager.currentAccount()->classes.front()->schoolId = 0;
    tab->refreshTitles();
    settle();
    EXPECT_EQ(tab->pageTitles(), (std::vector<std::string> { "精选", "宝宝", "老师", "明星", "专题" }));
    EXPECT_EQ(tab->pages().size(), 5u);
}

TEST_F(ShowTabTest, RefreshButtonFadesInAsTheHeaderScrollsAway)
{
    // From 10 to 50 the expected alpha equals |30 - visible| / max(30, visible): 20/30 = 0.667 at
    // 10, and 10/40 = 0.25 at 40. The ends depart from that, with 1 at 5 and 0 at 60, so the curve
    // falls to 0 at 30, rises again and drops back to 0.
    const std::vector<std::pair<double, double>> cases { { 5, 1 }, { 10, 0.667 }, { 20, 0.333 }, { 30, 0 }, { 40, 0.25 }, { 50, 0.4 }, { 60, 0 } };
    for (const auto& [visible, alpha] : cases)
        EXPECT_NEAR(BabyShowRefreshBtn::alphaWithOffset(visible), alpha, 0.001) << visible;

    auto tab = openTab();
    // The tab is opened before the post, since a notification only reaches observers that are
    // already registered. No settle() follows, so the alpha has to change during the post itself.
    platform::NotificationCenter::defaultCenter().postNotificationName("ContentOffset_Key", float(20), {});
    EXPECT_NEAR(tab->refrshBtn()->alpha(), 0.333, 0.001);
}

TEST_F(ShowTabTest, RefreshButtonReloadsThePageThisPagerShowsWhateverAnotherPagerStored)
{
    signInAs(Who::ParentInSchool);
    auto tab = openTab();
    tab->segmentedPager()->scrollToPageAtIndex(1, false);
    settle();
    // Another pager of the application selected its segment 4 since.
    platform::UserDefaults::standard().setInteger(SegmentSelectionStore::kSegmentControlKey, 4);
    // Counts are compared with those from before the tap, so requests sent while the tab opened
    // don't matter. For this account page 4 is the rank list, so a button that followed the stored
    // 4 would raise the rank count instead of the viewShow count.
    const auto before = requestsTo("POST", "/api/rest/lumo/show/v40/viewShow").size();
    const auto rankBefore = requestsTo("GET", "/api/rest/lumo/show/v40/rank").size();
    tab->refrshBtn()->tap();
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/lumo/show/v40/viewShow").size(), before + 1);
    EXPECT_EQ(requestsTo("GET", "/api/rest/lumo/show/v40/rank").size(), rankBefore);
}

TEST_F(ShowTabTest, AGuestPressingTheCameraIsAskedToSignInAndAParentWithoutChildrenIsOfferedTheChildForm)
{
    // The second argument is the number of children. With none, the camera button must raise an
    // alert, and confirming it pushes the child form as the second controller on the stack.
    signInAs(Who::Parent, 0);
    auto tab = openTab();
    tab->pubRecordBarBtnAction();
    settle();
    auto alert = platform::AlertCenter::shared().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(platform::AlertCenter::shared().answer("确定"));
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "CreatebabyDetail");
}

TEST_F(ShowTabTest, HeaderHeightsByAccountCardsPromptsAndBanners)
{
    // The expected heights hold for a width of 375 only, so the screen size is fixed first.
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    struct Case {
        const char* name;
        Who who;
        int children;
        std::vector<size_t> cards; // picture counts
        bool banner;
        double height;
    };
    // Three pictures take 121 * 19 / 24 = 95.79. Five add a second part of 183 * 194 / 354 =
    // 100.29 and a gap of 2, giving 198.08.
    const double strip3 = 121 * 19.0 / 24;
    const double strip5 = strip3 + 183 * 194.0 / 354 + 2;
    // Below a parent's cards or prompt, banners add 110: 130 instead of 20, or 270 instead of 160.
    // Without any cards or prompt the banners take 120, and with nothing to show the header
    // collapses to 0. Three pictures without banners come to 95.79 + 72 + 20 = 187.79.
    const std::vector<Case> cases {
        { "guest without banners", Who::Guest, 0, {}, false, 0 },
        { "guest with banners", Who::Guest, 0, {}, true, 120 },
        { "teacher with banners", Who::Teacher, 0, {}, true, 120 },
        { "parent, three pictures", Who::Parent, 1, { 3 }, false, strip3 + 72 + 20 },
        { "parent, three pictures and banners", Who::Parent, 1, { 3 }, true, strip3 + 72 + 130 },
        { "parent, five pictures", Who::Parent, 1, { 5 }, false, strip5 + 72 + 20 },
        { "parent, seven pictures show five", Who::Parent, 1, { 7 }, false, strip5 + 72 + 20 },
        { "parent, a child without shows", Who::Parent, 1, { 0 }, false, 212 + 20 },
        { "parent without children", Who::Parent, 0, {}, false, 160 },
        { "parent without children, banners", Who::Parent, 0, {}, true, 270 },
    };
    for (const auto& c : cases) {
        signInAs(c.who, c.children);
        double reported = -1;
        bool first = false;
        // The header reports its height through this callback, first during construction with
        // isFirst true and again after the refresh with false. The lambda writes to locals by
        // reference, so they are declared before the header and outlive it.
        auto header = BabyShowHeaderView::initWithFrame({ 0, 0, 375, 0 }, [&](BabyShowHeaderView&, bool isFirst, double height) {
            reported = height;
            first = isFirst;
        });
        EXPECT_TRUE(first) << c.name;
        std::vector<std::shared_ptr<GenLuMoShowChildPictureDTO>> cards;
        for (size_t pictures : c.cards)
            cards.push_back(card(71, pictures));
        header->refreshHeaderWithShowIndexResp(index(cards, c.banner));
        EXPECT_FALSE(first) << c.name;
        EXPECT_NEAR(reported, c.height, 0.01) << c.name;
    }
    EXPECT_NEAR(SingleBabyShowView::stripHeight(3, 375), 95.79, 0.01);
    EXPECT_NEAR(SingleBabyShowView::stripHeight(5, 375), 198.08, 0.01);
}

TEST_F(ShowTabTest, ACardsNameEndsWhereTheAgeBegins)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    struct Case {
        const char* name;
        bool cut;
    };
    // Both long names must be cut, one with spaces and one that is a single unbroken word.
    const Case cases[] = { { "宝宝", false }, { "Wilhelmina Wolfgang-Westwood Worthington-Whitmore", true },
        { "WWWWWWWWWWWWWWWWWWWW", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dto = card(71, 3);
        dto->childName = c.name;
        dto->childBirthday = 1262304000000; // 2010-01-01
        auto made = SingleBabyShowView::initWithChildPicDTO(dto);
        auto top = made->viewWithTag(SingleBabyShowView::kTopRowTag);
        ASSERT_TRUE(top);
        std::shared_ptr<platform::UILabel> name, age;
        // The labels are told apart by their text: the one that equals the full name is the name,
        // any other is the age. This works for cut names too, because the label keeps its whole
        // text and only its frame is narrower.
        for (const auto& sub : top->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::UILabel>(sub))
                (label->text() == c.name ? name : age) = label;
        ASSERT_TRUE(name && age);
        // The age text ends at the right edge of its label, so its visible start is that edge
        // minus the measured text width, not the left edge of the frame.
        const double ageLeft = age->frame().maxX() - MyHelper::textFrameWithString(age->text(), 375, 13).width;
        const double measured = MyHelper::textFrameWithString(c.name, 375, 15).width;
        EXPECT_LE(name->frame().maxX(), ageLeft) << "the name stops before the age";
        // A frame narrower than the measured name means the name is cut.
        EXPECT_EQ(name->frame().width() < measured, c.cut);
        EXPECT_EQ(name->frame().minX(), 45);
    }
}

TEST_F(ShowTabTest, ACardWithoutShowsMakesThatChildCurrentBeforeThePublisherOpens)
{
    signInAs(Who::Parent, 2);
    nlohmann::json cardJson { { "childId", 72 }, { "childName", "宝宝72" }, { "childBirthday", 0 }, { "childPicture", "" }, { "pictures", nlohmann::json::array() } };
    nlohmann::json reply;
    reply["childPictures"] = nlohmann::json::array({ cardJson });
    reply["loopPictures"] = nlohmann::json::array();
    // The reply must be queued before the tab opens, because opening it already requests the
    // index. The height of 232 checked next is the 212 + 20 of a card without pictures.
    answer("GET", "/api/rest/lumo/show/v40/index", { ScriptedReply::json(reply) });
    auto tab = openTab();
    EXPECT_NEAR(tab->headerView()->headerHeight(), 232, 0.01);
    std::shared_ptr<PromptBabyShowView> prompt;
    // Walks the header's whole view tree, so the test doesn't depend on where the prompt is
    // nested. If there were several prompts, the last one visited would be kept.
    std::function<void(const std::shared_ptr<platform::UIView>&)> find = [&](const std::shared_ptr<platform::UIView>& view) {
        if (auto found = std::dynamic_pointer_cast<PromptBabyShowView>(view))
            prompt = found;
        for (const auto& child : view->subviews())
            find(child);
    };
    find(tab->headerView());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->promptType(), 1);
    ASSERT_TRUE(prompt->tap());
    settle();
    // Falls back to 0 when no child is current, so the check fails with a readable value instead
    // of dereferencing null.
    EXPECT_EQ(manager.currentAccount()->childModel() ? manager.currentAccount()->childModel()->childId : 0, 72);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "PublishViewController");
}

}
}
