/*
 * Checks the two-page pager of follows and fans and the list of recommended users, both with
 * scripted replies. The pager is given a profile and a start index before it is pushed, and each
 * page sends its request when it is first shown. One's own lists also use a stored record holding
 * the last visit time and two counters of news. The tests follow that record from the first
 * request until the pager is left, and check that another user's lists leave it alone.
 */
#include "app/features/profiles_inbox/follow_view_controller.h"
#include "app/features/profiles_inbox/recommend_focus_controller.h"
#include "profile_test_support.h"

#include "core/model/json_mapper.h"

#include "platform/ui/driver.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// The ids are written into the paths: 500 is the signed-in user, kProfileMe, and 31 is
// kProfileOther. They must change together with those constants, or the scripted replies no longer
// match the requests.
constexpr const char* kFollowsOfMe = "/api/rest/v4/user/attention/500/";
constexpr const char* kFansOfMe = "/api/rest/v4/user/attention/fans/500/";
constexpr const char* kFollowsOfOther = "/api/rest/v4/user/attention/31/";
constexpr const char* kFansOfOther = "/api/rest/v4/user/attention/fans/31/";
constexpr const char* kRecommend = "/api/rest/v4/user/attention/recommend";

class ProfileFollowsTest : public ProfileScreenTest {
protected:
    // Creates the pager from its storyboard and pushes it above a plain root. Replies for the
    // start page must be scripted before this call, since it settles the first load.
    std::shared_ptr<FocusViewController> openPager(int64_t userId, int64_t selected = 0)
    {
        auto root = std::make_shared<UIViewController>();
        navigation = showInNavigation(root);
        auto pager = std::dynamic_pointer_cast<FocusViewController>(
            UIStoryboard::storyboardWithName("Friend").instantiateViewControllerWithIdentifier("FocusFriend"));
        EXPECT_TRUE(pager);
        UserProfile profile;
        profile.userId = userId;
        // Profile and index are set by key, the profile as JSON, just as the card hands them over.
        // Both must be in place before the push, because the titles, the paths and the start page
        // depend on them.
        pager->setValue("profile", keyValues(profile));
        pager->setValue("selectedIndex", selected);
        navigation->pushViewController(pager, false);
        settle();
        return pager;
    }
    // Returns the page without showing it, so a page not shown yet has not loaded. An index out of
    // range throws.
    std::shared_ptr<FriendFocusViewController> page(const std::shared_ptr<FocusViewController>& pager, size_t index)
    {
        return std::dynamic_pointer_cast<FriendFocusViewController>(pager->pages().at(index));
    }
    // Shows the page (the pager loads a page when it first shows).
    std::shared_ptr<FriendFocusViewController> showPage(const std::shared_ptr<FocusViewController>& pager, size_t index)
    {
        pager->setSelectedPageIndex(static_cast<int64_t>(index), false);
        settle();
        return page(pager, index);
    }
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ProfileFollowsTest, TitlesAndTheRecommendButtonDependOnWhoseListsTheyAre)
{
    // One wildcard covers the follows and the fans paths of both users.
    backend.on("GET", "/api/rest/v4/user/attention/*", ScriptedReply::json(nlohmann::json::array()));
    auto own = openPager(kProfileMe);
    EXPECT_EQ(own->titleLabels(), (std::vector<std::string> { "我的关注", "我的粉丝" }));
    ASSERT_TRUE(own->navigationItem().rightBarButtonItem());
    EXPECT_EQ(own->navigationItem().rightBarButtonItem()->title(), "推荐关注");
    // The button is tapped before the second pager is opened, because openPager replaces the
    // navigation stack.
    ASSERT_TRUE(tapNavigationItem(false, "推荐关注"));
    settle();
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "RcommendFocus");

    auto other = openPager(kProfileOther);
    EXPECT_EQ(other->titleLabels(), (std::vector<std::string> { "TA的关注", "TA的粉丝" }));
    EXPECT_FALSE(other->navigationItem().rightBarButtonItem());
}

TEST_F(ProfileFollowsTest, TheSelectedIndexPicksTheFansPageOnlyWhenItExists)
{
    backend.on("GET", "/api/rest/v4/user/attention/*", ScriptedReply::json(nlohmann::json::array()));
    struct Case {
        int64_t asked;
        int64_t shown;
    };
    // There are two pages, so 0 and 1 are taken as they are. The values just outside, -1 and 2,
    // fall back to the first page instead of reaching past the list.
    for (const auto& each : { Case { 1, 1 }, Case { 0, 0 }, Case { -1, 0 }, Case { 2, 0 } }) {
        SCOPED_TRACE(each.asked);
        auto pager = openPager(kProfileMe, each.asked);
        EXPECT_EQ(pager->selectedController(), pager->pages().at(static_cast<size_t>(each.shown)));
    }
}

