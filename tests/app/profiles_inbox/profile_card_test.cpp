/*
 * Drives the profile card against scripted HTTP replies and checks its sections, header, follow
 * button and outgoing navigation, then tests the topic row and picture row cells by themselves. A
 * card test scripts the backend first and then calls openCard, because opening the card sends its
 * request and settles it before returning. After that the test reads the table's data source
 * methods directly or taps views, and settles again after each tap. The fixture's navigation
 * member shows which screen a tap opened. Tests that return to the card pop that screen before the
 * next tap.
 */
#include "app/features/profiles_inbox/profile_card_home_view_controller.h"
#include "app/features/profiles_inbox/profile_card_rows.h"
#include "profile_test_support.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "platform/ui/localized.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Holds the navigation stack of the card opened last. A second openCard in the same test replaces
// it, so anything asked of navigation afterwards concerns the newer card.
class ProfileCardTest : public ProfileScreenTest {
protected:
    // Builds the card through the screen registry by class name, with the user id and a display
    // name as arguments. The reply for that user must be scripted before the call, since settle()
    // runs the load.
    std::shared_ptr<ProfileCardHomeViewController> openCard(int64_t userId)
    {
        // A plain controller sits below the card, so the card is pushed as it would be in use and
        // popping a later screen leads back to it.
        auto root = std::make_shared<UIViewController>();
        navigation = showInNavigation(root);
        auto card = std::dynamic_pointer_cast<ProfileCardHomeViewController>(
            ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId }, { "displayName", "王丽" } }));
        EXPECT_TRUE(card);
        navigation->pushViewController(card, false);
        settle();
        return card;
    }
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(ProfileCardTest, SectionsFollowAlbumsThenChildrenThenPostsAndHideEmptyPictureLists)
{
    // Albums and children have the same shape. Here one album and two children, the second without
    // pictures, give sections 0, 1 and 2, and the posts take section 3.
    const nlohmann::json albums = { { { "childId", 0 }, { "childName", "王丽" }, { "childRecordPictures", pictures(6) } } };
    const nlohmann::json children = { { { "childId", 301 }, { "childName", "小明" }, { "childRecordPictures", pictures(2) } },
        { { "childId", 302 }, { "childName", "小红" }, { "childRecordPictures", nlohmann::json::array() } } };
    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, albums, children, nlohmann::json::array({ post(7, "标题", "正文") }))));
    auto card = openCard(kProfileOther);
    auto table = card->tableView();
    // Stops the test on a wrong count, because the section indexes used below mean nothing then: 1
    // album + 2 children + 1 posts section = 4.
    ASSERT_EQ(card->numberOfSectionsInTableView(*table), 4);
    EXPECT_EQ(card->sectionTitle(0), "王丽的相册");
    EXPECT_EQ(card->sectionTitle(1), "小明的成长记") << "children count from the first section after the albums";
    EXPECT_EQ(card->sectionTitle(3), "发布了9个话题") << "the total, though the reply carries one post";
    // A child without pictures keeps its section, but nothing of it shows.
    EXPECT_EQ(card->tableViewNumberOfRowsInSection(*table, 2), 0);
    // Rows and header height must both drop to zero for a child without pictures. With just the
    // rows gone, the 35 point header of an empty list would still show.
    EXPECT_EQ(card->tableViewHeightForHeaderInSection(*table, 2), 0);
    EXPECT_EQ(card->tableViewHeightForHeaderInSection(*table, 1), 35);
    EXPECT_EQ(card->tableViewHeightForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(0, 0)), 90);
    // The row count follows the posts in the reply, which is 1, while the section title above uses
    // the total of 9.
    EXPECT_EQ(card->tableViewNumberOfRowsInSection(*table, 3), 1);
    // Six pictures: the first four show.
    auto row = std::dynamic_pointer_cast<ChildGrowthPictureCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(row);
    for (const auto& view : row->pictureViews())
        EXPECT_FALSE(view->isHidden());
    ASSERT_TRUE(visibleViewWithText("查看更多>>"));
}

