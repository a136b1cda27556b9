/*
 * Walks through opening a kindergarten: the form with area, phone and code, then the class counts,
 * then the screen for adding teachers. The form's request returns a key as plain text, and the
 * later requests must carry that key as sessionKey. Most tests call open(), fill the fields
 * directly and call nextStep() or a text field callback as the interface would. A stored city,
 * when there is one, has to be archived before open(), because the form reads it while it loads.
 */
#include "app/features/school_setup/create_kindergarten_controller.h"
#include "school_setup_test_support.h"

#include "app/common/location/city_code_model.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/control.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kOpenPath = "/api/rest/v3/school/create";
constexpr const char* kCountsPath = "/api/rest/v3/school/class/create";

class OpeningWizardTest : public SchoolSetupScreenTest {
protected:
    void SetUp() override
    {
        SchoolSetupScreenTest::SetUp();
        // The token is stored outside the screen and goes into the opening body, so one left in
        // the settings would change what the body check sees.
        UserDefaults::standard().removeObjectForKey("device_token");
    }
    void open()
    {
        auto host = std::make_shared<UIViewController>();
        window->setRootViewController(host);
        // The storyboard identifier yields a navigation controller; the form is the controller on
        // top of it.
        scene = std::dynamic_pointer_cast<UINavigationController>(
            UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreateKindergarten"));
        ASSERT_TRUE(scene);
        host->presentViewController(scene, false);
        settle();
        screen = std::dynamic_pointer_cast<CreateKindergartenController>(scene->topViewController());
        ASSERT_TRUE(screen);
    }
    // Leaves out the area and the referral code, which the tests set on their own.
    void fill(const std::string& name, const std::string& captain, const std::string& phone, const std::string& code)
    {
        screen->kindergartenTF()->setText(name);
        screen->captainNameTF()->setText(captain);
        screen->phoneTF()->setText(phone);
        screen->verifiyCodeTF()->setText(code);
    }
    // Confirms the picker without scrolling, so it takes the entry the picker starts on, here the
    // area with code 110101.
    void chooseFirstArea()
    {
        auto picker = screen->areaPicker();
        auto ensure = std::dynamic_pointer_cast<UIControl>(picker->viewWithTag(AreaPickerView::kEnsureTag));
        ASSERT_TRUE(ensure);
        ensure->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }

    std::shared_ptr<UINavigationController> scene;
    std::shared_ptr<CreateKindergartenController> screen;
};

}

TEST_F(OpeningWizardTest, TheFirstMissingFieldStopsTheOpeningAndAStoredPlaceWithoutCodeCountsAsMissing)
{
    // The stored place has names but no code. The form must show its prompt instead of the name,
    // because the code is what the request needs. The other four fields are filled, so the area is
    // the only gap.
    CityCodeModel { "", "上海市", "上海" }.archiveToUserDefaults();
    open();
    EXPECT_EQ(screen->areaTF()->text(), "请选择地区");
    fill("彩虹幼儿园", "赵园长", "13755556666", "246810");
    screen->nextStep();
    settle();
    EXPECT_EQ(hudTexts().back(), "您还有未输入的内容喔~");
    EXPECT_TRUE(requestsTo("PUT", kOpenPath).empty());
    chooseFirstArea();
    EXPECT_EQ(screen->areaTF()->text(), "北京市东城区");
    EXPECT_EQ(screen->code(), "110101");
    // With the area now chosen, emptying the verification code is the new gap, and it must stop
    // the request just the same.
    screen->verifiyCodeTF()->setText("");
    screen->nextStep();
    settle();
    EXPECT_TRUE(requestsTo("PUT", kOpenPath).empty());
}

