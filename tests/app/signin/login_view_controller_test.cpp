/*
 * Drives the sign-in screen through a scripted backend and checks what it sends, where it routes
 * and what it leaves behind. The screen tests script replies and set stored defaults or
 * handed-over credentials first, then show the scene, act on it, settle, and read the recorded
 * requests, alerts and controllers. That order matters, because the screen may act on handed-over
 * credentials as soon as it appears. Defaults, alert history and named images live in shared
 * objects, so tests that loop or register images reset them by hand. The last test needs no screen
 * and works on frames alone.
 */
#include "app/features/signin/create_baby_view_controller.h"
#include "app/features/signin/login_view_controller.h"
#include "app/features/signin/signin_support.h"
#include "signin_test_support.h"

#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Holds the navigation controller around the login screen, so a test can look at what was pushed
// or presented after the helpers have run. Window, backend and delegate come from the base
// fixture.
class LoginScreenTest : public SigninScreenTest {
protected:
    // The "login" scene as the window's root; its sign-in screen.
    std::shared_ptr<LoginViewController> showLogin(bool isRoot = true)
    {
        // The scene must be a navigation controller with the login screen as its first controller;
        // the casts below rely on that.
        auto scene = StoryboardRegistry::shared().instantiate("Login", "login");
        // Set before the scene becomes the window's root, so the value is in place when the screen
        // appears. With false the screen shows the hint that signing in is needed; with true it
        // shows none.
        scene->setValue("isSetRootVC", isRoot);
        navigation = std::dynamic_pointer_cast<UINavigationController>(scene);
        window->setRootViewController(scene);
        // Runs the pending work to its end, so a sign-in begun by handed-over credentials is
        // already finished when the caller gets the screen. A test that must see it still running
        // has to build the scene itself.
        settle();
        return std::dynamic_pointer_cast<LoginViewController>(navigation->viewControllers().front());
    }
    // Goes through the whole sign-in and returns only after the result was handled, so the locked
    // state in between can't be seen through it. It is void because ASSERT_TRUE returns from the
    // enclosing function; a failed tap therefore leaves this helper and the calling test goes on.
    void signIn(const std::string& account, const std::string& password)
    {
        typeInto("accountTF", account);
        typeInto("pwdTF", password);
        ASSERT_TRUE(tapText("登录"));
        settle();
    }
    // Sees pushed controllers only; a presented one has to be read from presentedViewController().
    std::shared_ptr<UIViewController> top() const { return navigation->topViewController(); }

    // Replaced by each showLogin(), so after a second call it no longer belongs to the screen
    // returned by the first.
    std::shared_ptr<UINavigationController> navigation;
};

// Builds the body of a successful sign-in. The session key is derived from the account, so
// 13800000000 gives SK-13800000000 and a test can tell whose key reached a screen.
nlohmann::json reply(const std::string& loginType, int children, const std::string& account = "13800000000")
{
    nlohmann::json body = { { "loginType", loginType }, { "userLoginResult", userLoginResult(account, "SK-" + account, children) } };
    // Every type but USER_LOGIN carries an invitation next to the user's own result.
    if (loginType != "USER_LOGIN")
        body["invitedLoginResult"] = { { "inviterId", 901 }, { "inviteMessage", "王老师邀请您加入露莫" } };
    return body;
}

}

TEST_F(LoginScreenTest, EmptyAccountOrPasswordAsksForBothAndSendsNothing)
{
    auto login = showLogin();
    struct Case {
        const char* account;
        const char* password;
    };
    // Both fields empty, then each one alone: one filled field must not be enough.
    for (const Case& c : { Case { "", "" }, Case { "13800000000", "" }, Case { "", "secret" } }) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.password);
        // Without this the alerts of earlier passes would still be in the history and the
        // comparison with a single entry would fail from the second pass on.
        AlertCenter::shared().clearHistory();
        login->accountTF()->setText(c.account);
        login->pwdTF()->setText(c.password);
        ASSERT_TRUE(tapText("登录"));
        settle();
        EXPECT_EQ(alertsShown(), std::vector<std::string> { "提示|请输入账号密码" });
        // The alert is answered before the next pass taps the button again.
        ASSERT_TRUE(answerAlert("确定"));
        // Input turned away by the check must not leave the button locked, as no result would come
        // to unlock it.
        EXPECT_TRUE(login->loginBtn()->isEnabled());
    }
    // Asked once after the loop, so it covers all three cases.
    EXPECT_TRUE(requestsTo("PUT", kLoginPath).empty());
}

