/*
 * Checks the rewards overview screen against a scripted profile reply. One profile request per
 * screen feeds the stock and code labels, the toolbar button with its counts, the campaign card
 * and the content to share. Sharing runs from a row or the card to a sheet, and from there to a
 * share client or a web page. Share clients and user defaults are process-wide, so SetUp() clears
 * them before each test. The reply must be scripted before open(), because opening starts the
 * load.
 */
#include "app/features/school_admin/rewards_overview_view_controller.h"
#include "app/features/school_admin/settlement_view_controller.h"
#include "rewards_test_support.h"

#include "app/common/share/action_sheet_view.h"
#include "app/common/share/recommend_share_cell.h"
#include "app/common/share/share_footer_view.h"
#include "app/common/web/my_web_view_controller.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/text_measure.h"
#include "platform/vendor/share_clients.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kRewardsProfilePath = "/api/rest/v3/user/bonus/profile";

// Builds a full profile reply. The successful count comes first and the total second, the order in
// which the screen prints them, so the defaults read as 2/5.
json rewardsProfileReply(int64_t success = 2, int64_t recommended = 5, bool campaign = true)
{
    json reply = {
        { "userInfo", { { "userId", 1001 }, { "recommendCode", "SUN8821" }, { "reallyName", "王丽" }, { "bankName", "招商银行" },
                          { "bankCard", "6222021234560123" } } },
        { "stockBonus", 1200 },
        { "recommendCount", recommended },
        { "successRecommendCount", success },
        { "recommendTitle", "王老师向您推荐露莫" },
        { "recommendContent", "一起记录孩子的成长" },
        { "recommendUrl", "/app/recommend/school.shtml" },
    };
    // Without a campaign the key is missing altogether, which is the case in which the screen
    // shows no card.
    if (campaign)
        reply["bonusActivity"] = { { "activityTitle", "推荐有礼" }, { "activityContent", "每推荐一所奖励300露莫币" } };
    return reply;
}

class RewardsOverviewTest : public RewardsScreenTest {
protected:
    // The base fixture is set up first. Requests recorded by the share clients and the stored seen
    // key would otherwise carry over from an earlier test and spoil counts and first-visit checks.
    void SetUp() override
    {
        RewardsScreenTest::SetUp();
        ShareClients::shared().reset();
        UserDefaults::standard().removeObjectForKey(RecommendSchoolController::kSeenKey);
    }
    void open()
    {
        // The scene comes from the storyboard by name, so the test also covers its registration
        // there. A second call builds a new scene and navigation, which counts as a new visit and
        // loads the profile again.
        scene = std::dynamic_pointer_cast<RecommendSchoolController>(
            UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("RecommendSchool"));
        ASSERT_TRUE(scene) << "the rewards are scene RecommendSchool of Setting";
        navigation = showInNavigation(scene);
        settle();
    }
    // Looks among the subviews of the navigation's view, not the scene's own. A sheet that is
    // still attached but no longer shown does not count, and null means that none is open.
    std::shared_ptr<ActionSheetView> shownSheet() const
    {
        for (const auto& view : navigation->view()->subviews())
            if (auto sheet = std::dynamic_pointer_cast<ActionSheetView>(view); sheet && sheet->isShown())
                return sheet;
        return nullptr;
    }
    void tapRow(int64_t row) { scene->tableViewDidSelectRowAtIndexPath(*scene->tableView(), { 0, row }); settle(); }

    std::shared_ptr<RecommendSchoolController> scene;
    std::shared_ptr<UINavigationController> navigation;
};

}

TEST_F(RewardsOverviewTest, TheProfileFillsStockCodeCountsAndCampaign)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply()));
    open();
    EXPECT_EQ(scene->currentMoneyLabel()->text(), "1200");
    EXPECT_EQ(scene->codeLabel()->text(), "SUN8821");
    auto bar = scene->shownToolbar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(scene->toolbarItems().size(), 3u);
    // The counts button sits inside the custom view of the middle of three toolbar items, so it is
    // reached through that view's first subview.
    auto button = std::dynamic_pointer_cast<UIButton>(scene->toolbarItems()[1]->customView()->subviews().at(0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), "我推荐的幼儿园(2/5)");
    auto card = std::dynamic_pointer_cast<RecommendFooterView>(scene->tableView()->tableFooterView());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel()->text(), "推荐有礼");
    EXPECT_EQ(card->contentLabel()->text(), "每推荐一所奖励300露莫币");
    EXPECT_TRUE(scene->navigationItem().rightBarButtonItem());
    EXPECT_EQ(requestsTo("GET", kRewardsProfilePath).size(), 1u);

    // The bar is the screen's own: gone under the next screen, back on return.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto list = std::dynamic_pointer_cast<SettleViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    // The list takes over the button's caption with its counts as the section header.
    EXPECT_EQ(list->sectionHeaderTitle(), "我推荐的幼儿园(2/5)");
    EXPECT_FALSE(scene->shownToolbar());
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(scene->shownToolbar());
    EXPECT_EQ(requestsTo("GET", kRewardsProfilePath).size(), 1u) << "the profile is read once per screen";
}