TEST_F(OpeningWizardTest, TheOpeningBodyThenTheKeyGoesOnByKey)
{
    // A stored place that has a code is used without opening the picker: its name fills the field
    // and its code goes out as city.
    CityCodeModel { "310104", "上海市徐汇区", "徐汇区" }.archiveToUserDefaults();
    backend.on("PUT", kOpenPath, ScriptedReply::text("NEW-KEY"));
    open();
    EXPECT_EQ(screen->areaTF()->text(), "上海市徐汇区");
    fill("彩虹幼儿园", "赵园长", "13755556666", "246810");
    screen->nextStep();
    settle();
    auto sent = requestsTo("PUT", kOpenPath);
    ASSERT_EQ(sent.size(), 1u);
    auto body = sent[0].jsonBody();
    EXPECT_EQ(body["fullName"], "彩虹幼儿园");
    EXPECT_EQ(body["city"], "310104");
    EXPECT_EQ(body["contact"], "赵园长");
    EXPECT_EQ(body["cellphone"], "13755556666");
    EXPECT_EQ(body["verificationCode"], "246810");
    EXPECT_EQ(body["deviceToken"], "");
    EXPECT_EQ(body["platform"], "ios");
    EXPECT_EQ(body["address"], "");
    EXPECT_FALSE(body.contains("referralCode"));
    // No key exists yet at this point; it arrives in the reply to this very request.
    EXPECT_FALSE(sent[0].queryValue("sessionKey"));
    auto next = scene->topViewController();
    ASSERT_NE(next, screen);
    EXPECT_EQ(next->storyboardIdentifier(), "CreateClassVC");
    EXPECT_EQ(next->valueForKey("captainName"), json("赵园长"));
    EXPECT_EQ(next->valueForKey("captainPhone"), json("13755556666"));
    // Since the key cannot be read from the screen, the test proves it was handed on by looking at
    // the query of the next requests.
    EXPECT_FALSE(next->valueForKey("sessionKey")) << "the key is kept out of a dump's values";

    // The class counts: only the filled fields, with the key.
    auto counts = std::dynamic_pointer_cast<CreateClassViewController>(next);
    ASSERT_TRUE(counts);
    // All count fields are still empty, so this step has to be refused with a message.
    counts->nextStep();
    settle();
    EXPECT_EQ(hudTexts().back(), "请至少创建一个班级");
    counts->bigClassTF()->setText("3");
    counts->smallClassTF()->setText("0");
    // An entered 0 counts as filled and is sent as number 0, while untouched fields are left out.
    // The order is fixed by the screen: YOUNGER comes before BIG although the big class was filled
    // in first.
    EXPECT_EQ(counts->classNumbers(),
        json::array({ { { "classType", "YOUNGER" }, { "number", 0 } }, { { "classType", "BIG" }, { "number", 3 } } }));
    backend.on("PUT", kCountsPath, ScriptedReply::text("ok"));
    // The screen after this one asks for the members, so its reply is scripted before moving on.
    backend.on("GET", "/api/rest/v1/relation/school/members", ScriptedReply::json({ { "summary", "" } }));
    counts->nextStep();
    settle();
    auto countsSent = requestsTo("PUT", kCountsPath);
    ASSERT_EQ(countsSent.size(), 1u);
    EXPECT_EQ(countsSent[0].queryValue("sessionKey"), "NEW-KEY");
    EXPECT_EQ(scene->topViewController()->storyboardIdentifier(), "AddTeacherVC");
    EXPECT_EQ(requestsTo("GET", "/api/rest/v1/relation/school/members").at(0).queryValue("sessionKey"), "NEW-KEY");
}

TEST_F(OpeningWizardTest, AReferralIsSentOnlyWhenGivenAndCutAtSixCharacters)
{
    open();
    auto field = screen->recomendCodeTF();
    // Seven characters go in and six stay. The limit counts characters, not bytes: the six that
    // remain take 18 bytes in UTF-8, so a cut at six bytes would keep only two.
    field->setText("推荐码一二三四");
    screen->textFieldDidChange(*field);
    EXPECT_EQ(field->text(), "推荐码一二三");
    EXPECT_EQ(screen->schoolRegister()["referralCode"], "推荐码一二三");
    field->setText("");
    // No callback runs after the field is emptied, so schoolRegister() has to read the field when
    // it is called. An empty code leaves the key out altogether.
    EXPECT_FALSE(screen->schoolRegister().contains("referralCode"));
    EXPECT_EQ(platform::prefixWithinCharacters("ab", 6), "ab");
}