TEST_F(LoginScreenTest, SignInSendsWhatWasTypedAndLocksTheButtonUntilTheResult)
{
    scriptSignIn(ScriptedReply::json(reply("USER_LOGIN", 1)));
    auto login = showLogin();
    typeInto("accountTF", "13800000000");
    typeInto("pwdTF", "pa55word");
    // Tapped directly and not through signIn(), which would settle and run past the locked state
    // checked next.
    ASSERT_TRUE(tapText("登录"));

    // Locked while the request runs.
    EXPECT_FALSE(login->loginBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginBtn()->alpha(), 0.5);
    EXPECT_TRUE(login->isSigningIn());
    settle();

    // Exactly one request: the locked button and the running sign-in must not produce a second.
    auto sent = requestsTo("PUT", kLoginPath);
    ASSERT_EQ(sent.size(), 1u);
    auto body = sent[0].jsonBody();
    EXPECT_EQ(body["account"], "13800000000");
    EXPECT_EQ(body["password"], "pa55word");
    EXPECT_EQ(body["loginType"], 1);
    // Only its presence is checked; the test doesn't fix a value for it.
    EXPECT_FALSE(body["deviceSn"].get<std::string>().empty());
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginBtn()->alpha(), 1.0);
    EXPECT_FALSE(login->isSigningIn());
    EXPECT_EQ(login->sessionKey(), "SK-13800000000");
}

