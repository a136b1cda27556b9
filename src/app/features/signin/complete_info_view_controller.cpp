/*
 * Builds the activation form in code and gathers its input straight from the controls: the text
 * fields hold the name and password, and the round button's image is the only copy of the picture.
 * A picture travels from the action sheet to the system picker, then to the crop screen pushed on
 * this screen's navigation controller, and comes back through cropDidFinish. activate checks the
 * fields, then starts a FamilyJoin with them and with the user id and account that must have been
 * set beforehand. Callbacks that may outlive the screen hold it weakly and do nothing once it is
 * gone.
 */
#include "app/features/signin/complete_info_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "app/common/crop/crop_image_view_controller.h"

#include "core/helpers/my_helper.h"

#include "kit/alert_builders.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

constexpr size_t kActivationPasswordLimit = 16;
// Compared with fieldTextLength, so a password of 5 is refused by activate and one of 6 passes.
constexpr size_t kActivationMinPasswordLength = 6;

}

void CompleteInfoViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value of the wrong JSON type leaves the property as it was. Either way the pair still goes
    // on to the base class below.
    if (key == "tempUserId" && value.is_number_integer())
        m_tempUserId = value.get<int64_t>();
    else if (key == "account" && value.is_string())
        m_account = value.get<std::string>();
    UIViewController::setValue(key, value);
}

void CompleteInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<CompleteInfoViewController>(shared_from_this());
    auto done = UIBarButtonItem::withTitle("完成", targetAction(self, &CompleteInfoViewController::activate));
    navigationItem().setRightBarButtonItem(done);

    const double width = UIScreen::mainScreen().bounds().size.width;
    auto background = std::make_shared<UIImageView>(CGRect(0, 0, width, 100));
    background->setImage(UIImage::imageNamed("child_bg_small.jpg"));
    // An image view ignores touches by default in UIKit, and that would also cut off the picture
    // button placed inside it.
    background->setUserInteractionEnabled(true);
    root->addSubview(background);

    const CGRect pictureFrame((width - 60) / 2, 10, 60, 60);
    // The placeholder lies under the button in the same frame and shows through while the button
    // has no image. It is never the button's own image, so activate does not send it as the chosen
    // picture.
    auto placeholder = std::make_shared<UIImageView>(pictureFrame);
    placeholder->setImage(UIImage::imageNamed("parent_default_header"));
    background->addSubview(placeholder);
    m_headerBtn = std::make_shared<UIButton>(pictureFrame);
    m_headerBtn->setAccessibilityIdentifier("headerBtn");
    m_headerBtn->addTarget(targetAction(self, &CompleteInfoViewController::choosePicture), UIControlEventTouchUpInside);
    // Wider than the 60-point button on purpose: starting at -20 with a width of 100, its centre
    // is at 30, the middle of the button.
    auto uploadLabel = std::make_shared<UILabel>(CGRect(-20, 65, 100, 25));
    uploadLabel->setText("请上传您的头像");
    uploadLabel->setFont(UIFont::systemFontOfSize(13));
    uploadLabel->setTextColor(UIColor::whiteColor());
    uploadLabel->setTextAlignment(NSTextAlignment::Center);
    m_headerBtn->addSubview(uploadLabel);
    background->addSubview(m_headerBtn);

    const UIColor border = UIColor::rgb(230, 230, 230);
    m_nameTF = makeSigninField(CGRect((width - 300) / 2, 110, 300, 40), "nameTF", "请输入您的名字", border);
    m_pwdTF = makeSigninField(CGRect((width - 300) / 2, 160, 300, 40), "pwdTF", "请输入您的密码6~15位", border);
    m_pwdTF->setSecureTextEntry(true);
    // Return in the name goes on to the password, which ends the form.
    m_nameTF->setReturnKeyType(platform::UIReturnKeyType::Next);
    m_pwdTF->setReturnKeyType(platform::UIReturnKeyType::Done);
    auto fieldDelegate = screenAs<UITextFieldDelegate>(*this);
    for (const auto& field : { m_nameTF, m_pwdTF }) {
        field->setDelegate(fieldDelegate);
        // A blank left view insets the text.
        field->setLeftView(std::make_shared<UIView>(CGRect(0, 0, 10, 40)));
        field->setLeftViewMode(UITextFieldViewMode::Always);
        root->addSubview(field);
    }

    // The top edge sits 150 above the foot and the image is 80 tall, which leaves 70 points free
    // beneath it.
    auto bottom = std::make_shared<UIImageView>(CGRect(5, root->frame().size.height - 150, width - 10, 80));
    bottom->setImage(UIImage::imageNamed("register_family_bottom"));
    bottom->setContentMode(UIViewContentMode::ScaleAspectFit);
    // It keeps its distance from the view's foot, as the stack lays the
    // view out below the bar.
    bottom->setAutoresizingMask(platform::UIViewAutoresizingFlexibleTopMargin);
    root->addSubview(bottom);

    // A touch outside the fields ends editing.
    std::weak_ptr<UIView> weakRoot = root;
    // The root view owns the recognizer, so a strong capture of the root here would keep both
    // alive in a cycle.
    root->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weakRoot](UITapGestureRecognizer&) {
        if (auto shown = weakRoot.lock())
            shown->endEditing(true);
    }));
}

