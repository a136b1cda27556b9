/*
 * Drives the school invitation screen in a real navigation stack against the fake back end, from
 * the children of the signed-in account to the answer that is sent. A fixture test signs in first,
 * because the children come from the current account, then scripts the replies, shows the screen,
 * taps what a person could see and reads back requests, alerts, HUDs and the stack. Dispatch is
 * deterministic on a virtual clock, so queued work runs only once settle() or advance() pumps it;
 * a check placed before that sees the state while the request is still open.
 */
#include "app/features/signin/create_baby_view_controller.h"
#include "app/features/signin/school_invite_controller.h"
#include "signin_test_support.h"

#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// The message's dataId, the child's id and the verdict follow the prefix, as in "12/70/accept".
// The scripts put "*" after it to match whatever answer is sent.
constexpr const char* kRespondPrefix = "/api/rest/v4/teacher/invite/respond/";
// 555 is the userMessageId of the message that showInvitation() makes by default, so the two must
// change together.
constexpr const char* kDeletePath = "/api/rest/v4/user/message/delete/555";

// A classId of 0 stands for a child in no class, the only kind that the invitation can be accepted
// for.
struct InvitedChild {
    const char* name;
    int64_t classId;
};

class SchoolInviteTest : public SigninScreenTest {
protected:
    // Signs in an account with these children (ids 70, 71, ...).
    void signInWithChildren(const std::vector<InvitedChild>& children)
    {
        // Asking for 0 children gives an empty "children" array, which the loop fills, because the
        // children that userLoginResult() makes itself carry no classId.
        auto relation = userLoginResult("13800000000", "SK-inv", 0);
        for (size_t i = 0; i < children.size(); ++i)
            relation["children"].push_back(
                { { "id", 70 + int(i) }, { "displayName", children[i].name }, { "classId", children[i].classId } });
        // Scripted before the sign-in: the first reply on the relation path carries the children,
        // the second is the empty synchronisation after it.
        scriptSessionKeySignIn(relation);
        CloudManager::sharedInstance().asyncUserLoginWithSessionKey("SK-inv");
        settle();
        // Shows that the children reached the current account. Without this, a test that expects
        // no buttons or no list could pass for the wrong reason.
        ASSERT_EQ(CloudManager::sharedInstance().currentAccount()->children.size(), children.size());
    }
    // The inbox (a stand-in) with the invitation screen pushed over it.
    std::shared_ptr<SchoolInviteController> showInvitation(std::shared_ptr<UserMessage> message = nullptr)
    {
        // A message passed in is used exactly as it is, so a test can leave fields empty.
        if (!message) {
            message = std::make_shared<UserMessage>();
            message->userMessageId = 555;
            message->dataId = 12;
            message->senderName = "阳光幼儿园";
            message->content = "阳光幼儿园邀请您的宝宝入园";
            message->createTime = 1700000000000;
        }
        // Three levels, root, inbox and invitation, let a test tell a return by one screen (the
        // inbox is on top) from a return to the root (one controller is left).
        inbox = std::make_shared<UIViewController>();
        navigation = UINavigationController::make(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(inbox, false);
        auto screen = std::make_shared<SchoolInviteController>();
        // Message and handler are set before the push, so the screen has them from its first
        // display on.
        screen->userMsg = message;
        screen->respondHandler = [this] { ++inboxReloads; };
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }

    // A person's tap on the child row.
    bool tapChildRow()
    {
        // Gives false when no uncovered row is found or when the row does not take the tap, so
        // callers assert on it before they look at what the tap did.
        auto rows = findUncoveredViews(window, [](const UIView& view) { return view.accessibilityIdentifier() == "childRow"; });
        return !rows.empty() && rows.front()->tap();
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIViewController> inbox;
    // Counts the runs of respondHandler: one is expected after a rejection, none after an
    // acceptance.
    int inboxReloads { 0 };
};

}

TEST_F(SchoolInviteTest, WithoutChildrenTheScreenOffersTheChildFormAndLoadsAgainAfterIt)
{
    signInWithChildren({});
    auto screen = showInvitation();
    // The application's own alert, without title.
    ASSERT_EQ(AlertCenter::shared().history().size(), 1u);
    // The cast is null for another kind of alert, so this checks the type as well as fetching the
    // alert.
    auto ask = std::dynamic_pointer_cast<CustomAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(ask);
    EXPECT_FALSE(ask->title());
    EXPECT_EQ(ask->message(), "您当前还没有创建孩子,是否创建孩子!");
    EXPECT_EQ(ask->buttonTitles(), (std::vector<std::string> { "取消", "确定" }));
    ASSERT_TRUE(answerAlert("确定"));
    settle();

    auto childForm = std::dynamic_pointer_cast<CreateBabyDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(childForm);
    EXPECT_EQ(childForm->storyboardIdentifier(), "CreatebabyDetail");
    EXPECT_EQ(childForm->valueForKey("isFromSchoolInviteVC"), nlohmann::json(true));
    EXPECT_EQ(childForm->sessionKey(), "SK-inv");
    EXPECT_TRUE(childForm->hidesBottomBarWhenPushed());
    // Asserted rather than expected, because the test calls this handler itself further down and
    // an empty std::function would throw.
    ASSERT_TRUE(childForm->fromSchoolInvoteVCHandler);

    // The form created a child outside any class and returns here.
    auto signedIn = CloudManager::sharedInstance().currentAccount();
    // A new account object takes over the login and profile of the current one, so the session
    // stays the same and only the children differ.
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = signedIn->loginInfo;
    account->userProfile = signedIn->userProfile;
    auto child = std::make_shared<ClassChildModel>();
    child->childId = 90;
    child->displayName = "小明";
    account->children = { child };
    // The account is replaced before the handler runs, so that the children the screen loads again
    // already include the new one.
    CloudManager::sharedInstance().setCurrentAccount(account);
    childForm->fromSchoolInvoteVCHandler();
    navigation->popViewControllerAnimated(false);
    settle();
    // Compares pointers: the screen must hold the very object that is in the account, not an equal
    // one.
    EXPECT_EQ(screen->currentChildModel(), child);
    EXPECT_TRUE(visibleViewWithText("小明"));
    EXPECT_TRUE(visibleViewWithText("同意"));
}

// The counterpart of the test above: declining to create a child leaves nothing to answer with, so
// the screen goes back one level by itself.
TEST_F(SchoolInviteTest, CancellingTheNoChildAlertReturnsToTheInbox)
{
    signInWithChildren({});
    showInvitation();
    ASSERT_TRUE(answerAlert("取消"));
    settle();
    EXPECT_EQ(navigation->topViewController(), inbox);
}

// Having children who are all placed differs from having none: the screen stays with a tip and no
// buttons, and no alert offers to create a child.
TEST_F(SchoolInviteTest, ChildrenAllInClassesOnlyGetTheTip)
{
    signInWithChildren({ { "小红", 11 }, { "小刚", 12 } });
    showInvitation();
    EXPECT_TRUE(visibleViewWithText("您的孩子已经加入幼儿园，无法接受邀请"));
    EXPECT_FALSE(visibleViewWithText("同意"));
    EXPECT_FALSE(visibleViewWithText("拒绝"));
    EXPECT_TRUE(alertsShown().empty());
}

TEST_F(SchoolInviteTest, TheInvitationShowsTheMessageAndTheFirstChildOutsideAClass)
{
    signInWithChildren({ { "小红", 11 }, { "小明", 0 }, { "小刚", 0 } });
    auto screen = showInvitation();
    EXPECT_EQ(screen->pageName(), "受邀家长选择页面");
    for (const char* text : { "阳光幼儿园", "阳光幼儿园邀请您的宝宝入园", "系统消息", "请选择您的宝宝", "小明", "同意", "拒绝" })
        EXPECT_TRUE(visibleViewWithText(text)) << text;
    // 小红 is in class 11 and drops out, which leaves 小明 and 小刚. Indexes given to selectChild()
    // count in this shorter list: 1 is 小刚 here, though 小明 has index 1 in the account.
    ASSERT_EQ(screen->currentChildren().size(), 2u);
    // The row's arrow: the picture "箭头", 8 x 15, 16 points from the right
    // edge, shown by name whether or not the resources hold it.
    auto arrows = findUncoveredViews(window, [](const UIView& view) {
        auto* picture = dynamic_cast<const UIImageView*>(&view);
        return picture && picture->image() && picture->image()->name == "箭头";
    });
    ASSERT_EQ(arrows.size(), 1u);
    // The x position is the screen width less the margin of 16 and the picture's own width of 8,
    // hence the 24.
    EXPECT_EQ(arrows.front()->frame(), CGRect(UIScreen::mainScreen().bounds().size.width - 24, 17.5, 8, 15));
    EXPECT_NE(arrows.front()->describe().find("image=箭头"), std::string::npos);

    screen->selectChild(1);
    EXPECT_TRUE(visibleViewWithText("小刚"));
    // Only indexes 0 and 1 exist, so 7 must leave the earlier choice of 小刚 in place.
    screen->selectChild(7);
    EXPECT_EQ(screen->currentChildModel()->displayName, "小刚") << "an index out of range is ignored";
}

TEST_F(SchoolInviteTest, TheChildRowOffersTheChildrenInAListWhenThereIsAChoice)
{
    signInWithChildren({ { "小明", 0 }, { "小刚", 0 } });
    auto screen = showInvitation();
    ASSERT_TRUE(tapChildRow());
    settle();
    auto title = visibleViewWithText("选择孩子");
    ASSERT_TRUE(title) << "two children make a choice";
    // Climbs from the title to the list that contains it. The loop ends with null when no ancestor
    // has that class name, which the assertion below catches.
    auto popover = title->superview();
    while (popover && popover->className() != "PopoverListView")
        popover = popover->superview();
    ASSERT_TRUE(popover);
    // 136 is the height for two children, the first entry in the table of
    // HeightFollowsTheNumberOfChildren.
    EXPECT_DOUBLE_EQ(popover->frame().size.height, 136);
    EXPECT_DOUBLE_EQ(popover->frame().size.width, UIScreen::mainScreen().bounds().size.width * 3 / 5);

    ASSERT_TRUE(tapRowWithText("小刚"));
    // The fade runs on the virtual clock, so half a second has to be passed by hand before the
    // list can be expected to be gone.
    advance(0.5);  // the list fades out
    settle();
    EXPECT_EQ(screen->currentChildModel()->displayName, "小刚");
    EXPECT_FALSE(visibleViewWithText("选择孩子")) << "the choice closes the list";
}

TEST_F(SchoolInviteTest, WithOneChildTheChildRowOpensNothing)
{
    signInWithChildren({ { "小明", 0 } });
    showInvitation();
    // The tap itself must succeed; otherwise the missing list would prove only that the row was
    // never reached.
    ASSERT_TRUE(tapChildRow());
    settle();
    EXPECT_FALSE(visibleViewWithText("选择孩子"));
}

TEST_F(SchoolInviteTest, AMessageWithoutSenderOrTextShowsSpaces)
{
    signInWithChildren({ { "小明", 0 } });
    // Sender and content stay unset, and these are the two texts the screen must replace.
    auto message = std::make_shared<UserMessage>();
    message->dataId = 12;
    showInvitation(message);
    size_t spaces = 0;
    // A std::function rather than auto, because the lambda has to call itself by name. It visits
    // the whole view tree, since a search for one text could not tell one match from two.
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& view) {
        if (view->displayedText() == " ")
            ++spaces;
        for (const auto& sub : view->subviews())
            walk(sub);
    };
    walk(navigation->topViewController()->view());
    // One space for the sender and one for the text.
    EXPECT_EQ(spaces, 2u);
}