TEST_F(ProfileFollowsTest, OwnFollowsSendTheVisitTimePageByCursorAndClearTheCounters)
{
    // The arguments are the last visit time, the count for the follows page and the count for the
    // fans page.
    storeDataSum(1699999999000, 5, 4);
    // Three friends starting with id 40, each with a badge of 2. Their times fall by 1000 from
    // 1700000003000, so the last row has 1700000001000.
    backend.on("GET", kFollowsOfMe, ScriptedReply::json(friends(40, 3, 1700000003000, 2)));
    auto pager = openPager(kProfileMe);
    auto follows = page(pager, 0);
    ASSERT_EQ(follows->friendGroup().size(), 3u);
    auto first = requestsTo("GET", kFollowsOfMe);
    ASSERT_EQ(first.size(), 1u);
    // A cursor of 0 asks for the first page. The visit time sent beside it is the stored one, not
    // the current time.
    EXPECT_EQ(first[0].queryValue("minDataTime"), "0");
    EXPECT_EQ(first[0].queryValue("updateTime"), "1699999999000");
    ASSERT_TRUE(follows->footer()) << "a first page with rows installs the load-more footer";
    auto sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    EXPECT_EQ(sum->attentionMoment, 0);
    EXPECT_EQ(sum->myFansAddCount, 4) << "the follows page clears only its own counter";

    // The badge shows the count, and is gone once the row was opened.
    auto cell = std::dynamic_pointer_cast<FocusViewCell>(follows->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->useMsgLableView()->isHidden());
    EXPECT_EQ(cell->useMsgLableView()->text(), "2");
    // Tapping the row opens a profile card, which loads at once and needs a reply of its own.
    backend.on("GET", "/api/rest/v4/user/house/new/*", ScriptedReply::json(nlohmann::json::object()));
    ASSERT_TRUE(tapRowWithText("朋友40"));
    settle();
    EXPECT_EQ(navigation->topViewController()->className(), "ProfileCardHomeViewController");
    EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
    navigation->popViewControllerAnimated(false);
    settle();
    // The count is cleared in the list's own data and not just in the visible badge, so a row
    // drawn again later won't bring it back.
    EXPECT_EQ(follows->friendGroup()[0]->newestMsgCount, 0);

    // The next page asks below the last row; an empty one ends the footer.
    backend.on("GET", kFollowsOfMe, ScriptedReply::json(nlohmann::json::array()));
    // Asks for the next page directly, without scrolling to the footer.
    follows->asyncLoadData();
    settle();
    auto second = requestsTo("GET", kFollowsOfMe).back();
    // The cursor is the time of the last loaded row: 1700000003000 - 2 * 1000 = 1700000001000.
    EXPECT_EQ(second.queryValue("minDataTime"), "1700000001000");
    EXPECT_EQ(follows->footer()->state(), RefreshState::NoMoreData);

    // Leaving the pager clears both counters.
    navigation->popViewControllerAnimated(false);
    settle();
    // Read again after the pop, because leaving the pager writes the record: the fans counter goes
    // to 0 although its page was never shown, and the visit time moves forward.
    sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    EXPECT_EQ(sum->attentionMoment, 0);
    EXPECT_EQ(sum->myFansAddCount, 0);
    EXPECT_GT(sum->updateTime, 1699999999000);
}

