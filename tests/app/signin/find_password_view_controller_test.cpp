/*
 * Exercises the password recovery form: field order on return, validation, length limits, the
 * reset request and the timed code button. Each test starts with the form presented on a host and
 * settled, and most find their fields by identifier. Checks on what shows during a request stand
 * between the tap and settle, because settle lets the scripted reply arrive. After a successful
 * reset the form stays until its alert is answered, while a failed one leaves the form and its
 * input in place.
 */
#include "app/features/signin/find_password_view_controller.h"
#include "signin_test_support.h"

#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr const char* kPasswordPath = "/api/rest/v1/user/password";
constexpr const char* kRecoveryCodePath = "/api/rest/v1/verificationCode";

class RecoveryScreenTest : public SigninScreenTest {
protected:
    // The host must be the window's root before it presents the scene. The closing settle lets the
    // presentation finish, after which the phone field already has the keyboard.
    void SetUp() override
    {
        SigninScreenTest::SetUp();
        host = std::make_shared<UIViewController>();
        window->setRootViewController(host);
        scene = std::dynamic_pointer_cast<UINavigationController>(
            UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("FindPasswordSID"));
        ASSERT_TRUE(scene);
        screen = std::dynamic_pointer_cast<FindPassWordViewController>(scene->topViewController());
        ASSERT_TRUE(screen);
        host->presentViewController(scene, false);
        settle();
    }
    // Searches the view tree below the screen, as the fields sit inside table cells. If several
    // views share the identifier, the first one found decides; null means no match or a match that
    // is not a text field.
    std::shared_ptr<UITextField> field(const std::string& identifier) const
    {
        auto found = findViews(screen->view(), [&](const UIView& view) { return view.accessibilityIdentifier() == identifier; });
        return found.empty() ? nullptr : std::dynamic_pointer_cast<UITextField>(found.front());
    }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<UINavigationController> scene;
    std::shared_ptr<FindPassWordViewController> screen;
};

}

TEST_F(RecoveryScreenTest, ThePhoneFieldHasTheKeyboardAndReturnWalksTheForm)
{
    EXPECT_TRUE(field("phoneTF")->isFirstResponder());
    ASSERT_TRUE(field("phoneTF")->pressReturn());
    EXPECT_TRUE(field("vertifyTF")->isFirstResponder());
    ASSERT_TRUE(field("vertifyTF")->pressReturn());
    EXPECT_TRUE(field("pwdTF")->isFirstResponder());
    // Return in the last field submits: the empty form gets its first rule.
    ASSERT_TRUE(field("pwdTF")->pressReturn());
    EXPECT_FALSE(field("pwdTF")->isFirstResponder());
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|请输入您的手机号" });
}