TEST_F(LoginScreenTest, RoutingAfterSignInByInvitedMarkLoginTypeAndChildren)
{
    // Whose account the stored invited mark names. The trace prints the number, so "mark 2" in a
    // failure means OtherAccount.
    enum class Mark { None, ThisAccount, OtherAccount };
    struct Case {
        Mark mark;
        const char* loginType;
        int children;
        // The pushed scene, or the performed segue.
        const char* destination;
        // Whether ISFROMLOGIN must exist afterwards. The routes taken because of this account's
        // own mark leave it unset.
        bool fromLoginSet;
    };
    // The rows show the precedence. A mark for this account wins over login type and children:
    // PARENT_INVITED with 0 children goes to CreatebabyDetail. Without such a mark, an invited
    // type goes to TeacherInvitedID even with 1 child. Only a plain USER_LOGIN is decided by the
    // children: 0 leads to CreateBaby, 1 or 2 to LoginSegue.
    const Case cases[] = {
        { Mark::None, "USER_LOGIN", 2, "LoginSegue", true },
        { Mark::None, "USER_LOGIN", 0, "CreateBaby", true },
        { Mark::None, "PARENT_INVITED", 0, "TeacherInvitedID", true },
        { Mark::None, "TEACHER_INVITED", 1, "TeacherInvitedID", true },
        { Mark::ThisAccount, "USER_LOGIN", 2, "CreatebabyDetail", false },
        { Mark::ThisAccount, "USER_LOGIN", 0, "CreatebabyDetail", false },
        { Mark::ThisAccount, "PARENT_INVITED", 0, "CreatebabyDetail", false },
        { Mark::ThisAccount, "TEACHER_INVITED", 0, "CreatebabyDetail", false },
        // Another account's mark changes nothing for this one and stays.
        { Mark::OtherAccount, "USER_LOGIN", 1, "LoginSegue", true },
        { Mark::OtherAccount, "USER_LOGIN", 0, "CreateBaby", true },
        { Mark::OtherAccount, "PARENT_INVITED", 0, "TeacherInvitedID", true },
    };
    const std::string account = "13800000000";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loginType) + " children " + std::to_string(c.children) + " mark " + std::to_string(int(c.mark)));
        auto& defaults = UserDefaults::standard();
        // All cases run in one test body, so the fixture's set-up doesn't run between them. A mark
        // or a last account left by one case would change the route or the checks of the next.
        for (const char* key : { "INVITEDPARENT", "INVITEDPARENTACCOUNT", "ISFROMLOGIN", "LATESTUSERIDENTIFIER" })
            defaults.removeObjectForKey(key);
        if (c.mark != Mark::None) {
            defaults.setString("INVITEDPARENT", "YES");
            defaults.setString("INVITEDPARENTACCOUNT", c.mark == Mark::ThisAccount ? account : "13900000000");
        }
        // The previous case's sign-in reply must go before this one's is scripted, and the two
        // general replies are then put back with it.
        backend.clearScript();
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/version", ScriptedReply::json({ { "version", "1.0" } }));
        scriptSignIn(ScriptedReply::json(reply(c.loginType, c.children, account)));

        auto login = showLogin();
        signIn(account, "secret");

        const std::string destination = c.destination;
        // LoginSegue presents the dashboard, so it is looked for as a presented controller; the
        // other three destinations are pushed and read through top().
        if (destination == "LoginSegue") {
            ASSERT_TRUE(navigation->presentedViewController());
            EXPECT_EQ(navigation->presentedViewController()->storyboardIdentifier(), "DashBoard");
            EXPECT_EQ(login->performedSegues(), std::vector<std::string> { "LoginSegue" });
        } else if (destination == "CreateBaby") {
            EXPECT_EQ(login->performedSegues(), std::vector<std::string> { "CreateBaby" });
            EXPECT_EQ(top()->storyboardIdentifier(), "CreatebabyViewController");
            auto entry = std::dynamic_pointer_cast<CreatebabyViewController>(top());
            ASSERT_TRUE(entry);
            // The next screen gets the key of the sign-in that has just finished, SK-13800000000
            // here.
            EXPECT_EQ(entry->sessionkey(), "SK-" + account);
        } else if (destination == "TeacherInvitedID") {
            EXPECT_EQ(top()->storyboardIdentifier(), "TeacherInvitedID");
            EXPECT_EQ(top()->valueForKey("account"), nlohmann::json(account));
            // The value is there only for PARENT_INVITED. For TEACHER_INVITED it must be absent,
            // not merely false.
            EXPECT_EQ(top()->valueForKey("isParentInvitedparent").has_value(), std::string(c.loginType) == "PARENT_INVITED");
        } else {
            EXPECT_EQ(top()->storyboardIdentifier(), "CreatebabyDetail");
            EXPECT_EQ(top()->valueForKey("isFromTeacherInviteVC"), nlohmann::json(true));
            auto form = std::dynamic_pointer_cast<CreateBabyDetailViewController>(top());
            ASSERT_TRUE(form);
            EXPECT_EQ(form->sessionKey(), "SK-" + account);
        }
        // The account is remembered as the latest only on the two ordinary routes. On the
        // invitation and detail routes it stays unset at this point.
        if (destination == "LoginSegue" || destination == "CreateBaby")
            EXPECT_EQ(defaults.stringForKey("LATESTUSERIDENTIFIER"), account);
        else
            EXPECT_EQ(defaults.stringForKey("LATESTUSERIDENTIFIER"), std::nullopt);
        EXPECT_EQ(defaults.objectForKey("ISFROMLOGIN").has_value(), c.fromLoginSet);
        // Presence was compared above; here a present value must also read as true, so a stored
        // false would fail.
        if (c.fromLoginSet) {
            EXPECT_TRUE(defaults.boolForKey("ISFROMLOGIN"));
        }
        // A mark is used once: the one for this account is turned to "NO" rather than removed,
        // while another account's stays "YES" for its own sign-in.
        switch (c.mark) {
        case Mark::None:
            EXPECT_EQ(defaults.stringForKey("INVITEDPARENT"), std::nullopt);
            break;
        case Mark::ThisAccount:
            EXPECT_EQ(defaults.stringForKey("INVITEDPARENT"), "NO");
            break;
        case Mark::OtherAccount:
            EXPECT_EQ(defaults.stringForKey("INVITEDPARENT"), "YES");
            break;
        }
        // After a successful sign-in the password is gone from the screen but the account stays.
        EXPECT_EQ(login->pwdTF()->text(), "");
        EXPECT_EQ(login->accountTF()->text(), account);
        // Takes the finished screen and whatever it presented off the window before the next case
        // builds its own.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(LoginScreenTest, AFailedSignInKeepsTheFieldsAndUnlocks)
{
    // A service error instead of a result, so nothing may be routed, cleared or stored.
    scriptSignIn(ScriptedReply::error(400, 2001, "用户名或密码不正确"));
    auto login = showLogin();
    signIn("13800000000", "wrong-one");

    EXPECT_EQ(requestsTo("PUT", kLoginPath).size(), 1u);
    EXPECT_EQ(login->accountTF()->text(), "13800000000");
    // The password is kept, unlike after a success, so it can be corrected instead of typed again.
    EXPECT_EQ(login->pwdTF()->text(), "wrong-one");
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    EXPECT_DOUBLE_EQ(login->loginBtn()->alpha(), 1.0);
    // One controller and nothing presented: neither a push nor a segue took place.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(UserDefaults::standard().objectForKey("ISFROMLOGIN"), std::nullopt);
}

