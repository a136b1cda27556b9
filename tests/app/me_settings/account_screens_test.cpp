/*
 * Drives the account screens reached from the profile (password, phone number, display name and
 * avatar) through their fields and buttons, and checks the alerts, HUD texts, requests and profile
 * state that follow. A test scripts the backend's replies first, then opens a screen, fills it in
 * and taps its finishing button. Most checks read what the fixture recorded: alertsShown, hudTexts
 * and requestsTo. The profile lies beneath the opened screen, so finding it on top again shows
 * that the screen has closed.
 */
#include "app/features/me_settings/account_screens.h"
#include "me_settings_test_support.h"

#include "app/support/texts_showing_nothing.h"

#include "kit/image_expand.h"

#include "platform/foundation/log.h"
#include "platform/media/image.h"
#include "platform/ui/dump.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <unistd.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Several tests expect no request at one of these paths. A wrong path here would let such a check
// pass without checking anything.
constexpr const char* kPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kDisplayNamePath = "/api/rest/v1/user/displayname";
constexpr const char* kCodePath = "/api/rest/v1/verificationCode";
constexpr const char* kAccountPath = "/api/rest/v1/user/account";
constexpr const char* kPicturePath = "/api/rest/v1/user/picture";

class AccountScreensTest : public MeSettingsScreenTest {
protected:
    // Puts the screen over a freshly shown profile, so that closing it has somewhere to return to.
    // The cast is checked with EXPECT because gtest's fatal assertions need a function returning
    // void; a screen of another type is reported and comes back as null.
    template<typename Screen>
    std::shared_ptr<Screen> push(const std::string& identifier)
    {
        showScene("MyProfile");
        auto screen = UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier(identifier);
        navigation->pushViewController(screen, false);
        settle();
        auto typed = std::dynamic_pointer_cast<Screen>(screen);
        EXPECT_TRUE(typed);
        return typed;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run.
    void finish()
    {
        ASSERT_TRUE(tapNavigationItem(false, "完成"));
        settle();
    }
};

TEST_F(AccountScreensTest, PasswordChecksRunInOrderBeforeAnythingIsSent)
{
    // Each row passes the checks of the rows before it and fails at the next one, so its message
    // shows the order. The last row has two equal passwords of five characters: the mismatch check
    // lets them through and the length check, which wants at least six, stops them.
    struct Case {
        const char* current;
        const char* password;
        const char* confirmation;
        const char* message;
    };
    auto screen = push<ModifyPasswordTableViewController>("ModifyPassword");
    for (const auto& c : std::vector<Case> {
             { "", "", "", "请输入当前密码" },
             { "old123", "", "", "请输入新密码" },
             { "old123", "abcdef", "", "请再次输入新密码" },
             { "old123", "abcdef", "abcdeg", "两次输入不一致，请重新输入" },
             { "old123", "abcde", "abcde", "请输入6~15位密码" },
         }) {
        SCOPED_TRACE(c.message);
        // One screen serves all rows. Without clearing, the exact comparison below would also see
        // the alerts of earlier rows.
        AlertCenter::shared().clearHistory();
        for (const auto& [field, text] : { std::pair { "oldPasswordTF", c.current }, std::pair { "passwordTF", c.password },
                 std::pair { "confirmPasswordTF", c.confirmation } }) {
            auto input = std::dynamic_pointer_cast<UITextField>(findViewWithIdentifier(window, field));
            ASSERT_TRUE(input);
            // Set even when the text is empty, so nothing is left in the field from the row
            // before.
            input->setText(text);
        }
        finish();
        // An entry carries the message after a bar; here nothing stands before the bar.
        EXPECT_EQ(alertsShown(), (std::vector<std::string> { std::string("|") + c.message }));
        ASSERT_TRUE(answerAlert("确定"));
    }
    // Checked once after the loop, so it covers every row.
    EXPECT_TRUE(requestsTo("PUT", kPasswordPath).empty());
}

TEST_F(AccountScreensTest, ASixteenthCharacterIsDropped)
{
    push<ModifyPasswordTableViewController>("ModifyPassword");
    // The letters a to p make sixteen; the text that stays ends at o, the fifteenth, which is the
    // upper bound named in the length message.
    ASSERT_TRUE(typeInto("passwordTF", "abcdefghijklmnop"));
    auto input = std::dynamic_pointer_cast<UITextField>(findViewWithIdentifier(window, "passwordTF"));
    EXPECT_EQ(input->text(), "abcdefghijklmno");
}

TEST_F(AccountScreensTest, AWrongCurrentPasswordIsToldOnceAndTheScreenStays)
{
    // One refusal for each of the two finish calls below.
    backend.on("PUT", kPasswordPath, ScriptedReply::error(400, 2013, "当前密码不正确"));
    backend.on("PUT", kPasswordPath, ScriptedReply::error(400, 2013, "当前密码不正确"));
    auto screen = push<ModifyPasswordTableViewController>("ModifyPassword");
    ASSERT_TRUE(typeInto("oldPasswordTF", "wrong1"));
    ASSERT_TRUE(typeInto("passwordTF", "abcdef"));
    ASSERT_TRUE(typeInto("confirmPasswordTF", "abcdef"));
    finish();
    // The alert from the first refusal is deliberately left unanswered, so the second refusal
    // arrives while it is still up.
    finish();
    // Counts the screen's own wording, which is longer than the message in the scripted reply.
    int told = 0;
    for (const auto& shown : alertsShown())
        told += shown == "|当前密码不正确，请重新输入";
    EXPECT_EQ(told, 1) << "a second failure while the alert shows adds none";
    EXPECT_EQ(navigation->topViewController(), screen);
    // Two requests prove that the second tap did reach the backend. Otherwise a single alert could
    // just mean that nothing was sent the second time.
    auto sent = requestsTo("PUT", kPasswordPath);
    ASSERT_EQ(sent.size(), 2u);
    auto body = sent.front().jsonBody();
    EXPECT_EQ(body["password"], "wrong1");
    EXPECT_EQ(body["newPassword"], "abcdef");
    EXPECT_EQ(body["account"], "13812345678");
}

TEST_F(AccountScreensTest, AChangedPasswordClosesTheScreenAndNeverReachesTheLog)
{
    std::mutex mutex;
    std::string logged;
    // Set before the screen opens, so typing, sending and closing are all observed. The lock
    // guards the string in case lines are logged from another thread.
    setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        logged.append(line).append("\n");
    });
    backend.on("PUT", kPasswordPath, ScriptedReply::text("ok"));
    push<ModifyPasswordTableViewController>("ModifyPassword");
    // Both passwords share the prefix "secret-", so one search at the end finds either of them,
    // and both fit the 6 to 15 characters allowed.
    ASSERT_TRUE(typeInto("oldPasswordTF", "secret-old1"));
    ASSERT_TRUE(typeInto("passwordTF", "secret-new1"));
    ASSERT_TRUE(typeInto("confirmPasswordTF", "secret-new1"));
    finish();
    // The observer holds references to the local mutex and string, so it is taken off before they
    // go out of scope.
    setLogObserver({});
    EXPECT_EQ(navigation->topViewController()->className(), "MyProfileViewController");
    std::lock_guard lock(mutex);
    EXPECT_EQ(logged.find("secret-"), std::string::npos) << logged;
}

