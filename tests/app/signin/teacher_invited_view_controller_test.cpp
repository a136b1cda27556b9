/*
 * Tests the screen on which an invited person sets a name and a password, for both kinds of
 * invitation: a teacher's, completed at kCompletePath, and a parent's, which joins a family at
 * kJoinPath. The fixture hands the screen its sign-in reply by key, fills the form and taps on;
 * the tests then read the multipart request, the HUDs, the user defaults and the delegate. Account
 * and password left in the delegate are the way back to the sign-in screen, and the last test runs
 * that whole round with the real one.
 */
#include "app/features/signin/login_view_controller.h"
#include "app/features/signin/teacher_invited_view_controller.h"
#include "signin_test_support.h"

#include "platform/ui/driver.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr const char* kCompletePath = "/api/rest/v4/teacher/invite/complete";
constexpr const char* kJoinPath = "/api/rest/v1/family/join";

// A sign-in reply in two halves, the user and the invitation. The inviterId of 901 returns in the
// requests as inviteId for a teacher's invitation and as tempUserId for a parent's.
nlohmann::json invitedReply(const std::string& loginType)
{
    return { { "loginType", loginType }, { "userLoginResult", userLoginResult("13800000000", "SK-invited", 0) },
        { "invitedLoginResult", { { "inviterId", 901 }, { "inviteMessage", "王老师邀请您加入露莫" } } } };
}

// Keeps the parts in the order they were sent, so comparing the whole list also catches an extra
// part or a changed order.
std::vector<std::string> partNames(const RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const auto& part : request.parts)
        names.push_back(part.name);
    return names;
}

class InvitedProfileTest : public SigninScreenTest {
protected:
    // The profile screen pushed over a stand-in for the sign-in screen.
    std::shared_ptr<TeacherInvitedViewController> showProfile(const std::string& loginType)
    {
        navigation = UINavigationController::make(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
        // Made by storyboard and identifier, as the application would do it. That gives a base
        // class pointer, so the values go in by key, and the cast at the end is null if another
        // class is registered.
        auto screen = StoryboardRegistry::shared().instantiate("Login", "TeacherInvitedID");
        screen->setValue("account", "13800000000");
        // The flag is set only for a parent's invitation, and before the push like the other
        // values, so the screen knows its kind from the start.
        if (loginType == "PARENT_INVITED")
            screen->setValue("isParentInvitedparent", true);
        screen->setValue("loginResp", invitedReply(loginType));
        navigation->pushViewController(screen, false);
        settle();
        return std::dynamic_pointer_cast<TeacherInvitedViewController>(screen);
    }
    void fillAndGo(const std::string& name, const std::string& password)
    {
        // The fields are found by their identifiers. A failed assertion leaves only this helper,
        // so the checks in the calling test still run and may fail as well.
        ASSERT_TRUE(typeInto("nameTF", name));
        ASSERT_TRUE(typeInto("passTF", password));
        ASSERT_TRUE(tapText("下一步"));
        settle();
    }

    std::shared_ptr<UINavigationController> navigation;
};

}