TEST_F(LoginScreenTest, ASignInStartedElsewhereIsNotRoutedHere)
{
    scriptSessionKeySignIn(userLoginResult("13800000000", "SK-restore", 1));
    auto login = showLogin();
    // Started on the shared manager while the screen is showing. The screen must act only on a
    // sign-in it began itself.
    CloudManager::sharedInstance().asyncUserLoginWithSessionKey("SK-restore");
    settle();

    // Proves that the sign-in really ran; otherwise the checks below would hold simply because
    // nothing had happened.
    EXPECT_EQ(requestsTo("GET", kRelationPath).size(), 2u) << "the sign-in and the sync after it ran";
    EXPECT_TRUE(login->performedSegues().empty());
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(login->sessionKey(), std::nullopt);
    EXPECT_EQ(UserDefaults::standard().objectForKey("ISFROMLOGIN"), std::nullopt);
}

TEST_F(LoginScreenTest, HandedOverAccountAndPasswordSignInOnceAndAreCleared)
{
    scriptSignIn(ScriptedReply::json(reply("USER_LOGIN", 1)));
    // Both have to be in the delegate before the screen is shown, since nothing is tapped in this
    // test and the sign-in starts from them alone.
    delegate->account = "13800000000";
    delegate->password = "new-secret";
    auto login = showLogin();

    auto sent = requestsTo("PUT", kLoginPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].jsonBody()["account"], "13800000000");
    EXPECT_EQ(sent[0].jsonBody()["password"], "new-secret");
    // Cleared on use, so showing the screen again can't repeat the sign-in with old credentials.
    EXPECT_EQ(delegate->account, std::nullopt);
    EXPECT_EQ(delegate->password, std::nullopt);
    EXPECT_EQ(login->performedSegues(), std::vector<std::string> { "LoginSegue" });
    EXPECT_EQ(login->pwdTF()->text(), "") << "the handed-over password does not stay on screen";
}