TEST_F(OpeningWizardTest, DigitFieldsTakeAsciiDigitsOnly)
{
    open();
    // These are full-width digits, which look like numbers but are not ASCII, so they are refused.
    // A single wrong character, as in 1a, refuses the whole input. The name field has no such
    // limit.
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRange(*screen->phoneTF(), { 0, 0 }, "１３"));
    EXPECT_EQ(hudTexts().back(), "请输入0~9之间的数字");
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRange(*screen->phoneTF(), { 0, 0 }, "1a"));
    EXPECT_TRUE(screen->textFieldShouldChangeCharactersInRange(*screen->phoneTF(), { 0, 0 }, "139"));
    EXPECT_TRUE(screen->textFieldShouldChangeCharactersInRange(*screen->kindergartenTF(), { 0, 0 }, "彩虹"));
}

TEST_F(OpeningWizardTest, TheCodeButtonChecksTheNumberThenCountsDownEvenWhenTheRequestFails)
{
    open();
    // Five digits are too few for a phone number, so an alert without a title appears and no
    // request is sent.
    screen->phoneTF()->setText("12345");
    screen->getVerifiyCode();
    settle();
    EXPECT_EQ(alertsShown().back(), "|请输入正确的手机号");
    EXPECT_TRUE(requestsTo("POST", "/api/rest/v1/verificationCode").empty());
    // Closes the alert before the second try.
    AlertCenter::shared().answer(0);
    // The request fails on purpose: the countdown has to start anyway and keep the button locked.
    backend.on("POST", "/api/rest/v1/verificationCode", ScriptedReply::error(400, 400, "no"));
    screen->phoneTF()->setText("13755556666");
    screen->getVerifiyCode();
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v1/verificationCode").at(0).queryValue("action"), "registerTeacher");
    EXPECT_EQ(screen->codeButton()->titleForState(UIControlStateNormal), "90秒后重发");
    EXPECT_FALSE(screen->codeButton()->isUserInteractionEnabled());
    // 90 - 89 leaves 1 second, shown with two digits as 01. One more second brings back the title
    // and the touch.
    advance(89);
    EXPECT_EQ(screen->codeButton()->titleForState(UIControlStateNormal), "01秒后重发");
    advance(1);
    EXPECT_EQ(screen->codeButton()->titleForState(UIControlStateNormal), "获取验证码");
    EXPECT_TRUE(screen->codeButton()->isUserInteractionEnabled());
}

TEST_F(OpeningWizardTest, ClassCountsTakeOneDigitPerField)
{
    auto counts = std::make_shared<CreateClassViewController>();
    showInStack(counts);
    EXPECT_FALSE(counts->textFieldShouldChangeCharactersInRange(*counts->bigClassTF(), { 0, 0 }, "a"));
    EXPECT_EQ(hudTexts().back(), "请输入0~9之间的数字");
    counts->bigClassTF()->setText("3");
    // The range { 1, 0 } inserts after the existing 3, which would make 34. A field holds one
    // digit, so this is refused with a different message than a letter gets.
    EXPECT_FALSE(counts->textFieldShouldChangeCharactersInRange(*counts->bigClassTF(), { 1, 0 }, "4"));
    EXPECT_EQ(hudTexts().back(), "请输入有效的班级数量，9以内的数字");
    // Replacing the one digit with nothing is a deletion. It has to pass although the new text
    // contains no digit, or the field could not be corrected.
    EXPECT_TRUE(counts->textFieldShouldChangeCharactersInRange(*counts->bigClassTF(), { 0, 1 }, ""));
}