TEST_F(AccountScreensTest, TheCodeButtonCountsDownNinetySeconds)
{
    backend.on("POST", kCodePath, ScriptedReply::text("ok"));
    auto screen = push<ChangePhoneController>("ChangePhoneVCID");
    // The phone field is still empty at this first tap.
    ASSERT_TRUE(tapText("获取验证码"));
    settle();
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|请输入正确的手机号" }));
    ASSERT_TRUE(answerAlert("确定"));
    EXPECT_EQ(screen->getVCBtn()->currentTitle(), "获取验证码") << "no countdown for a bad number";
    // Digits of another script are no number either: nothing is asked and
    // the button is not locked.
    for (const auto& number : mobilesOfOtherDigits()) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(typeInto("phoneTF", number));
        ASSERT_TRUE(tapText("获取验证码"));
        settle();
        // The alert history is not cleared between numbers, so only the newest entry is compared.
        EXPECT_EQ(alertsShown().back(), "|请输入正确的手机号");
        ASSERT_TRUE(answerAlert("确定"));
        EXPECT_EQ(screen->getVCBtn()->currentTitle(), "获取验证码");
        EXPECT_TRUE(screen->getVCBtn()->isUserInteractionEnabled());
    }
    EXPECT_TRUE(requestsTo("POST", kCodePath).empty());

    ASSERT_TRUE(typeInto("phoneTF", "13900001111"));
    ASSERT_TRUE(tapText("获取验证码"));
    settle();
    auto sent = requestsTo("POST", kCodePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().queryValue("action"), "changeTeacherAccount");
    EXPECT_EQ(screen->getVCBtn()->currentTitle(), "90秒后重发");
    EXPECT_FALSE(screen->getVCBtn()->isUserInteractionEnabled());
    // 90 - 81 leaves 9 seconds, which the title pads to two digits as 09. The next 9 seconds reach
    // zero, and the button gets back its first title and its taps.
    advance(81);
    settle();
    EXPECT_EQ(screen->getVCBtn()->currentTitle(), "09秒后重发");
    advance(9);
    settle();
    EXPECT_EQ(screen->getVCBtn()->currentTitle(), "获取验证码");
    EXPECT_TRUE(screen->getVCBtn()->isUserInteractionEnabled());
}