TEST_F(InvitedProfileTest, EmptyNameOrPasswordGetsANoteAndNothingIsSent)
{
    auto screen = showProfile("TEACHER_INVITED");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "完善资料");
    EXPECT_TRUE(screen->navigationItem().hidesBackButton);
    EXPECT_TRUE(visibleViewWithText("王老师邀请您加入露莫"));

    struct Case {
        const char* name;
        const char* password;
        const char* note;
    };
    // The name is checked before the password, so two empty fields give the note about the name.
    // The third name is an ideographic space and a plain one; the fourth has only direction marks
    // and a filler character. Both look blank and must count as empty.
    for (const Case& c : { Case { "", "", "姓名不能为空" }, Case { "", "pw", "姓名不能为空" }, Case { "\xE3\x80\x80 ", "pw", "姓名不能为空" },
             Case { "\u202A\uFFA0\u202C", "pw", "姓名不能为空" }, Case { "张三", "", "密码不能为空" } }) {
        SCOPED_TRACE(c.note);
        // The cases share one screen, so the HUDs of the case before are cleared to let the list
        // be compared exactly.
        ProgressHUD::clearShownHUDs();
        fillAndGo(c.name, c.password);
        EXPECT_EQ(hudTexts(), std::vector<std::string> { c.note });
    }
    // This test never signs in, so the count can cover the whole back end and not just the
    // completion path.
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(InvitedProfileTest, TeacherInvitedCompletionMarksTheAccountAndHandsOverTheNewPassword)
{
    backend.on("POST", kCompletePath, ScriptedReply::text("ok"));
    auto screen = showProfile("TEACHER_INVITED");
    // A single character is enough for the password: the form turns away only an empty one.
    fillAndGo("张三", "1");

    auto sent = requestsTo("POST", kCompletePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(partNames(sent[0]), std::vector<std::string> { "userInfo" }) << "no picture part without a picture";
    // Compared as parsed JSON, so the order of the keys does not matter, yet an extra or missing
    // key fails.
    EXPECT_EQ(nlohmann::json::parse(sent[0].parts[0].content),
        (nlohmann::json { { "inviteId", 901 }, { "displayName", "张三" }, { "password", "1" } }));
    // These two entries outlive the screen. They mark the account so that its next sign-in opens
    // the child form.
    EXPECT_EQ(UserDefaults::standard().stringForKey("INVITEDPARENT"), "YES");
    EXPECT_EQ(UserDefaults::standard().stringForKey("INVITEDPARENTACCOUNT"), "13800000000");
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "完善信息成功!" });
    // The new password is left with the delegate, and the stack is back at its root, where a
    // sign-in screen can pick it up.
    EXPECT_EQ(delegate->account, "13800000000");
    EXPECT_EQ(delegate->password, "1");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(InvitedProfileTest, AFailedTeacherInvitedCompletionKeepsTheInput)
{
    backend.on("POST", kCompletePath, ScriptedReply::error(400, 7001, "邀请已失效"));
    auto screen = showProfile("TEACHER_INVITED");
    fillAndGo("张三", "secret");

    EXPECT_EQ(requestsTo("POST", kCompletePath).size(), 1u);
    // SetUp() removes this key, so nullopt means that the failed completion wrote nothing, not
    // even "NO".
    EXPECT_EQ(UserDefaults::standard().stringForKey("INVITEDPARENT"), std::nullopt);
    EXPECT_EQ(delegate->password, std::nullopt);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(InvitedProfileTest, TappingThePictureOffersCameraAndLibrary)
{
    showProfile("TEACHER_INVITED");
    auto picture = visibleViewWithText("您的头像");
    ASSERT_TRUE(picture);
    // The picture has no text to search for, so it is reached through its label: both are direct
    // children of the same header view.
    auto header = picture->superview();
    std::shared_ptr<UIView> headerImg;
    for (const auto& view : header->subviews())
        if (view->accessibilityIdentifier() == "headerImg")
            headerImg = view;
    ASSERT_TRUE(headerImg);
    ASSERT_TRUE(headerImg->tap());
    auto sheet = AlertCenter::shared().topAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "请选择");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "拍一张", "从手机相册选取", "取消" }));
    // Closed here, because TearDown() answers an alert that is still open with index 0, and the
    // camera is first in the list above.
    ASSERT_TRUE(answerAlert("取消"));
}

TEST_F(InvitedProfileTest, AChosenPictureTravelsWithTheProfile)
{
    backend.on("POST", kCompletePath, ScriptedReply::text("ok"));
    auto screen = showProfile("TEACHER_INVITED");
    // Calls the picker's callback directly, so neither the sheet nor a camera takes part. The
    // picture must arrive as a second part behind the profile.
    screen->imagePickerDidFinishPicking(UIImage::imageWithColor(UIColor::redColor(), { 800, 600 }, 1));
    fillAndGo("张三", "secret");

    auto sent = requestsTo("POST", kCompletePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(partNames(sent[0]), (std::vector<std::string> { "userInfo", "userPicture" }));
}

TEST_F(InvitedProfileTest, ParentInvitedJoinsTheFamilySignsOutAndHandsOver)
{
    backend.on("POST", kJoinPath, ScriptedReply::noContent());
    // The parent's path needs two replies, the join and then the sign-out that follows it.
    backend.on("POST", "/api/rest/v3/logout", ScriptedReply::text("ok"));
    // The invited sign-in left a session open.
    scriptSessionKeySignIn(userLoginResult("13800000000", "SK-invited", 0));
    CloudManager::sharedInstance().asyncUserLoginWithSessionKey("SK-invited");
    settle();
    // Makes sure there is a session to end; otherwise the check for a signed-out state below would
    // hold from the start.
    ASSERT_TRUE(CloudManager::sharedInstance().isLogined());
    showProfile("PARENT_INVITED");
    fillAndGo("张三", "secret");

    auto sent = requestsTo("POST", kJoinPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(partNames(sent[0]), std::vector<std::string> { "familyJoinRequest" });
    auto join = nlohmann::json::parse(sent[0].parts[0].content);
    EXPECT_EQ(join["displayName"], "张三");
    EXPECT_EQ(join["password"], "secret");
    EXPECT_EQ(join["tempUserId"], 901);
    // The order matters: the loading HUD comes first and the success note second, which is why
    // front() below is the loading one.
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "正在激活帐号，请等待...", "恭喜!您的帐号已激活!" }));
    EXPECT_FALSE(ProgressHUD::shownHUDs().front()->superview()) << "the loading HUD is gone";
    EXPECT_FALSE(CloudManager::sharedInstance().isLogined());
    auto signOuts = requestsTo("POST", "/api/rest/v3/logout");
    ASSERT_EQ(signOuts.size(), 1u);
    // The sign-out still has to carry the key of the session it ends.
    EXPECT_EQ(signOuts[0].queryValue("sessionKey"), "SK-invited");
    EXPECT_EQ(delegate->account, "13800000000");
    EXPECT_EQ(delegate->password, "secret");
    // Unlike a teacher's invitation, this one leaves no mark for the next sign-in.
    EXPECT_EQ(UserDefaults::standard().stringForKey("INVITEDPARENT"), std::nullopt);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(InvitedProfileTest, AFailedFamilyJoinSaysSoAndKeepsTheScreen)
{
    // A failed join must stop everything after it: the loading HUD goes, an alert explains, no
    // password is handed over and the form stays for another try.
    backend.on("POST", kJoinPath, ScriptedReply::error(500, 0, ""));
    auto screen = showProfile("PARENT_INVITED");
    fillAndGo("张三", "secret");

    EXPECT_EQ(alertsShown(), std::vector<std::string> { "提示|帐号激活失败,请检查您的网络" });
    EXPECT_EQ(delegate->password, std::nullopt);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(ProgressHUD::shownHUDs().front()->superview());
}

