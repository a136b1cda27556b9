/*
 * Drives the account activation form through typed text, taps and scripted replies, then checks
 * alerts, requests, progress texts and what the delegate is given. The fixture presents the form's
 * navigation controller on a plain host, so a test can tell that the form closed by asking the
 * host what it still presents. A test that expects a request scripts the reply first, then fills
 * in and finishes the form, lets pending work settle and reads the recorded traffic. The picture
 * tests enter through the crop callback or walk picker and crop screen in turn.
 */
#include "app/features/signin/complete_info_view_controller.h"
#include "signin_test_support.h"

#include "core/helpers/screen_registry.h"

#include "app/common/crop/crop_image_view_controller.h"

#include "kit/image_expand.h"

#include "platform/foundation/paths.h"
#include "platform/media/image.h"
#include "platform/ui/driver.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr const char* kFamilyJoinPath = "/api/rest/v1/family/join";

class ActivationTest : public SigninScreenTest {
protected:
    // The base set-up has to run first, since the window used here comes from it. A failed ASSERT
    // ends the set-up and the framework then skips the test body, so tests can use scene and
    // screen without null checks.
    void SetUp() override
    {
        SigninScreenTest::SetUp();
        host = std::make_shared<UIViewController>();
        window->setRootViewController(host);
        scene = std::dynamic_pointer_cast<UINavigationController>(ScreenRegistry::shared().instantiate(
            "CompleteInfoViewController", { { "tempUserId", 3344 }, { "account", "13900000000" } }));
        ASSERT_TRUE(scene);
        screen = std::dynamic_pointer_cast<CompleteInfoViewController>(scene->topViewController());
        ASSERT_TRUE(screen);
        host->presentViewController(scene, false);
        settle();
    }
    // Both fields are typed anew, so a loop can call this repeatedly on one screen. A failed
    // ASSERT returns from this helper only: the failure is recorded, but the calling test goes on.
    void fillAndFinish(const std::string& name, const std::string& password)
    {
        ASSERT_TRUE(typeInto("nameTF", name));
        ASSERT_TRUE(typeInto("pwdTF", password));
        ASSERT_TRUE(tapNavigationItem(false, "完成"));
        settle();
    }
    // Looks at direct subviews only and yields null both when no identifier matches and when the
    // match is not a text field.
    std::shared_ptr<UITextField> field(const std::string& identifier) const
    {
        for (const auto& view : screen->view()->subviews())
            if (view->accessibilityIdentifier() == identifier)
                return std::dynamic_pointer_cast<UITextField>(view);
        return nullptr;
    }
    std::shared_ptr<UITextField> passwordField() const { return field("pwdTF"); }

    std::shared_ptr<UIViewController> host;
    std::shared_ptr<UINavigationController> scene;
    std::shared_ptr<CompleteInfoViewController> screen;
};

}

TEST_F(ActivationTest, TheOpenerSetsTheIdAndAccount)
{
    EXPECT_EQ(screen->tempUserId(), 3344);
    EXPECT_EQ(screen->account(), "13900000000");
}

TEST_F(ActivationTest, PasswordIsCheckedBeforeTheNameAndNothingIsSentOnAFailure)
{
    struct Case {
        const char* name;
        const char* password;
        const char* message;
    };
    // The first row breaks both rules and expects the password message, which fixes the order.
    // "12345" is one short of the six needed and "123456" just passes, so the last three rows get
    // as far as the name. Names made only of characters that show nothing count as empty.
    const Case cases[] = {
        { "", "12345", "密码长度小于6位请重新输入" },
        { "王五", "", "密码长度小于6位请重新输入" },
        { "", "123456", "名字不能为空" },
        { " \xE3\x80\x80 ", "123456", "名字不能为空" },
        { "\u200E\u3164\u2800", "123456", "名字不能为空" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The history is emptied so that the exact comparison below sees this round's alert alone.
        AlertCenter::shared().clearHistory();
        fillAndFinish(c.name, c.password);
        // An alert is recorded as title, bar, message; these alerts have no title, hence the
        // leading bar.
        EXPECT_EQ(alertsShown(), std::vector<std::string> { std::string("|") + c.message });
        ASSERT_TRUE(answerAlert("确定"));
    }
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(ActivationTest, ThePasswordFieldTakesSixteenCharacters)
{
    ASSERT_TRUE(typeInto("pwdTF", std::string(16, 'x')));
    EXPECT_EQ(passwordField()->text(), std::string(16, 'x'));
    ASSERT_TRUE(typeInto("pwdTF", std::string(17, 'x')));
    EXPECT_EQ(passwordField()->text(), std::string(16, 'x'));
}

TEST_F(ActivationTest, ActivationJoinsTheFamilyHandsOverAndCloses)
{
    backend.on("POST", kFamilyJoinPath, ScriptedReply::noContent());
    fillAndFinish("王五", "123456");

    auto sent = requestsTo("POST", kFamilyJoinPath);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 1u) << "no picture part without a picture";
    EXPECT_EQ(sent[0].parts[0].name, "familyJoinRequest");
    auto join = nlohmann::json::parse(sent[0].parts[0].content);
    EXPECT_EQ(join["displayName"], "王五");
    EXPECT_EQ(join["password"], "123456");
    EXPECT_EQ(join["tempUserId"], 3344);
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "正在激活帐号，请等待...", "恭喜!您的帐号已激活!" }));
    // The account comes from the opener's arguments; only name and password are typed here.
    EXPECT_EQ(delegate->account, "13900000000");
    EXPECT_EQ(delegate->password, "123456");
    EXPECT_FALSE(host->presentedViewController());
}