TEST_F(SchoolInviteTest, AnAcceptedInvitationDeletesTheMessageReturnsToTheRootAndSyncs)
{
    signInWithChildren({ { "小明", 0 } });
    backend.on("POST", std::string(kRespondPrefix) + "*", ScriptedReply::text("ok"));
    backend.on("DELETE", kDeletePath, ScriptedReply::text("ok"));
    auto screen = showInvitation();
    // Signing in already sent requests to this path, so the synchronisation after the answer shows
    // only as a rise over this count.
    const size_t syncsBefore = requestsTo("GET", kRelationPath).size();

    ASSERT_TRUE(tapText("同意"));
    // Checked before settle(), while the answer is still under way: the button is dimmed and a
    // single HUD is up.
    EXPECT_DOUBLE_EQ(screen->view()->viewWithTag(SchoolInviteController::kAcceptTag)->alpha(), 0.5);
    EXPECT_EQ(ProgressHUD::shownHUDs().size(), 1u);
    settle();

    auto answers = requestsTo("POST", std::string(kRespondPrefix) + "12/70/accept");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].queryValue("sessionKey"), "SK-inv");
    EXPECT_EQ(requestsTo("DELETE", kDeletePath).size(), 1u);
    // Only the root is left, so the inbox was popped too. That fits the last check, where
    // respondHandler has not run.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_GT(requestsTo("GET", kRelationPath).size(), syncsBefore);
    EXPECT_EQ(inboxReloads, 0);
}