TEST_F(RecoveryScreenTest, TheFirstFailingRuleIsTheOnlyAlertAndNothingIsSent)
{
    struct Case {
        const char* phone;
        const char* code;
        const char* password;
        const char* message;
    };
    // The second row has a code and a password that pass and still gets the phone message, so the
    // phone is checked first. The later rows fill one more field each to reach the next rule.
    // "12345" has five characters, one below the lower bound.
    const Case cases[] = {
        { "", "", "", "请输入您的手机号" },
        { "", "1234", "123456", "请输入您的手机号" },
        { "13800000000", "", "", "请输入验证码" },
        { "13800000000", "1234", "", "请输入您的新密码" },
        { "13800000000", "1234", "12345", "请输入6~15位密码" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        AlertCenter::shared().clearHistory();
        field("phoneTF")->setText(c.phone);
        field("vertifyTF")->setText(c.code);
        field("pwdTF")->setText(c.password);
        ASSERT_TRUE(tapText("提交"));
        settle();
        EXPECT_EQ(alertsShown(), std::vector<std::string> { std::string("|") + c.message });
        ASSERT_TRUE(answerAlert("确定"));
    }
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(RecoveryScreenTest, ThePhoneTakesElevenCharactersAndThePasswordFifteen)
{
    struct Case {
        const char* field;
        std::string before;
        std::string typed;
        std::string kept;
    };
    // Fifteen characters but 45 bytes in UTF-8, so the rows using it show that the limit counts
    // characters, not bytes.
    const std::string fifteenChinese = "密码密码密码密码密码密码密码密";
    // The typed text replaces the whole text before it. Twelve digits over a full phone field
    // leave the eleven, while ten digits are taken, so a full field can still be shortened. The
    // code row shows that thirty characters pass there, with neither limit applied.
    const Case cases[] = {
        { "phoneTF", "", "13800000000", "13800000000" },
        { "phoneTF", "13800000000", "138000000001", "13800000000" },
        { "phoneTF", "13800000000", "1380000000", "1380000000" },
        { "pwdTF", "", std::string(15, 'a'), std::string(15, 'a') },
        { "pwdTF", std::string(15, 'a'), std::string(16, 'a'), std::string(15, 'a') },
        { "pwdTF", "", fifteenChinese, fifteenChinese },
        { "pwdTF", fifteenChinese, fifteenChinese + "码", fifteenChinese },
        { "vertifyTF", "", std::string(30, '1'), std::string(30, '1') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field(c.field)->setText(c.before);
        ASSERT_TRUE(typeInto(c.field, c.typed));
        EXPECT_EQ(field(c.field)->text(), c.kept);
    }
}

TEST_F(RecoveryScreenTest, ANewPasswordIsSetBehindAHudAndTheScreenClosesAfterTheAlert)
{
    backend.on("PUT", kPasswordPath, ScriptedReply::text("ok"));
    ASSERT_TRUE(typeInto("phoneTF", "13800000000"));
    ASSERT_TRUE(typeInto("vertifyTF", "0000"));
    ASSERT_TRUE(typeInto("pwdTF", "newpass1"));
    ASSERT_TRUE(tapText("提交"));
    // Checked before settle, while the request is still open. The HUD hangs on the navigation
    // controller's view rather than on the form's own.
    ASSERT_EQ(ProgressHUD::shownHUDs().size(), 1u);
    auto hud = ProgressHUD::shownHUDs().back();
    EXPECT_EQ(hud->superview(), scene->view());
    settle();

    auto sent = requestsTo("PUT", kPasswordPath);
    ASSERT_EQ(sent.size(), 1u);
    auto body = sent[0].jsonBody();
    EXPECT_EQ(body["account"], "13800000000");
    EXPECT_EQ(body["newPassword"], "newpass1");
    EXPECT_EQ(body["verificationCode"], "0000");
    EXPECT_FALSE(hud->superview()) << "the HUD is gone once the reply came";
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|修改密码成功，请返回重新登录" });
    // The reply alone does not close the screen; the answer to the alert does.
    EXPECT_EQ(host->presentedViewController(), scene);
    ASSERT_TRUE(answerAlert("确定"));
    settle();
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(RecoveryScreenTest, AFailedResetLeavesTheFormOpen)
{
    backend.on("PUT", kPasswordPath, ScriptedReply::error(400, 2002, "验证码错误"));
    ASSERT_TRUE(typeInto("phoneTF", "13800000000"));
    ASSERT_TRUE(typeInto("vertifyTF", "0000"));
    ASSERT_TRUE(typeInto("pwdTF", "newpass1"));
    ASSERT_TRUE(tapText("提交"));
    settle();
    EXPECT_EQ(requestsTo("PUT", kPasswordPath).size(), 1u);
    // No alert is recorded although the reply carries a message; the removed HUD and the kept form
    // are the outcome checked here.
    EXPECT_EQ(alertsShown(), std::vector<std::string> {});
    // The list still holds the HUD after it left the screen, so the missing superview is what
    // shows its removal.
    EXPECT_FALSE(ProgressHUD::shownHUDs().back()->superview());
    EXPECT_EQ(host->presentedViewController(), scene);
    EXPECT_EQ(field("pwdTF")->text(), "newpass1");
}

TEST_F(RecoveryScreenTest, TheCodeButtonIsGreyWhileCountingAndAccentAfterwards)
{
    backend.on("POST", kRecoveryCodePath, ScriptedReply::text("ok"));
    auto button = screen->codeButton();
    // Digits of another script are no number: no code asked, no count-down.
    ASSERT_TRUE(typeInto("phoneTF", "138\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0660"));
    ASSERT_TRUE(tapText("获取验证码"));
    settle();
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|请输入正确的手机号" });
    ASSERT_TRUE(answerAlert("确定"));
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_TRUE(requestsTo("POST", kRecoveryCodePath).empty());
    AlertCenter::shared().clearHistory();

    ASSERT_TRUE(typeInto("phoneTF", "13800000000"));
    ASSERT_TRUE(tapText("获取验证码"));
    // Looked at before settle: the count-down, the grey colour and the move to the code field
    // start with the tap and do not wait for the reply.
    EXPECT_EQ(button->currentTitle(), "90秒后重发");
    EXPECT_EQ(button->backgroundColor(), UIColor::grayColor());
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(field("vertifyTF")->isFirstResponder());
    settle();
    auto sent = requestsTo("POST", kRecoveryCodePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("action"), "resetpwd");
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|验证码已发送到您的手机" });

    // Ninety seconds match the number the title started with, so the whole count-down runs out and
    // the button takes taps again.
    advance(90);
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_EQ(button->backgroundColor(), UIColor::rgb(249, 101, 86));
    EXPECT_TRUE(button->isUserInteractionEnabled());
}

TEST_F(RecoveryScreenTest, CloseDismissesTheScreen)
{
    ASSERT_TRUE(tapNavigationItem(true, "关闭"));
    settle();
    EXPECT_FALSE(host->presentedViewController());
}

// The form is a static table like registration's: the three fields are its
// rows, the code button sits in the code field's row at its right end, and
// the submit button lies under the rows.
TEST_F(RecoveryScreenTest, TheFormIsAStaticTableWithTheCodeButtonInTheCodeRow)
{
    auto base = std::dynamic_pointer_cast<BaseTableViewController>(screen);
    ASSERT_TRUE(base);
    auto table = screen->tableView();
    EXPECT_EQ(screen->view(), table);
    EXPECT_EQ(table->separatorColor(), UIColor::rgb(221, 221, 221));
    ASSERT_EQ(table->numberOfSections(), 1);
    const char* fields[] = { "phoneTF", "vertifyTF", "pwdTF" };
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    for (int64_t row = 0; row < 3; ++row) {
        auto cell = table->cellForRowAtIndexPath({ 0, row });
        ASSERT_TRUE(cell) << row;
        // The field's direct parent must be the row's content view, which fixes both the order of
        // the fields and their nesting.
        EXPECT_EQ(field(fields[row])->superview(), cell->contentView()) << fields[row];
    }

    const auto button = screen->codeButton();
    EXPECT_EQ(button->superview(), table->cellForRowAtIndexPath({ 0, 1 })->contentView());
    EXPECT_LE(field("vertifyTF")->frame().maxX(), button->frame().minX()) << "the field stops before the button";
    // The button ends 15 short of the table's right edge: on a table 320 wide that would be 305.
    EXPECT_EQ(button->frame().maxX(), table->bounds().width() - 15);
    EXPECT_EQ(button->currentTitle(), "获取验证码");

    auto footer = table->tableFooterView();
    ASSERT_TRUE(footer);
    // Looked up by its shown text within the footer alone, so a submit button placed in a row
    // would not count.
    EXPECT_EQ(findViews(footer, [](const UIView& v) { return v.displayedText() == "提交"; }).size(), 1u);
}