TEST_F(ProfileFollowsTest, EmptyFirstPagesShowTheirTextAndNoFooter)
{
    backend.on("GET", kFollowsOfMe, ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", kFansOfMe, ScriptedReply::json(nlohmann::json::array()));
    auto pager = openPager(kProfileMe);
    EXPECT_TRUE(visibleViewWithText("您还没有关注呢"));
    EXPECT_FALSE(page(pager, 0)->footer());
    // The fans page sends nothing until it is shown, which is why its single request is counted
    // after this call.
    auto fans = showPage(pager, 1);
    EXPECT_TRUE(visibleViewWithText("您还没有粉丝呢"));
    EXPECT_FALSE(fans->footer());
    ASSERT_EQ(requestsTo("GET", kFansOfMe).size(), 1u);
    EXPECT_FALSE(requestsTo("GET", kFansOfMe)[0].queryValue("updateTime")) << "the fans list sends no visit time";
}

TEST_F(ProfileFollowsTest, AFailedFirstPageOffersToTryAgainAndShowsNoEmptyList)
{
    backend.on("GET", kFollowsOfMe, ScriptedReply::error(500, 500, "坏了"));
    auto pager = openPager(kProfileMe);
    // A failure must not look like an empty list, otherwise the user would be told they follow no
    // one when the server merely gave no answer.
    EXPECT_FALSE(visibleViewWithText("您还没有关注呢"));
    ASSERT_TRUE(visibleViewWithText(FriendFocusViewController::kFailedText));
    backend.on("GET", kFollowsOfMe, ScriptedReply::json(friends(40, 1, 1700000000000)));
    // The failure text is itself the retry control. The reply has been scripted anew just before,
    // so the tap loads one row and the footer appears.
    ASSERT_TRUE(tapText(FriendFocusViewController::kFailedText));
    settle();
    EXPECT_EQ(page(pager, 0)->friendGroup().size(), 1u);
    EXPECT_TRUE(page(pager, 0)->footer());
}

TEST_F(ProfileFollowsTest, AnotherUsersListsTouchNothingStored)
{
    storeDataSum(1699999999000, 5, 4);
    backend.on("GET", kFollowsOfOther, ScriptedReply::json(friends(40, 1, 1700000000000, 3)));
    backend.on("GET", kFansOfOther, ScriptedReply::json(nlohmann::json::array()));
    auto pager = openPager(kProfileOther);
    // For someone else's list the visit time sent is 0, though a real one is stored.
    EXPECT_EQ(requestsTo("GET", kFollowsOfOther).at(0).queryValue("updateTime"), "0");
    showPage(pager, 1);
    EXPECT_TRUE(visibleViewWithText("您还没有粉丝呢")) << "the same empty texts as one's own";
    // Leaving is the step that clears the record for one's own lists, so the stored values are
    // compared after the pop.
    navigation->popViewControllerAnimated(false);
    settle();
    auto sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    EXPECT_EQ(sum->updateTime, 1699999999000) << "someone else's lists keep one's own visit time";
    EXPECT_EQ(sum->attentionMoment, 5);
    EXPECT_EQ(sum->myFansAddCount, 4);
}

class ProfileRecommendTest : public ProfileScreenTest {
protected:
    // Opens the recommendation list above a plain root. Its reply has to be scripted first, as the
    // list loads before this returns.
    std::shared_ptr<FocusRecommendController> open()
    {
        auto root = std::make_shared<UIViewController>();
        navigation = showInNavigation(root);
        auto screen = std::dynamic_pointer_cast<FocusRecommendController>(
            UIStoryboard::storyboardWithName("Friend").instantiateViewControllerWithIdentifier("RcommendFocus"));
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ProfileRecommendTest, TheButtonFollowsAndUnfollowsAndKeepsItsStateOnFailure)
{
    backend.on("GET", kRecommend, ScriptedReply::json({ { { "attentionUserId", 31 }, { "attentionUserName", "赵敏" },
                                                            { "attentionUserPicture", "" }, { "attentionDescription", "美术老师" } } }));
    auto screen = open();
    ASSERT_EQ(screen->friendGroup().size(), 1u);
    auto cell = std::dynamic_pointer_cast<FriendRecommendViewCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    auto button = cell->recommandBtn();
    EXPECT_EQ(button->currentTitle(), "加关注");
    EXPECT_TRUE(visibleViewWithText("美术老师"));

    struct Step {
        const char* method;
        const char* path;
        ScriptedReply reply;
        const char* hud;
        const char* title;
    };
    // The order matters, since each step starts from the state the previous one left: a refused
    // follow keeps the button, an accepted one turns it, a refused undo keeps it turned, and the
    // last one turns it back.
    const std::vector<Step> steps {
        { "PUT", kProfileJoin, ScriptedReply::error(400, 400, "不行"), "关注失败", "加关注" },
        { "PUT", kProfileJoin, ScriptedReply::text("ok"), "关注成功", "已关注" },
        { "POST", kProfileUndo, ScriptedReply::error(400, 400, "不行"), "取消失败", "已关注" },
        { "POST", kProfileUndo, ScriptedReply::text("ok"), "取消关注", "加关注" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.hud);
        backend.on(step.method, step.path, step.reply);
        // Each path is used by two steps, so the count is taken before the tap and must grow by
        // exactly one.
        const auto sent = requestsTo(step.method, step.path).size();
        ASSERT_TRUE(button->tap());
        settle();
        EXPECT_EQ(requestsTo(step.method, step.path).size(), sent + 1);
        EXPECT_EQ(hudTexts().back(), step.hud);
        EXPECT_EQ(button->currentTitle(), step.title);
    }
    // The button fetched before the loop stays valid for all four steps because the list is not
    // loaded again.
    EXPECT_EQ(screen->friendGroup().size(), 1u) << "no reload after a follow";

    backend.on("GET", "/api/rest/v4/user/house/new/*", ScriptedReply::json(nlohmann::json::object()));
    ASSERT_TRUE(tapRowWithText("赵敏"));
    settle();
    auto card = navigation->topViewController();
    EXPECT_EQ(card->className(), "ProfileCardHomeViewController");
    EXPECT_TRUE(card->hidesBottomBarWhenPushed());
}

TEST_F(ProfileRecommendTest, AFailedOrEmptyListShowsAnEmptyTable)
{
    backend.on("GET", kRecommend, ScriptedReply::error(500, 500, "坏了"));
    // An error gives the same empty table as an empty reply; this list has no retry text to look
    // for here.
    EXPECT_TRUE(open()->friendGroup().empty());
    backend.on("GET", kRecommend, ScriptedReply::json(nlohmann::json::array()));
    auto screen = open();
    EXPECT_EQ(screen->tableViewNumberOfRowsInSection(*screen->tableView(), 0), 0);
}

}