TEST_F(ProfileCardTest, AUserWithNothingShowsOnlyTheHeaderAndAnEmptyFooter)
{
    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    auto card = openCard(kProfileOther);
    auto table = card->tableView();
    // With 0 albums and 0 children the posts section is still counted, so it becomes section 0. It
    // hides itself through zero rows and a zero header height.
    EXPECT_EQ(card->numberOfSectionsInTableView(*table), 1);
    EXPECT_EQ(card->tableViewNumberOfRowsInSection(*table, 0), 0);
    EXPECT_EQ(card->tableViewHeightForHeaderInSection(*table, 0), 0);
    EXPECT_FALSE(visibleViewWithText("查看更多>>"));
    // The table must hold the very view that headerView() returns, since other tests read the
    // header through the card instead of the table.
    EXPECT_EQ(table->tableHeaderView(), card->headerView());
}

// The two heights differ by the follow bar: without it the counters start at 170 and the header
// ends at 215, with it both move down by 45, to 215 and 260.
TEST_F(ProfileCardTest, OwnAndOtherCardsDifferInTheirHeader)
{
    // Button and background positions are worked out from the screen width, so the expectations
    // hold on any simulated screen.
    const double width = UIScreen::mainScreen().bounds().width();
    backend.on("GET", kProfileHouseMe, ScriptedReply::json(house(kProfileMe, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    auto own = openCard(kProfileMe);
    auto header = own->headerView();
    EXPECT_EQ(header->frame().height(), 215);
    EXPECT_EQ(header->fanceAndFocusView()->frame().minY(), 170);
    EXPECT_FALSE(header->focusAndMsgView()->superview()) << "no follow bar on one's own card";
    // Counters show every digit.
    EXPECT_EQ(header->counter(2)->numberLable()->text(), "123456");
    // Pulling down by 40 stretches the background over the gap.
    own->tableView()->setContentOffset({ 0, -40 });
    // The scroll callback is called by hand after the offset is set, so the check does not depend
    // on the table reporting the scroll itself.
    own->scrollViewDidScroll(*own->tableView());
    // The pull of 40 is added to both dimensions: the height becomes 215 + 40 = 255 and the width
    // grows by 40. Starting at x = -20 keeps the image centred, and y = -40 covers the gap above
    // the header.
    EXPECT_EQ(header->bgImgV()->frame(), CGRect(-20, -40, width + 40, 255));

    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    // Opens a second card on a new stack. The header variable is then pointed at the new card, as
    // the checks below are about the other user's layout.
    auto other = openCard(kProfileOther);
    header = other->headerView();
    EXPECT_EQ(header->frame().height(), 260);
    EXPECT_EQ(other->tableView()->tableHeaderView()->frame().height(), 260) << "the table holds the header at its new height";
    EXPECT_EQ(header->fanceAndFocusView()->frame().minY(), 215);
    auto follow = header->focusAndMsgButton(1);
    auto message = header->focusAndMsgButton(2);
    // Both buttons have to exist before their frames are read. The expected offsets are measured
    // from the middle of the screen, and apply when follow and message stand side by side.
    ASSERT_TRUE(follow && message);
    EXPECT_EQ(follow->frame().minX(), width / 2 - 108);
    EXPECT_EQ(message->frame().minX(), width / 2 + 18);
}

TEST_F(ProfileCardTest, TheFollowButtonReadsTheStatusAndStandsAloneWithoutChat)
{
    const double width = UIScreen::mainScreen().bounds().width();
    struct Case {
        nlohmann::json status;
        const char* title;
    };
    // A null status reads as already followed, the same as "attention". Of these three,
    // "noAttention" alone offers to follow.
    for (const auto& each : { Case { "noAttention", "+加关注" }, Case { "attention", "已关注" }, Case { nullptr, "已关注" } }) {
        SCOPED_TRACE(each.status.dump());
        // The final false switches chat off for this user. The reply is scripted again on every
        // pass because the status differs, and each pass opens a fresh card.
        backend.on("GET", kProfileHouseOther,
            ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array(), each.status, false)));
        auto card = openCard(kProfileOther);
        auto follow = card->headerView()->focusAndMsgButton(1);
        ASSERT_TRUE(follow);
        EXPECT_EQ(follow->currentTitle(), each.title);
        EXPECT_FALSE(card->headerView()->focusAndMsgButton(2)) << "no chat, no message button";
        // Without its neighbour the follow button moves from width / 2 - 108 to width / 2 - 50.
        EXPECT_EQ(follow->frame().minX(), width / 2 - 50);
    }
}

TEST_F(ProfileCardTest, FollowAndUnfollowRoundTripsKeepTheCounters)
{
    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    // Following is a PUT and unfollowing a POST to another path, so the request counts below show
    // which way each tap went.
    backend.on("PUT", kProfileJoin, ScriptedReply::text("ok"));
    backend.on("POST", kProfileUndo, ScriptedReply::text("ok"));
    auto card = openCard(kProfileOther);
    auto follow = card->headerView()->focusAndMsgButton(1);
    // The default reply leaves the user unfollowed, so the first tap follows and the second one
    // undoes it. The same button object is used throughout and changes its title in place.
    ASSERT_TRUE(follow->tap());
    settle();
    EXPECT_EQ(requestsTo("PUT", kProfileJoin).size(), 1u);
    EXPECT_EQ(follow->currentTitle(), "已关注");
    EXPECT_EQ(hudTexts().back(), "关注成功");
    ASSERT_TRUE(follow->tap());
    settle();
    EXPECT_EQ(requestsTo("POST", kProfileUndo).size(), 1u);
    EXPECT_EQ(follow->currentTitle(), "+加关注");
    EXPECT_EQ(hudTexts().back(), "取消关注");
    EXPECT_EQ(card->headerView()->counter(2)->numberLable()->text(), "123456") << "the counters stay as they were";

    // A refused follow changes nothing and says nothing of its own.
    backend.on("PUT", kProfileJoin, ScriptedReply::error(500, 500, "不行"));
    // The success text of the first follow is still in the list of shown messages. Remembering the
    // size here lets the loop below look at nothing but what the refused tap added.
    const auto shown = hudTexts().size();
    ASSERT_TRUE(follow->tap());
    settle();
    // The title must not run ahead of the server: had it changed before the reply came, the next
    // tap would try to undo a follow that was never made.
    EXPECT_EQ(follow->currentTitle(), "+加关注");
    for (size_t i = shown; i < hudTexts().size(); ++i)
        EXPECT_NE(hudTexts()[i], "关注成功");
}

TEST_F(ProfileCardTest, CountersAndTheMessageButtonOpenTheirScreens)
{
    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    auto card = openCard(kProfileOther);
    struct Case {
        int64_t tag;
        int64_t page;
    };
    // Both counters open the same pager and differ in the page it starts on: counter 1 gives index
    // 0 and counter 2 gives index 1.
    for (const auto& each : { Case { 1, 0 }, Case { 2, 1 } }) {
        ASSERT_TRUE(card->headerView()->counter(each.tag)->tap());
        settle();
        auto focus = navigation->topViewController();
        EXPECT_EQ(focus->storyboardIdentifier(), "FocusFriend");
        EXPECT_EQ(focus->valueForKey("selectedIndex"), nlohmann::json(each.page));
        // The profile is handed over as JSON. A missing id would be read as 0 and fail the
        // comparison.
        EXPECT_EQ(focus->valueForKey("profile")->value("id", 0), kProfileOther);
        EXPECT_TRUE(focus->hidesBottomBarWhenPushed());
        // Goes back to the card, so that the next tap starts from the same stack and
        // topViewController() can't return the screen of the previous pass.
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // The third counter is left out of the loop because it leads to a web page, which has no
    // selected index or profile to compare.
    ASSERT_TRUE(card->headerView()->counter(3)->tap());
    settle();
    EXPECT_EQ(navigation->topViewController()->className(), "MyWebViewController");
    navigation->popViewControllerAnimated(false);
    settle();

    // The message button exists here because the default reply allows chat. The chat screen learns
    // whom to write to from the receiver type and id together, so both are checked.
    ASSERT_TRUE(card->headerView()->focusAndMsgButton(2)->tap());
    settle();
    auto chat = navigation->topViewController();
    EXPECT_EQ(chat->storyboardIdentifier(), "Chat");
    EXPECT_EQ(chat->valueForKey("receiverType"), nlohmann::json(3));
    EXPECT_EQ(chat->valueForKey("receiverId"), nlohmann::json(kProfileOther));
}

TEST_F(ProfileCardTest, RowsOpenTheAlbumTheRecordThePostAndMorePosts)
{
    // One album, no children and one post make two sections: the album is section 0 and the post
    // section 1. The index paths below rely on that.
    const nlohmann::json albums = { { { "childId", 0 }, { "childName", "王丽" }, { "childRecordPictures", pictures(1) } } };
    backend.on("GET", kProfileHouseOther, ScriptedReply::json(house(kProfileOther, albums, nlohmann::json::array(), nlohmann::json::array({ post(77, "标题", "正文") }))));
    auto card = openCard(kProfileOther);
    // Calls the table's selection handler directly, so the row need not be on screen to be chosen.
    card->tableViewDidSelectRowAtIndexPath(*card->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "TeacherAlbumListViewController");
    EXPECT_EQ(navigation->topViewController()->valueForKey("userId"), nlohmann::json(kProfileOther));
    navigation->popViewControllerAnimated(false);
    settle();
    card->tableViewDidSelectRowAtIndexPath(*card->tableView(), NSIndexPath::indexPathForRow(0, 1));
    settle();
    // The post's own id, 77, must be passed on. It differs from the row and section numbers, so
    // mixing them up would be noticed.
    EXPECT_EQ(navigation->topViewController()->valueForKey("postId"), nlohmann::json(77));
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(tapText("查看更多>>"));
    settle();
    auto more = navigation->topViewController();
    EXPECT_EQ(more->storyboardIdentifier(), "PubulishMeViewController");
    EXPECT_EQ(more->valueForKey("profile")->value("id", 0), kProfileOther);
    EXPECT_TRUE(more->hidesBottomBarWhenPushed());
}

TEST_F(ProfileCardTest, AFailedLoadLeavesTheEmptyCard)
{
    backend.on("GET", kProfileHouseOther, ScriptedReply::error(500, 500, "坏了"));
    auto card = openCard(kProfileOther);
    // No house object is kept after an error. The header then shows its defaults, and the name
    // stays empty even though openCard passed a display name.
    EXPECT_FALSE(card->userHouseP());
    EXPECT_EQ(card->headerView()->counter(1)->numberLable()->text(), "0");
    EXPECT_EQ(card->headerView()->userNameL()->text(), "");
    // The table must still answer with its one posts section when there is no data at all.
    EXPECT_EQ(card->numberOfSectionsInTableView(*card->tableView()), 1);
}

TEST_F(ProfileCardTest, TheOpenersSetTheTabBarAsTheyShould)
{
    // The wildcard answers for whatever user id the opener puts into the path.
    backend.on("GET", "/api/rest/v4/user/house/new/*", ScriptedReply::json(house(kProfileOther, nlohmann::json::array(), nlohmann::json::array(), nlohmann::json::array())));
    auto root = std::make_shared<UIViewController>();
    navigation = showInNavigation(root);
    // The two openers differ on purpose in this check: pushing by id hides the bottom bar, while
    // pushing with a user object leaves it visible. Callers that swap one for the other change
    // what the user sees.
    ProfileCardHomeViewController::pushForUserId(kProfileOther, root);
    settle();
    EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
    navigation->popViewControllerAnimated(false);
    auto user = std::make_shared<UserProfile>();
    user->userId = kProfileOther;
    ProfileCardHomeViewController::pushForUser(user, root);
    settle();
    EXPECT_FALSE(navigation->topViewController()->hidesBottomBarWhenPushed());
    // An id handed over as text that is no number opens no one's card.
    auto card = ProfileCardHomeViewController::makeWithArguments({ { "userId", "31; drop" } });
    // The whole text has to be a number. A parser that stops at the first odd character would take
    // 31 from this value and open that user's card.
    EXPECT_EQ(card->profile()->userId, 0);
}

// Topic rows: heights from the texts alone, the badge line and the pictures.
TEST_F(ProfileCardTest, TopicRowsMeasureThemselvesAndLineUpTheirBadges)
{
    // The texts of a row are 30 points narrower than the screen. Measuring with another width
    // could wrap lines differently and give other heights.
    const double width = UIScreen::mainScreen().bounds().width() - 30;
    const auto measure = [&](const std::string& text, int size) { return MyHelper::textFrameWithString(text, static_cast<float>(width), size).height; };
    // Long enough to need more than 70 points at size 14, which makes the cap on the body height
    // take effect.
    const std::string longBody(600, 'a');
    struct Case {
        const char* name;
        nlohmann::json post;
        double height;
    };
    auto best = post(1, "标题", "正文");
    best["best"] = true;
    // The sums show how a height is built: title plus 60 for a bare row, 10 more plus the body's
    // height when there is a body, and 85 for pictures. The body counts for 70 at most, so the
    // long one gives title + 70 + 70. A best post is measured with five leading spaces, because
    // they can push the title onto another line.
    const std::vector<Case> cases {
        { "title and body", post(1, "标题", "正文"), measure("标题", 15) + 70 + measure("正文", 14) },
        { "empty body", post(1, "标题", ""), measure("标题", 15) + 60 },
        { "pictures", post(1, "标题", "", 5), measure("标题", 15) + 60 + 85 },
        { "body cut at 70", post(1, "标题", longBody), measure("标题", 15) + 70 + 70 },
        { "best post measured with its spaces", best, measure("     标题", 15) + 70 + measure("正文", 14) },
    };
    // The height checks need no cell, as the method is static. This one cell is then configured
    // twice below, so the second model also shows whether anything of the first is left.
    auto cell = LMTableViewCell::create<TopicDetailCell>(TopicDetailCell::kReuseIdentifier);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto model = objectWithKeyValues<GenTopicPostSimpleDTO>(each.post);
        ASSERT_TRUE(model);
        EXPECT_DOUBLE_EQ(TopicDetailCell::heightForCellWithModel(*model), each.height);
    }

    auto admin = objectWithKeyValues<GenTopicPostSimpleDTO>(post(1, "标题", "正文", 1));
    admin->senderRole = "SYSTEM_ADMIN";
    admin->tags = "热门";
    cell->configureModel(*admin, TopicDetailCell::kCreateTimeKind);
    EXPECT_EQ(cell->nameLabel()->textColor(), UIColor::rgb(248, 102, 66));
    EXPECT_FALSE(cell->officialLabel()->isHidden());
    EXPECT_TRUE(cell->masterLabel()->isHidden());
    EXPECT_EQ(cell->rankDescLabel()->text(), " 热门 ");
    // Badges are chained: each visible one starts 5 points after the right edge of the one before
    // it, beginning at the name.
    EXPECT_EQ(cell->officialLabel()->frame().minX(), cell->nameLabel()->frame().maxX() + 5);
    EXPECT_EQ(cell->rankDescLabel()->frame().minX(), cell->officialLabel()->frame().maxX() + 5);
    EXPECT_FALSE(cell->imageViews()[0]->isHidden());
    EXPECT_TRUE(cell->imageViews()[1]->isHidden());
    EXPECT_EQ(cell->commentCountLabel()->text(), " 4");

    // Configures the same cell for a post without tags or pictures. The official badge, the tag
    // label and the picture area shown for the admin must all be hidden again.
    auto manager = objectWithKeyValues<GenTopicPostSimpleDTO>(post(1, "标题", "正文"));
    manager->senderRole = "GROUP_MANAGER";
    manager->best = true;
    cell->configureModel(*manager, TopicDetailCell::kCreateTimeKind);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(cell->nameLabel()->textColor(), (UIColor { 0, 0, 0, 0.8 }));
    EXPECT_TRUE(cell->officialLabel()->isHidden());
    EXPECT_TRUE(cell->rankDescLabel()->isHidden());
    EXPECT_EQ(cell->masterLabel()->frame().minX(), cell->nameLabel()->frame().maxX() + 5) << "a hidden badge takes no place";
    EXPECT_FALSE(cell->bestLabel()->isHidden());
    // These are the same five spaces the height case above measures. If the shown text and the
    // measured text differed, the row could get the wrong height.
    EXPECT_EQ(cell->titleLabel()->text(), "     标题");
    EXPECT_TRUE(cell->imageBgView()->isHidden());
}

TEST_F(ProfileCardTest, LinksInAPostOpenOnlyWebPagesAndDialOnlyNumbers)
{
    auto cell = LMTableViewCell::create<TopicDetailCell>(TopicDetailCell::kReuseIdentifier);
    std::vector<std::string> opened;
    cell->openWebBlock = [&](const std::string& link) { opened.push_back(link); };
    cell->autoLinkLabelDidSelectLink(*cell->contentLabel(), "www.example.com", AutoLinkTypeURL);
    // The address contains a domain that would pass for a link, so the callback must go by the
    // link type and not by the text. Nothing is added to the opened list.
    cell->autoLinkLabelDidSelectLink(*cell->contentLabel(), "someone@example.com", AutoLinkTypeEmail);
    EXPECT_EQ(opened, std::vector<std::string> { "www.example.com" });
    cell->autoLinkLabelDidSelectLink(*cell->contentLabel(), "138-0000-0001", AutoLinkTypePhoneNumber);
    // A number is not dialled at once: an alert asks first, and the call starts after its Call
    // button is answered.
    ASSERT_TRUE(answerAlert(localizedString("Call")));
    auto& application = UIApplication::sharedApplication();
    ASSERT_FALSE(application.openedURLs().empty());
    // The dashes are dropped before dialling, so 138-0000-0001 becomes 13800000001.
    EXPECT_EQ(application.openedURLs().back(), "tel://13800000001") << "dialled through the one dial helper";
}

TEST_F(ProfileCardTest, AReusedPictureRowKeepsNoPictureOfAnotherChild)
{
    ChildGrowthPictureCell row(ChildGrowthPictureCell::kReuseIdentifier);
    auto many = objectWithKeyValues<GenUserHouseChildItem>({ { "childRecordPictures", pictures(4) } });
    auto one = objectWithKeyValues<GenUserHouseChildItem>({ { "childRecordPictures", pictures(1) } });
    row.setChildPictureItem(many->childRecordPictures);
    // The second call stands for reuse: the row goes from four pictures to one, and views 1 to 3
    // have to be cleared as well as hidden, or an old image could reappear when the view is next
    // shown.
    row.setChildPictureItem(one->childRecordPictures);
    EXPECT_FALSE(row.pictureViews()[0]->isHidden());
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(row.pictureViews()[i]->isHidden());
        EXPECT_FALSE(row.pictureViews()[i]->image());
    }
    for (const auto& view : row.pictureViews())
        EXPECT_EQ(view->frame().height(), ChildGrowthPictureCell::kPictureSide) << "the fixed size wins";
    // An empty list changes nothing.
    row.setChildPictureItem({});
    EXPECT_FALSE(row.pictureViews()[0]->isHidden());
}

}