// Neither field lies under the keyboard: going from one to the other and
// ending editing leaves the view where the stack laid it, below the bar.
TEST_F(ActivationTest, ReturnAndTheEndOfEditingLeaveTheViewAtRestBelowTheBar)
{
    const CGRect rest = screen->view()->frame();
    ASSERT_TRUE(typeInto("nameTF", "李梅"));
    auto name = field("nameTF");
    ASSERT_TRUE(name && name->pressReturn());
    EXPECT_TRUE(passwordField()->isFirstResponder());
    EXPECT_EQ(screen->view()->frame(), rest);
    ASSERT_TRUE(passwordField()->pressReturn());
    EXPECT_FALSE(passwordField()->isFirstResponder());
    EXPECT_EQ(screen->view()->frame(), rest);
    EXPECT_EQ(whereOutOfSight(*passwordField()), std::nullopt);
}

TEST_F(ActivationTest, ACroppedPictureIsSentWithTheRequest)
{
    backend.on("POST", kFamilyJoinPath, ScriptedReply::noContent());
    // Calling the crop callback directly stands in for picker and crop screen, which have their
    // own test below.
    screen->cropDidFinish(UIImage::imageWithColor(UIColor::redColor(), { 300, 300 }, 1));
    fillAndFinish("王五", "123456");

    auto sent = requestsTo("POST", kFamilyJoinPath);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 2u);
    EXPECT_EQ(sent[0].parts[1].name, "userPicture");
    EXPECT_FALSE(sent[0].parts[1].content.empty());
}

TEST_F(ActivationTest, AFailedActivationSaysSoAndKeepsTheInput)
{
    backend.on("POST", kFamilyJoinPath, ScriptedReply::error(400, 3001, "invalid"));
    fillAndFinish("王五", "123456");

    // The reply's own "invalid" does not reach the user; the alert has a fixed text, and this time
    // a title.
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "提示|帐号激活失败,请检查您的网络" });
    EXPECT_EQ(host->presentedViewController(), scene);
    EXPECT_EQ(passwordField()->text(), "123456");
    // Nothing is handed over on failure: the delegate's account was never set.
    EXPECT_EQ(delegate->account, std::nullopt);
}

TEST_F(ActivationTest, ThePictureChoiceOffersCameraAndLibrary)
{
    ASSERT_TRUE(screen->headerBtn()->tap());
    auto sheet = AlertCenter::shared().topAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "请上传头像");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "拍一张", "从手机相册选择", "取消" }));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    ASSERT_TRUE(answerAlert("取消"));
}

TEST_F(ActivationTest, APickedPictureIsCroppedSquareBeforeItIsShown)
{
    // A 400 x 200 picture in the photo library.
    auto picture = UIImage::imageWithImage(Image::filled(400, 200, PixelFormat::Rgb8, PixelColor::fromComponents(0, 1, 0)));
    auto bytes = UIImageExpand::imageToData(picture);
    ASSERT_TRUE(bytes);
    const auto file = dataHome() / "activation-picture.jpg";
    ASSERT_TRUE(writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));

    ASSERT_TRUE(screen->headerBtn()->tap());
    ASSERT_TRUE(answerAlert("从手机相册选择"));
    settle();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(scene->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(picker->pickFile(file));
    settle();
    EXPECT_FALSE(scene->presentedViewController());
    // The picker was presented over the stack, whereas the crop screen is pushed onto it, so the
    // two are looked up differently.
    auto crop = std::dynamic_pointer_cast<CropImageViewController>(scene->topViewController());
    ASSERT_TRUE(crop);
    EXPECT_FLOAT_EQ(crop->scale(), 1.0f);

    ASSERT_TRUE(tapText("选取"));
    settle();
    EXPECT_EQ(scene->topViewController(), screen);
    auto shown = screen->headerBtn()->imageForState(UIControlStateNormal);
    ASSERT_TRUE(shown && shown->bitmap);
    // At scale 1 the crop square takes the full height of the 400 x 200 picture, so 200 x 200
    // remains.
    EXPECT_EQ(shown->bitmap->width(), 200);
    EXPECT_EQ(shown->bitmap->height(), 200);
}