TEST_F(LoginScreenTest, HandedOverSessionKeySignsInWithoutLockingAndRoutesAsAnOrdinarySignIn)
{
    scriptSessionKeySignIn(userLoginResult("13700000000", "SK-principal", 0));
    delegate->sessionKey = "SK-principal";
    // Built by hand because showLogin() settles, and the state before the request has run is what
    // matters here.
    auto scene = StoryboardRegistry::shared().instantiate("Login", "login");
    navigation = std::dynamic_pointer_cast<UINavigationController>(scene);
    auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->viewControllers().front());
    window->setRootViewController(scene);
    // The request has not run yet: the controls stay usable meanwhile.
    EXPECT_TRUE(login->isSigningIn());
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    settle();

    auto sent = requestsTo("GET", kRelationPath);
    // The count is left open because the sync after the sign-in asks the same path again; the
    // first request is the sign-in itself.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].queryValue("sessionKey"), "SK-principal");
    EXPECT_TRUE(requestsTo("PUT", kLoginPath).empty());
    EXPECT_EQ(delegate->sessionKey, std::nullopt);
    // The scripted result has 0 children, so the ordinary rule leads to CreateBaby, just as after
    // a typed sign-in.
    EXPECT_EQ(login->performedSegues(), std::vector<std::string> { "CreateBaby" });
    EXPECT_EQ(UserDefaults::standard().stringForKey("LATESTUSERIDENTIFIER"), "13700000000");
}

TEST_F(LoginScreenTest, AnAccountHandedOverWithoutPasswordIsDroppedUnused)
{
    // The password stays unset. An account alone can't sign in, yet it must still be taken out of
    // the delegate so it can't pair up with a later password.
    delegate->account = "13800000000";
    showLogin();
    EXPECT_EQ(delegate->account, std::nullopt);
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(LoginScreenTest, TheLastAccountIsFilledInAndAPresentedScreenSaysWhy)
{
    UserDefaults::standard().setString("LATESTUSERIDENTIFIER", "13600000000");
    auto root = showLogin(true);
    EXPECT_EQ(root->accountTF()->text(), "13600000000");
    EXPECT_EQ(root->title(), "露莫");
    EXPECT_TRUE(hudTexts().empty());

    // A new scene with the flag off. The empty list just before shows that this hint comes from
    // the second screen and not from the root one.
    showLogin(false);
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "您还没有登录,请登录后继续操作" });
}

TEST_F(LoginScreenTest, CancelGoesToTheGuestDashboardOrDismisses)
{
    showLogin(true);
    // As the window's root the screen has nothing to go back to, so cancelling replaces the root
    // itself.
    ASSERT_TRUE(tapNavigationItem(true, "取消"));
    ASSERT_TRUE(window->rootViewController());
    EXPECT_EQ(window->rootViewController()->storyboardIdentifier(), "VisitorDashBoardController");

    // The second half presents the scene from a plain host and leaves isSetRootVC unset, which
    // makes cancelling dismiss it.
    auto host = std::make_shared<UIViewController>();
    window->setRootViewController(host);
    auto scene = StoryboardRegistry::shared().instantiate("Login", "login");
    host->presentViewController(scene, false);
    settle();
    // Makes sure the scene was up; without it the final check would also pass if nothing had ever
    // been presented.
    ASSERT_EQ(host->presentedViewController(), scene);
    ASSERT_TRUE(tapNavigationItem(true, "取消"));
    settle();
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(LoginScreenTest, RegisterAndRecoveryOpenTheirScreens)
{
    auto login = showLogin();
    ASSERT_TRUE(tapText("注册"));
    settle();
    EXPECT_EQ(top()->className(), "NewRegisterViewController");
    EXPECT_EQ(navigation->backButtonTitle(), "注册") << "registration leads back under its own name";
    // Back to the login screen, whose recovery button is tapped next.
    navigation->popViewControllerAnimated(false);
    settle();

    ASSERT_TRUE(tapText("忘记密码?"));
    settle();
    // Recovery is presented in a navigation controller of its own, while registration was pushed
    // onto this one.
    auto presented = std::dynamic_pointer_cast<UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController()->className(), "FindPassWordViewController");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(login->performedSegues(), (std::vector<std::string> { "NewRegisterVC", "FindPasswordSID" }));
}