// Unlike an acceptance, a rejection goes back a single level, so the inbox stays on the stack and
// is told to reload.
TEST_F(SchoolInviteTest, ARejectedInvitationReloadsTheInboxAndSaysSo)
{
    signInWithChildren({ { "小明", 0 } });
    backend.on("POST", std::string(kRespondPrefix) + "*", ScriptedReply::text("ok"));
    backend.on("DELETE", kDeletePath, ScriptedReply::text("ok"));
    showInvitation();
    ASSERT_TRUE(tapText("拒绝"));
    settle();

    EXPECT_EQ(requestsTo("POST", std::string(kRespondPrefix) + "12/70/reject").size(), 1u);
    EXPECT_EQ(requestsTo("DELETE", kDeletePath).size(), 1u);
    EXPECT_EQ(inboxReloads, 1);
    // Only the last HUD is compared, because others may have been shown while the request was
    // running.
    EXPECT_EQ(hudTexts().back(), "您已拒绝老师的邀请");
    EXPECT_EQ(navigation->topViewController(), inbox);
}

// The failure itself does not decide whether the screen closes; the service code does. 7000 closes
// it, while 2001, a plain server error and a 2xx reply with a body other than "ok" leave it open
// for another try.
TEST_F(SchoolInviteTest, FailedAnswersCloseOnlyForServiceCodesFromSevenThousand)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool closes;
    };
    const Case cases[] = {
        { "service code 7000", ScriptedReply::error(400, 7000, "邀请已过期"), true },
        { "service code 2001", ScriptedReply::error(400, 2001, "无效"), false },
        { "2xx but not ok", ScriptedReply::text("no"), false },
        { "server error", ScriptedReply::error(500, 0, ""), false },
    };
    signInWithChildren({ { "小明", 0 } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the reply of the case before, which would otherwise still be scripted for the same
        // path. The sign-in is done once, but showInvitation() builds a new stack for each case.
        backend.clearScript();
        backend.on("POST", std::string(kRespondPrefix) + "*", c.reply);
        auto screen = showInvitation();
        ASSERT_TRUE(tapText("同意"));
        settle();
        EXPECT_TRUE(requestsTo("DELETE", kDeletePath).empty());
        EXPECT_FALSE(ProgressHUD::shownHUDs().back()->superview());
        // Compares both ways, so a screen that closes when it should stay fails just like one that
        // stays when it should close.
        EXPECT_EQ(navigation->topViewController() == inbox, c.closes);
        // The local pointer keeps the screen alive after it is popped, so its button can be
        // checked in the closing case as well.
        auto accept = screen->view()->viewWithTag(SchoolInviteController::kAcceptTag);
        EXPECT_TRUE(std::static_pointer_cast<UIButton>(accept)->isEnabled());
        EXPECT_DOUBLE_EQ(accept->alpha(), 1.0);
    }
}