void CompleteInfoViewController::choosePicture()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请上传头像"), std::string("拍一张"),
        { "从手机相册选择" }, std::string("取消"), [weak](UIActionSheet&, long index) {
            auto screen = std::static_pointer_cast<CompleteInfoViewController>(weak.lock());
            if (!screen)
                return;
            // The permission helpers explain a refusal themselves.
            using Source = platform::UIImagePickerControllerSourceType;
            // Index 0 is the camera and 1 the photo library; any other index does nothing. The
            // index is tested first, so permission is only asked for the source that was tapped. A
            // device without a camera gets the library instead.
            if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(Source::PhotoLibrary);
            else if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                               : Source::PhotoLibrary);
        });
    sheet->showInView(view());
}

void CompleteInfoViewController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(screenAs<platform::UIImagePickerControllerDelegate>(*this));
    presentViewController(picker, true);
}

void CompleteInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // The picker closes first because the crop screen is pushed on the navigation controller
    // underneath it. It also closes when the info carries no picture.
    picker.dismissViewControllerAnimated(true);
    if (!info.originalImage)
        return;
    auto crop = std::make_shared<CropImageViewController>();
    crop->setImage(info.originalImage);
    crop->setScale(1.0f);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    crop->finishShotImageBlock = [weak](UIImagePtr cropped) {
        if (auto screen = std::static_pointer_cast<CompleteInfoViewController>(weak.lock()))
            screen->cropDidFinish(std::move(cropped));
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(crop, true);
}

void CompleteInfoViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void CompleteInfoViewController::cropDidFinish(UIImagePtr image)
{
    // A null result keeps the picture chosen earlier. The image set here is what activate reads
    // back from the button.
    if (image)
        m_headerBtn->setImage(std::move(image), UIControlStateNormal);
}

void CompleteInfoViewController::activate()
{
    // The checks run in order and stop at the first failure, so a tap shows one alert at most:
    // password length first, then the name.
    if (fieldTextLength(m_pwdTF->text()) < kActivationMinPasswordLength) {
        showFormAlert("密码长度小于6位请重新输入");
        return;
    }
    if (platform::isBlankText(m_nameTF->text())) {
        showFormAlert("名字不能为空");
        return;
    }
    // The join is kept in a member so that a second tap is ignored while the first request is
    // still running. Once it has stopped, a new tap may start another.
    if (m_join && m_join->isRunning())
        return;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // The image is null when no picture was chosen. The last argument is the completion block that
    // dismisses this screen.
    m_join = FamilyJoin::start(m_nameTF->text(), m_pwdTF->text(), m_headerBtn->imageForState(UIControlStateNormal), m_tempUserId,
        m_account, [weak] {
            if (auto screen = weak.lock())
                dismissPresentedScreen(*screen, true);
        });
}

void CompleteInfoViewController::textFieldDidBeginEditing(UITextField& field)
{
    m_keyboardLift.lift(*view(), field);
}

void CompleteInfoViewController::textFieldDidEndEditing(UITextField&)
{
    m_keyboardLift.lower(*view());
}

bool CompleteInfoViewController::shouldChangeText(UITextField& field, std::string_view newText)
{
    if (&field != m_pwdTF.get())
        return true;
    // The second test lets text that is already over the limit be shortened: 20 to 18 is allowed
    // although 18 is above 16, while 16 to 17 is refused.
    return fieldTextLength(newText) <= kActivationPasswordLimit || fieldTextLength(newText) <= fieldTextLength(field.text());
}

bool CompleteInfoViewController::textFieldShouldReturn(UITextField& field)
{
    // Done in the password only closes the keyboard; the request is started from the bar button
    // alone.
    if (&field == m_nameTF.get())
        m_pwdTF->tap();
    else
        view()->endEditing(true);
    return true;
}

}
