/*
 * Checks the registration form: the order of its input rules, the request it sends, the account it
 * hands to sign-in, the countdown on its code button and the layout of its table. Every test
 * starts with the screen pushed above an empty root controller, so a return shows as a stack of
 * one. Input is typed into named fields and buttons are tapped by title, while replies come from a
 * scripted backend. Time moves by explicit steps, which lets the ninety seconds be checked without
 * waiting.
 */
#include "app/features/signin/new_register_view_controller.h"
#include "signin_test_support.h"

#include "core/app_config.h"

#include "platform/foundation/settings.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Used both for scripting a reply and for finding the request afterwards, so the two can't drift
// apart.
constexpr const char* kRegisterPath = "/api/rest/v4/user/register";
constexpr const char* kCodePath = "/api/rest/v1/verificationCode";

// Keeps the pushed form and the stack around it for all tests of this screen.
class RegisterScreenTest : public SigninScreenTest {
protected:
    // The base set-up goes first, since the window used below comes from it.
    void SetUp() override
    {
        SigninScreenTest::SetUp();
        // The plain controller at the bottom only gives the form something to return to.
        navigation = UINavigationController::make(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
        screen = std::dynamic_pointer_cast<NewRegisterViewController>(
            UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("NewRegisterVC"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // screen without checking it.
        ASSERT_TRUE(screen);
        navigation->pushViewController(screen, false);
        settle();
    }
    // Types into all four fields, empty texts included, so values of an earlier pass are replaced.
    // A field that can't be typed into ends this helper but not the calling test.
    void fill(const std::string& name, const std::string& phone, const std::string& code, const std::string& password)
    {
        // Pairs each field's identifier with a pointer to its text, valid for the length of the
        // call. "nemeTF" is spelled as the form has it.
        const std::pair<const char*, const std::string*> fields[] = {
            { "nemeTF", &name }, { "phoneNumTF", &phone }, { "authNumTF", &code }, { "pwdTF", &password } };
        for (const auto& [field, text] : fields)
            ASSERT_TRUE(typeInto(field, *text));
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<NewRegisterViewController> screen;
};

}

TEST_F(RegisterScreenTest, TheFirstFailingRuleIsTheOnlyAlertAndNothingIsSent)
{
    struct Case {
        const char* name;
        const char* phone;
        const char* code;
        const char* password;
        const char* message;
    };
    // The rules run in the order name, phone, code, password, and each row satisfies those before
    // the one it breaks. The first row breaks all four and still gets only the name's message.
    // Among the phones, 1380000000 is one digit short, while 18,00000000 and 15400000000 have
    // eleven characters and fail all the same. A password of five characters fails; the six of
    // 123456 pass in the next test.
    const Case cases[] = {
        { "", "", "", "", "请输入您的名字" },
        // Spaces, an ideographic one among them, are no name.
        { " \xE3\x80\x80 ", "13800000000", "1234", "123456", "请输入您的名字" },
        { "李四", "", "", "", "请输入正确的手机号" },
        { "李四", "1380000000", "1234", "123456", "请输入正确的手机号" },
        { "李四", "18,00000000", "1234", "123456", "请输入正确的手机号" },
        { "李四", "15400000000", "1234", "123456", "请输入正确的手机号" },
        // Characters that show nothing are no name; digits of another
        // script are no number.
        { "\u200E\u3164\u2800", "13800000000", "1234", "123456", "请输入您的名字" },
        { "\u3000\u00AD\U000E0020", "13800000000", "1234", "123456", "请输入您的名字" },
        { "李四", "138\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660", "1234", "123456", "请输入正确的手机号" },
        { "李四", "1380000000\u06F0", "1234", "123456", "请输入正确的手机号" },
        { "李四", "13800000000", "", "", "请输入验证码" },
        { "李四", "13800000000", "1234", "", "请设置您的密码" },
        { "李四", "13800000000", "1234", "12345", "请输入大于6位密码" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(" for ") + c.phone + "/" + c.password);
        // The history is emptied for each row, so the comparison below also proves that no second
        // alert was shown.
        AlertCenter::shared().clearHistory();
        fill(c.name, c.phone, c.code, c.password);
        ASSERT_TRUE(tapText("完成注册"));
        settle();
        EXPECT_EQ(alertsShown(), std::vector<std::string> { std::string("|") + c.message });
        ASSERT_TRUE(answerAlert("确定"));
    }
    // Counts requests to any path over all rows, not just those to the registration path.
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(RegisterScreenTest, ARegisteredAccountIsHandedToSignInAndTheScreenReturns)
{
    // The reply is plain text, so success must not depend on a JSON body.
    backend.on("POST", kRegisterPath, ScriptedReply::text("ok"));
    fill("李四", "13800000000", "0000", "123456");
    ASSERT_TRUE(tapText("完成注册"));
    settle();

    auto sent = requestsTo("POST", kRegisterPath);
    ASSERT_EQ(sent.size(), 1u);
    // Compares the whole body, so an additional field would fail as well. The parentheses protect
    // the commas from the macro.
    EXPECT_EQ(sent[0].jsonBody(),
        (nlohmann::json { { "account", "13800000000" }, { "password", "123456" }, { "verificationCode", "0000" }, { "displayName", "李四" } }));
    // The login screen takes these two from the delegate and signs in with them when it appears.
    EXPECT_EQ(delegate->account, "13800000000");
    EXPECT_EQ(delegate->password, "123456");
    // Only the root controller is left: the form has popped itself.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(RegisterScreenTest, AFailedRegistrationKeepsTheFormAndHandsNothingOver)
{
    // An error reply must leave the delegate untouched, or the login screen would try an account
    // that was never created.
    backend.on("POST", kRegisterPath, ScriptedReply::error(400, 2002, "验证码错误"));
    fill("李四", "13800000000", "9999", "123456");
    ASSERT_TRUE(tapText("完成注册"));
    settle();

    EXPECT_EQ(requestsTo("POST", kRegisterPath).size(), 1u);
    EXPECT_EQ(delegate->account, std::nullopt);
    EXPECT_EQ(delegate->password, std::nullopt);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(RegisterScreenTest, TheCodeButtonChecksThePhoneThenCountsDownNinetySeconds)
{
    // One number is too short; the other has eleven characters, but eight of them are digits of
    // another script.
    for (const char* phone : { "12345", "137\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668" }) {
        SCOPED_TRACE(phone);
        AlertCenter::shared().clearHistory();
        ASSERT_TRUE(typeInto("phoneNumTF", phone));
        ASSERT_TRUE(tapText("获取验证码"));
        settle();
        EXPECT_EQ(alertsShown(), std::vector<std::string> { "|请输入正确的手机号" });
        ASSERT_TRUE(answerAlert("确定"));
        // The title is unchanged, so a refused number doesn't start the countdown and the button
        // can be tapped again at once.
        EXPECT_EQ(screen->codeButton()->currentTitle(), "获取验证码");
    }
    EXPECT_EQ(backend.requestCount(), 0u);

    // Drops the alerts about wrong numbers, so that only the confirmation is left to compare.
    AlertCenter::shared().clearHistory();
    backend.on("POST", kCodePath, ScriptedReply::text("ok"));
    ASSERT_TRUE(typeInto("phoneNumTF", "13800000000"));
    ASSERT_TRUE(tapText("获取验证码"));
    // Read before settle(), which shows that the countdown begins with the tap and not with the
    // reply.
    EXPECT_EQ(screen->codeButton()->currentTitle(), "90秒后重发") << "the countdown starts at once";
    settle();

    auto sent = requestsTo("POST", kCodePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("action"), "register");
    EXPECT_EQ(sent[0].jsonBody(), (nlohmann::json { { "phone", "13800000000" } }));
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|验证码已发送到您的手机" });
    ASSERT_TRUE(answerAlert("确定"));

    struct Step {
        double advance;
        const char* title;
        bool tappable;
    };
    // The advances add up to 1, 81, 89, 90 and 95 seconds, so 90 - 81 gives "09", padded to two
    // digits. The original title returns at 90, and the last step shows that it stays and counting
    // doesn't go on below zero.
    const Step steps[] = {
        { 1, "89秒后重发", false },
        { 80, "09秒后重发", false },
        { 8, "01秒后重发", false },
        { 1, "获取验证码", true },
        { 5, "获取验证码", true },
    };
    for (const auto& step : steps) {
        advance(step.advance);
        EXPECT_EQ(screen->codeButton()->currentTitle(), step.title);
        EXPECT_EQ(screen->codeButton()->isUserInteractionEnabled(), step.tappable) << step.title;
    }
}

TEST_F(RegisterScreenTest, TheCountdownIsNotTappableAndRunsOnAfterAFailedRequest)
{
    backend.on("POST", kCodePath, ScriptedReply::error(400, 2035, "发送太频繁"));
    ASSERT_TRUE(typeInto("phoneNumTF", "13800000000"));
    ASSERT_TRUE(tapText("获取验证码"));
    settle();
    EXPECT_EQ(alertsShown(), std::vector<std::string> {}) << "the screen adds nothing to the service's message";

    // The failure doesn't end the countdown: 30 of 90 seconds gone leave 60.
    advance(30);
    EXPECT_EQ(screen->codeButton()->currentTitle(), "60秒后重发");
    // The tap has to be refused by the button itself, and the single request counted below
    // confirms that nothing was sent.
    EXPECT_FALSE(tapText("60秒后重发"));
    settle();
    EXPECT_EQ(requestsTo("POST", kCodePath).size(), 1u);
    // Together with the 30 seconds before, this makes the full 90.
    advance(60);
    EXPECT_EQ(screen->codeButton()->currentTitle(), "获取验证码");
}

TEST_F(RegisterScreenTest, TheTermsOpenInTheBrowserAndTheOtherButtonGoesBack)
{
    // On the web host's own port, which need not be 80.
    platform::Settings::shared().set("webPort", "8081");
    ASSERT_TRUE(tapText("《用户协议》"));
    settle();
    auto browser = navigation->topViewController();
    EXPECT_EQ(browser->storyboardIdentifier(), "MyWebViewController");
    // The port set above must appear in the address; a fixed one would fail here.
    EXPECT_EQ(browser->valueForKey("address"), nlohmann::json("http://" + webHostName() + ":8081/xieyi/index.html"));
    // Brings the form back to the top, as its other button is tapped next.
    navigation->popViewControllerAnimated(false);
    settle();

    ASSERT_TRUE(tapText("已有账号,去登录"));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// The form is a static grouped table: the four fields are its rows under a
// 1 pt header with grey separators, and the code button is the code field's
// own right view, always shown at its right end.
TEST_F(RegisterScreenTest, TheFormIsAStaticTableWhoseCodeFieldCarriesTheCodeButton)
{
    auto base = std::dynamic_pointer_cast<BaseTableViewController>(screen);
    ASSERT_TRUE(base);
    auto table = screen->tableView();
    EXPECT_EQ(table->separatorColor(), UIColor::rgb(221, 221, 221));
    ASSERT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(*table, 0), 1);
    const char* fields[] = { "nemeTF", "phoneNumTF", "authNumTF", "pwdTF" };
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    for (int64_t row = 0; row < 4; ++row) {
        auto cell = table->cellForRowAtIndexPath({ 0, row });
        ASSERT_TRUE(cell) << row;
        // Exactly one match in each cell, which fixes the order of the fields as well as their
        // presence.
        auto found = findViews(cell, [&](const UIView& v) { return v.accessibilityIdentifier() == fields[row]; });
        EXPECT_EQ(found.size(), 1u) << fields[row];
    }

    auto code = std::dynamic_pointer_cast<UITextField>(textInputNamed("authNumTF"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->rightView(), screen->codeButton());
    EXPECT_EQ(code->rightViewMode(), UITextFieldViewMode::Always);
    // Brings the layout up to date before the button's frame is read.
    code->layoutIfNeeded();
    const auto button = screen->codeButton();
    EXPECT_EQ(button->superview(), code);
    // The button keeps to the right end whatever the field's width: in a field 300 wide it would
    // start at 300 - 80 = 220.
    EXPECT_EQ(button->frame(), CGRect(code->bounds().width() - 80, 7, 80, 30));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->currentTitle(), "获取验证码");
}