TEST_F(AccountScreensTest, TheCountdownEndsWithItsScreen)
{
    backend.on("POST", kCodePath, ScriptedReply::text("ok"));
    auto screen = push<ChangePhoneController>("ChangePhoneVCID");
    // Weak pointers watch the button and its screen without keeping either alive.
    std::weak_ptr<UIButton> button = screen->getVCBtn();
    std::weak_ptr<ChangePhoneController> weak = screen;
    ASSERT_TRUE(typeInto("phoneTF", "13900001111"));
    ASSERT_TRUE(tapText("获取验证码"));
    settle();
    while (AlertCenter::shared().topAlert())
        AlertCenter::shared().answer(0);
    // The test's own strong reference must go before the pop, or the screen would outlive it
    // whatever the timer does.
    screen.reset();
    navigation->popViewControllerAnimated(false);
    settle();
    // Five seconds is well inside the 90, so the countdown would still be running if it did not
    // end with the screen.
    advance(5);
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(button.expired()) << "the timer does not keep the button";
}

TEST_F(AccountScreensTest, SubmittingThePhoneChangeChecksThePasswordFirst)
{
    backend.on("POST", kAccountPath, ScriptedReply::text("ok"));
    showScene("MyProfile");
    // Opened by tapping its row instead of through push, so the way from the profile to this
    // screen is covered too.
    ASSERT_TRUE(tapRowWithText("手机号"));
    settle();
    auto screen = std::dynamic_pointer_cast<ChangePhoneController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->oldPhone()->text(), "当前手机号码: 13812345678");
    // The first tap has every field empty and the second has only the password. The two HUD texts,
    // in that order, show that the password is checked before the number and code.
    finish();
    ASSERT_TRUE(typeInto("passwordTF", "sprout2026"));
    finish();
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "请输入您的登陆密码", "请填入手机号或验证码" }));
    EXPECT_TRUE(requestsTo("POST", kAccountPath).empty());

    ASSERT_TRUE(typeInto("phoneTF", "13900001111"));
    ASSERT_TRUE(typeInto("verificationCodeTF", "246810"));
    finish();
    auto sent = requestsTo("POST", kAccountPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().jsonBody()["newCellphone"], "13900001111");
    // After success the screen has closed, and the profile below already shows the new number.
    auto profile = std::dynamic_pointer_cast<MyProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->cellphone()->text(), "13900001111");
    EXPECT_EQ(hudTexts().back(), "更换手机号成功");
}

TEST_F(AccountScreensTest, AnUnchangedOrEmptyNameIsNotSent)
{
    // Spaces (an ideographic one among them) are no name, and spaces round
    // the name it has are not a change of it.
    std::vector<std::string> names { "王老师", "", "   ", " \xE3\x80\x80", " 王老师\xE3\x80\x80" };
    // Nor is a name of characters that show nothing.
    for (const auto& invisible : namesShowingNothing())
        names.push_back(invisible);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Finishing closes the screen even when nothing is sent, so each name needs a new one.
        auto screen = push<MyDisplayNameViewController>("MyDisplayName");
        screen->displayTF()->setText(name);
        finish();
        EXPECT_EQ(navigation->topViewController()->className(), "MyProfileViewController");
    }
    EXPECT_TRUE(requestsTo("PUT", kDisplayNamePath).empty());
}

TEST_F(AccountScreensTest, ANameIsSentAndKeptWithoutTheSpacesAtItsEnds)
{
    backend.on("PUT", kDisplayNamePath, ScriptedReply::text("ok"));
    auto screen = push<MyDisplayNameViewController>("MyDisplayName");
    // The space between the two characters must survive; only the plain one in front and the
    // ideographic one behind are cut. The request body is the bare name, not JSON.
    screen->displayTF()->setText(" 王 丽\xE3\x80\x80");
    finish();
    ASSERT_EQ(requestsTo("PUT", kDisplayNamePath).size(), 1u);
    EXPECT_EQ(requestsTo("PUT", kDisplayNamePath).front().body, "王 丽");
    EXPECT_EQ(manager.currentAccount()->userProfile->displayName, "王 丽");
}