TEST_F(RewardsOverviewTest, NoRecommendationsNoCampaignAndAFailedLoad)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply(0, 0, false)));
    // Zero recommendations still give a button, reading 0/0, rather than hiding the bar.
    open();
    auto button = std::dynamic_pointer_cast<UIButton>(scene->toolbarItems().at(1)->customView()->subviews().at(0));
    EXPECT_EQ(button->currentTitle(), "我推荐的幼儿园(0/0)");
    EXPECT_FALSE(std::dynamic_pointer_cast<RecommendFooterView>(scene->tableView()->tableFooterView()));

    // The route is scripted anew and the screen opened again, since a loaded profile is not read
    // twice by the same screen. A failed load leaves no profile, no bar and no right button, and
    // the stock label reads "0".
    backend.on("GET", kRewardsProfilePath, ScriptedReply::error(500, 500, "坏了"));
    open();
    EXPECT_FALSE(scene->profile());
    EXPECT_FALSE(scene->shownToolbar());
    EXPECT_FALSE(scene->navigationItem().rightBarButtonItem());
    EXPECT_EQ(scene->currentMoneyLabel()->text(), "0");
}

TEST_F(RewardsOverviewTest, TheSeenKeyIsWrittenOnTheFirstVisitOnly)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply()));
    auto& defaults = UserDefaults::standard();
    // The key is spelled out here instead of using the constant, so a changed constant would fail
    // the test; existing installs look up the stored name.
    EXPECT_FALSE(defaults.objectForKey("USERECOMMENDSCHOOL"));
    open();
    EXPECT_EQ(defaults.stringForKey("USERECOMMENDSCHOOL"), "USERECOMMENDSCHOOL");
    // A marker replaces the stored value because a second write would put the same text back and
    // go unnoticed. If the next visit wrote, the marker would be gone.
    defaults.setString("USERECOMMENDSCHOOL", "seen before");
    open();
    EXPECT_EQ(defaults.stringForKey("USERECOMMENDSCHOOL"), "seen before");
}

TEST_F(RewardsOverviewTest, TheShareSheetPreviewsAndSendsToEachTarget)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply()));
    open();
    // The reply holds just a path. The screen puts the web base in front and appends the code from
    // userInfo, here SUN8821, as recommend_code.
    const std::string page = MyHelper::webBaseUrl() + "/app/recommend/school.shtml?recommend_code=SUN8821";
    EXPECT_EQ(scene->profile()->recommendUrl, page);

    tapRow(RecommendSchoolController::ShareRow);
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    auto preview = std::dynamic_pointer_cast<RecommendShareCell>(rowAt(*sheet->tableView(), 0));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->titleLabel()->text(), "王老师向您推荐露莫");
    EXPECT_EQ(preview->contentLabel()->text(), "一起记录孩子的成长");
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), "取消");
    std::vector<std::string> titles;
    for (const auto& target : RecommendSchoolController::shareTargets())
        titles.emplace_back(target.title);
    EXPECT_EQ(titles, (std::vector<std::string> { "微信推荐", "朋友圈推荐", "微博推荐", "QQ好友", "QQ空间" }));

    // Each icon of the footer sends to its own client; the sheet closes.
    const std::vector<int64_t> expected { 0, 1, 4, 2, 3 };
    // Position and type differ: the third icon, 微博推荐, has type 4, while the fourth and fifth have
    // 2 and 3. Mixing up the two would send to the wrong client.
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(RecommendSchoolController::shareTargets()[index].type, expected[index]);
    auto footer = std::dynamic_pointer_cast<ShareFooterView>(sheet->tableView()->tableFooterView());
    ASSERT_TRUE(footer);
    ASSERT_EQ(footer->icons().size(), 5u);
    // Icon 1 is 朋友圈推荐 with type 1, which arrives at the WeChat client as scene 1.
    footer->icons()[1]->buttonClick();
    settle();
    // The sheet is checked for closing after time has been moved on, not straight after the tap.
    advance(1);
    EXPECT_FALSE(shownSheet());
    auto weChat = ShareClients::shared().weChatRequests();
    ASSERT_EQ(weChat.size(), 1u);
    EXPECT_EQ(weChat[0].scene, 1);
    EXPECT_EQ(weChat[0].webpageUrl, page);
    EXPECT_EQ(weChat[0].title, "王老师向您推荐露莫");
    // The argument is the type, not the icon position: 4 goes to Weibo and 3 to QQ with toQzone
    // set. Each client must have received exactly one request.
    scene->sharedSelected(4);
    scene->sharedSelected(3);
    settle();
    ASSERT_EQ(ShareClients::shared().weiboRequests().size(), 1u);
    EXPECT_EQ(ShareClients::shared().weiboRequests()[0].webpageUrl, page);
    ASSERT_EQ(ShareClients::shared().qqRequests().size(), 1u);
    EXPECT_TRUE(ShareClients::shared().qqRequests()[0].toQzone);

    // The preview row opens the page as recipients see it.
    scene->shareAction();
    settle();
    // The earlier sheet has closed, so the one now shown must be looked up again.
    sheet = shownSheet();
    ASSERT_TRUE(sheet);
    sheet->tableViewDidSelectRowAtIndexPath(*sheet->tableView(), { 0, 0 });
    settle();
    auto web = std::dynamic_pointer_cast<MyWebViewController>(navigation->topViewController());
    ASSERT_TRUE(web);
}