TEST_F(InvitedProfileTest, AfterATeacherInvitationTheNextSignInOpensTheChildFormOnce)
{
    // Replies on the login path are taken in order: the invitation first, then an ordinary sign-in
    // with one child. The test signs in three times, so it relies on the last reply being given
    // again.
    scriptSignIn(ScriptedReply::json(invitedReply("TEACHER_INVITED")));
    backend.on("PUT", kLoginPath, ScriptedReply::json({ { "loginType", "USER_LOGIN" },
                                      { "userLoginResult", userLoginResult("13800000000", "SK-2", 1) } }));
    backend.on("POST", kCompletePath, ScriptedReply::text("ok"));
    auto scene = std::dynamic_pointer_cast<UINavigationController>(StoryboardRegistry::shared().instantiate("Login", "login"));
    window->setRootViewController(scene);
    settle();

    // The invited sign-in leads to the profile; completing it returns to
    // the sign-in screen, which signs in again with the new password.
    ASSERT_TRUE(typeInto("accountTF", "13800000000"));
    ASSERT_TRUE(typeInto("pwdTF", "from-sms"));
    ASSERT_TRUE(tapText("登录"));
    settle();
    ASSERT_EQ(scene->topViewController()->className(), "TeacherInvitedViewController");
    ASSERT_TRUE(typeInto("nameTF", "张三"));
    ASSERT_TRUE(typeInto("passTF", "mine"));
    ASSERT_TRUE(tapText("下一步"));
    settle();

    auto logins = requestsTo("PUT", kLoginPath);
    // The button was tapped once, so the second request is the sign-in screen's own, made with the
    // password that the profile screen left in the delegate.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].jsonBody()["password"], "mine");
    // The password is used up by that sign-in. If it stayed, returning to the sign-in screen could
    // start another one.
    EXPECT_EQ(delegate->password, std::nullopt);
    EXPECT_EQ(scene->topViewController()->storyboardIdentifier(), "CreatebabyDetail");
    // "NO" rather than a removed key: the mark has been spent, so the child form opens this way
    // just once.
    EXPECT_EQ(UserDefaults::standard().stringForKey("INVITEDPARENT"), "NO");

    // A later sign-in routes by its own reply.
    scene->popToRootViewControllerAnimated(false);
    settle();
    // Only the password is typed again; the account field is left as it is.
    ASSERT_TRUE(typeInto("pwdTF", "mine"));
    ASSERT_TRUE(tapText("登录"));
    settle();
    // The sign-in screen stays on top of its stack, because this time the next scene is presented
    // over it and not pushed.
    EXPECT_EQ(scene->topViewController()->className(), "LoginViewController");
    ASSERT_TRUE(scene->presentedViewController());
    EXPECT_EQ(scene->presentedViewController()->storyboardIdentifier(), "DashBoard");
}