TEST_F(AccountScreensTest, ARefusedNameIsToldAndTheOldOneComesBack)
{
    // The replies are used in order: the first name is accepted and the second refused.
    backend.on("PUT", kDisplayNamePath, ScriptedReply::text("ok"));
    backend.on("PUT", kDisplayNamePath, ScriptedReply::error(400, 400, "名字不能超过20个字"));
    auto screen = push<MyDisplayNameViewController>("MyDisplayName");
    screen->displayTF()->setText("王丽老师");
    finish();
    EXPECT_EQ(manager.currentAccount()->userProfile->displayName, "王丽老师");
    auto profile = std::dynamic_pointer_cast<MyProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->displayName()->text(), "王丽老师");
    ASSERT_EQ(requestsTo("PUT", kDisplayNamePath).size(), 1u);
    EXPECT_EQ(requestsTo("PUT", kDisplayNamePath).front().body, "王丽老师");

    screen = push<MyDisplayNameViewController>("MyDisplayName");
    screen->displayTF()->setText("一个很长很长很长很长很长很长很长很长的名字");
    finish();
    // The name that comes back is the one accepted above, not the one the account had when the
    // test began.
    EXPECT_EQ(manager.currentAccount()->userProfile->displayName, "王丽老师");
    profile = std::dynamic_pointer_cast<MyProfileViewController>(navigation->topViewController());
    EXPECT_EQ(profile->displayName()->text(), "王丽老师");
    EXPECT_EQ(hudTexts().back(), MyDisplayNameViewController::kFailedText);
}

TEST_F(AccountScreensTest, ACroppedAvatarIsSentAtMost640Wide)
{
    struct Case {
        int width;
        int height;
        int sentWidth;
        int sentHeight;
    };
    auto profile = std::dynamic_pointer_cast<MyProfileViewController>(showScene("MyProfile"));
    ASSERT_TRUE(profile);
    // 1280 by 960 is halved to 640 by 480, keeping its proportions. 300 by 200 is already narrower
    // than 640 and is not enlarged.
    for (const auto& c : std::vector<Case> { { 1280, 960, 640, 480 }, { 300, 200, 300, 200 } }) {
        SCOPED_TRACE(c.width);
        // Both the wait and the count below must see only this round's upload.
        backend.clearRequests();
        // Hands over the cropped image directly, without going through the picker or the crop
        // screen.
        profile->cropDidFinish(UIImage::imageWithImage(Image::filled(c.width, c.height, PixelFormat::Rgba8, PixelColor {})));
        settle();
        ASSERT_TRUE(backend.waitForRequests(1));
        settle();
        auto sent = requestsTo("POST", kPicturePath);
        ASSERT_EQ(sent.size(), 1u);
        ImageBytes bytes(sent.front().body.begin(), sent.front().body.end());
        // The sent bytes are decoded again, so the size is that of the uploaded picture itself.
        auto image = decodeImage(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image.value().width(), c.sentWidth);
        EXPECT_EQ(image.value().height(), c.sentHeight);
    }
}

}

namespace {

TEST_F(AccountScreensTest, AnAvatarFromTheLibraryIsCroppedShownAndSent)
{
    // The process id in the name keeps test processes running side by side from sharing the file.
    auto file = std::filesystem::temp_directory_path() / ("me-avatar-" + std::to_string(::getpid()) + ".png");
    {
        auto bytes = encodePng(Image::filled(900, 600, PixelFormat::Rgb8, PixelColor { 200, 10, 10 }));
        ASSERT_TRUE(bytes);
        // The temporary stream closes at the end of this statement, so the whole file is written
        // before the picker is given it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.value().data()),
            static_cast<std::streamsize>(bytes.value().size()));
    }
    auto profile = std::dynamic_pointer_cast<MyProfileViewController>(showScene("MyProfile"));
    ASSERT_TRUE(tapRowWithText("头像"));
    settle();
    ASSERT_TRUE(answerAlert("Choose from Photos"));
    settle();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickFile(file));
    settle();
    EXPECT_EQ(navigation->topViewController()->className(), "CropImageViewController");
    ASSERT_TRUE(tapText("选取"));
    settle();
    // The upload is waited for explicitly before the requests are counted.
    ASSERT_TRUE(backend.waitForRequests(1));
    settle();
    // The crop screen is gone and the very same profile object is back on top, now with a picture.
    EXPECT_EQ(navigation->topViewController(), profile);
    ASSERT_EQ(requestsTo("POST", kPicturePath).size(), 1u);
    EXPECT_TRUE(profile->picture()->image());
    std::filesystem::remove(file);
}

}