TEST(SchoolInviteChildListTest, HeightFollowsTheNumberOfChildren)
{
    // Two and three children fit 40 plus 48 for each child: 136 and 184. Four would come to 232 by
    // that sum but get 300, and nine show that the height no longer grows.
    const std::pair<size_t, double> cases[] = { { 2, 136 }, { 3, 184 }, { 4, 300 }, { 9, 300 } };
    for (const auto& [count, height] : cases)
        EXPECT_DOUBLE_EQ(SchoolInviteController::childListHeight(count), height) << count;
}

TEST_F(SchoolInviteTest, TheInboxOpensTheInvitationByNameWithTheMessageItHolds)
{
    signInWithChildren({ { "小明", 0 } });
    backend.on("POST", std::string(kRespondPrefix) + "*", ScriptedReply::text("ok"));
    backend.on("DELETE", kDeletePath, ScriptedReply::text("ok"));
    // Held by value and turned into key/value form below, so the screen has to build a UserMessage
    // of its own from the arguments.
    UserMessage message;
    message.userMessageId = 555;
    message.dataId = 12;
    message.type = "SCHOOL_INVITE";
    message.senderName = "阳光幼儿园";
    message.content = "阳光幼儿园邀请您的宝宝入园";
    message.createTime = 1700000000000;
    // As the inbox does for a type-12 message: the class name and the
    // message's key/value form.
    auto made = ScreenRegistry::shared().instantiate("SchoolInviteController", { { "userMsg", keyValues(message) } });
    auto screen = std::dynamic_pointer_cast<SchoolInviteController>(made);
    ASSERT_TRUE(screen) << "registered by name, not a placeholder";
    ASSERT_TRUE(screen->userMsg);
    EXPECT_EQ(screen->userMsg->userMessageId, 555);
    EXPECT_EQ(screen->userMsg->dataId, 12);
    // The stack is made by hand, without inbox or respondHandler, as an accepted invitation goes
    // straight to the root.
    navigation = UINavigationController::make(std::make_shared<UIViewController>());
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    settle();
    for (const char* text : { "阳光幼儿园", "阳光幼儿园邀请您的宝宝入园", "小明", "同意", "拒绝" })
        EXPECT_TRUE(visibleViewWithText(text)) << text;
    // The answer names the school of the message and deletes that message.
    ASSERT_TRUE(tapText("同意"));
    settle();
    EXPECT_EQ(requestsTo("POST", std::string(kRespondPrefix) + "12/70/accept").size(), 1u);
    EXPECT_EQ(requestsTo("DELETE", kDeletePath).size(), 1u);

    // Without a readable message the screen is made all the same, with
    // nothing to answer for.
    auto bare = std::dynamic_pointer_cast<SchoolInviteController>(
        ScreenRegistry::shared().instantiate("SchoolInviteController", { { "userMsg", "not a message" } }));
    // The string given as userMsg must not stop the screen from being made; it only leaves the
    // message null.
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->userMsg);
}