TEST_F(RewardsOverviewTest, TheCampaignCardOpensTheSameSheet)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply()));
    open();
    auto card = std::dynamic_pointer_cast<RecommendFooterView>(scene->tableView()->tableFooterView());
    ASSERT_TRUE(card);
    // The card's button leads to the same sheet as the share row, without a row being selected.
    card->cardButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(shownSheet());
}

TEST_F(RewardsOverviewTest, ARecommendationPageOffTheWebHostIsNeitherOpenedNorShared)
{
    auto reply = rewardsProfileReply();
    // Placed straight after the web base, the leading @ turns the text before it into the user
    // part of the address, and what follows becomes the host. A check on how the address begins
    // would therefore still pass.
    reply["recommendUrl"] = "@evil.example/steal";
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(reply));
    open();
    scene->shareAction();
    settle();
    auto sheet = shownSheet();
    // The sheet itself still opens; the link is refused when it is used. Opening the preview keeps
    // the scene on top and shows a note, and sharing hands nothing to WeChat.
    ASSERT_TRUE(sheet);
    sheet->tableViewDidSelectRowAtIndexPath(*sheet->tableView(), { 0, 0 });
    settle();
    EXPECT_EQ(navigation->topViewController(), scene);
    EXPECT_EQ(lastHud(), RecommendSchoolController::kBadLink);
    scene->sharedSelected(0);
    settle();
    EXPECT_TRUE(ShareClients::shared().weChatRequests().empty());
}

TEST_F(RewardsOverviewTest, RulesSettlementAndCardRowsOpenTheirScreens)
{
    backend.on("GET", kRewardsProfilePath, ScriptedReply::json(rewardsProfileReply()));
    open();
    tapRow(RecommendSchoolController::RulesRow);
    EXPECT_TRUE(std::dynamic_pointer_cast<MyWebViewController>(navigation->topViewController()));
    // The pushed page is popped so that the next row is tapped with the scene on top again.
    navigation->popViewControllerAnimated(false);
    settle();
    tapRow(RecommendSchoolController::StockRow);
    auto list = std::dynamic_pointer_cast<SettleViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->sectionHeaderTitle()) << "the settle row's list has a header band without text";
}

TEST_F(RewardsOverviewTest, CampaignCardHeights)
{
    // The text width is the screen width less 75. It has to match the width the card measures
    // with, or longer texts would wrap differently and the exact comparison of heights would fail.
    const double width = UIScreen::mainScreen().bounds().width() - 75;
    struct Case {
        std::string title;
        std::string content;
    };
    for (const auto& c : { Case { "", "" }, Case { "推荐有礼", "" }, Case { "推荐有礼：每推荐一所幼儿园奖励三百露莫币，多推多得", "活动期间推荐的幼儿园达到标准即可结算。" } }) {
        // The content is the first field and the title the second, the reverse of Case.
        BonusActivity activity { c.content, c.title };
        // The height is 35 plus the measured title at size 15 and content at size 13, but at least
        // 70. An empty text adds nothing, so two empty ones give 35, raised to 70.
        double expected = 35;
        if (!c.title.empty())
            expected += MyHelper::textFrameWithString(c.title, static_cast<float>(width), 15).height;
        if (!c.content.empty())
            expected += MyHelper::textFrameWithString(c.content, static_cast<float>(width), 13).height;
        EXPECT_EQ(RecommendFooterView::heightWithModel(&activity), std::max(expected, 70.0)) << c.title;
    }
    BonusActivity empty;
    EXPECT_EQ(RecommendFooterView::heightWithModel(&empty), 70);
}