TEST_F(LoginScreenTest, TheEditedFieldShowsItsSecondIconAndADarkerBorderAndReturnMovesOn)
{
    // The icons are looked up by name, so the names must be registered before the screen is built.
    for (const char* name : { "用户未选中时", "用户选中时", "密码未选中时", "密码选中时" })
        UIImage::registerNamedImage(name, { 26, 15 });
    auto login = showLogin();
    // Gives an empty string when the field has no icon view or no image, so a missing icon fails
    // the comparison instead of crashing.
    auto iconOf = [](const std::shared_ptr<UITextField>& field) {
        auto icon = std::dynamic_pointer_cast<UIImageView>(field->leftView());
        return icon && icon->image() ? icon->image()->name : std::string();
    };
    const UIColor idle = UIColor::rgb(221, 221, 221);
    const UIColor editing = UIColor::rgb(105, 105, 105);
    EXPECT_EQ(iconOf(login->accountTF()), "用户未选中时");
    EXPECT_EQ(iconOf(login->pwdTF()), "密码未选中时");

    ASSERT_TRUE(typeInto("accountTF", "13800000000"));
    EXPECT_EQ(iconOf(login->accountTF()), "用户选中时");
    EXPECT_EQ(login->accountTF()->layer().borderColor, editing);

    // Return moves the focus, and both fields must change together: the left one goes back to idle
    // as the next one turns to editing.
    ASSERT_TRUE(login->accountTF()->pressReturn());
    EXPECT_TRUE(login->pwdTF()->isFirstResponder());
    EXPECT_EQ(iconOf(login->accountTF()), "用户未选中时");
    EXPECT_EQ(login->accountTF()->layer().borderColor, idle);
    EXPECT_EQ(iconOf(login->pwdTF()), "密码选中时");
    EXPECT_EQ(login->pwdTF()->layer().borderColor, editing);

    // Return in the password field signs in, with its checks.
    ASSERT_TRUE(login->pwdTF()->pressReturn());
    // The account is filled but the password is still empty, so return runs into the same check as
    // the button.
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "提示|请输入账号密码" });
    // The registry is shared by the process; names left in it would be seen by later tests.
    UIImage::unregisterNamedImages();
}

// A covered field ends 5 pt above a 216 pt keyboard; when editing ends the
// view comes back to where its container laid it, whatever that place.
TEST(SigninKeyboardTest, ACoveredFieldEndsFivePointsAboveTheKeyboardAndTheViewComesBackToRest)
{
    struct Case {
        double restY;
        double viewHeight;
        double fieldY;
        double fieldHeight;
        double liftedY;
    };
    // The keyboard's top is the view's own height less 216. For height 568 that is 352: a field
    // ending at 351 stays, one ending at 352 is lifted by 5, and one ending at 440 by 440 - 352 +
    // 5 = 93. For height 504 the top is 288, so a field ending at 340 is lifted by 57, giving -57
    // from rest 0 and 64 - 57 = 7 from rest 64.
    const Case cases[] = {
        // A whole-screen view.
        { 0, 568, 100, 40, 0 },
        { 0, 568, 311, 40, 0 },
        { 0, 568, 312, 40, -5 },
        { 0, 568, 400, 40, -93 },
        // A view laid below the bars, and one placed lower still.
        { 0, 504, 150, 40, 0 },
        { 0, 504, 300, 40, -57 },
        { 64, 504, 300, 40, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.restY << " " << c.fieldY);
        UIView view(CGRect(0, c.restY, 320, c.viewHeight));
        UIView field(CGRect(20, c.fieldY, 280, c.fieldHeight));
        // One object serves all lifts of a view, because it has to remember the resting place
        // between lift() and lower().
        KeyboardLift lift;
        lift.lift(view, field);
        EXPECT_DOUBLE_EQ(view.frame().origin.y, c.liftedY);
        lift.lower(view);
        EXPECT_DOUBLE_EQ(view.frame().origin.y, c.restY);
        // A second field begins before the first ends: the rest is still
        // the container's, not the lifted place.
        lift.lift(view, field);
        // For the last row the second lift must again give 7. Taking the lifted 7 as the rest
        // would give 7 - 57 = -50, and lowering would then stop at 7 instead of 64.
        lift.lift(view, field);
        EXPECT_DOUBLE_EQ(view.frame().origin.y, c.liftedY);
        lift.lower(view);
        EXPECT_DOUBLE_EQ(view.frame().origin.y, c.restY);
    }
}
