/*
 * Shows an invited parent a form for a picture, a name and a password, built once as the header of
 * a table that has no rows. The properties have to be set before the view loads, because
 * viewDidLoad reads the invitation message and sizes the header from it a single time. nextStep
 * checks the two fields and then takes one of two paths, chosen by m_isParentInvitedparent: a
 * FamilyJoin request, or the completion call on CloudManager. Both end by popping this screen from
 * its navigation controller. Their callbacks hold the screen weakly, so an answer may arrive after
 * it is gone.
 */
#include "app/features/signin/teacher_invited_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/json_mapper.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

namespace sprout {

namespace {

std::shared_ptr<UITextField> makeInvitedField(const CGRect& frame, const char* identifier, const char* placeholder)
{
    auto field = makeSigninField(frame, identifier, placeholder, UIColor::rgb(221, 221, 221));
    field->setTintColor(signinAccentColor());
    field->layer().cornerRadius = 2;
    field->setClipsToBounds(true);
    field->setBackgroundColor(UIColor::rgb(246, 246, 246));
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    return field;
}

}

// A known key whose value has the wrong JSON type is ignored without an error, and the property
// keeps what it had. The pair goes on to the base class in every case, including when it was taken
// here.
void TeacherInvitedViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "account" && value.is_string())
        m_account = value.get<std::string>();
    else if (key == "isParentInvitedparent" && value.is_boolean())
        m_isParentInvitedparent = value.get<bool>();
    else if (key == "loginResp" && value.is_object())
        m_loginResp = objectWithKeyValues<LoginResponse>(value);
    UIViewController::setValue(key, value);
}

void TeacherInvitedViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(UIColor::whiteColor());
    setTitle("完善资料");
    // No way back: the left item is blank and does nothing.
    navigationItem().hidesBackButton = true;
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(std::make_shared<UIView>(CGRect(0, 0, 40, 30))));

    const double width = UIScreen::mainScreen().bounds().size.width;
    // The reply and its invitation part can each be absent; the message is then empty and the form
    // is still laid out below it.
    const std::string message = m_loginResp && m_loginResp->invitedLoginResult ? m_loginResp->invitedLoginResult->inviteMessage : "";
    // Width and size have to match the label below, which is also width - 20 wide with a 17 point
    // font. If they differ, the text is cut off or leaves a gap.
    const double textHeight = MyHelper::textFrameWithString(message, float(width - 20), 17).height;

    // The steps of y below add up to a button that ends at textHeight + 300: 20 + 16 + 65 + 40 +
    // 60 + 60, then the button's own 39. The 331 leaves 31 points under it, so a row added to the
    // form must raise this number as well.
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, textHeight + 331));
    header->setAccessibilityIdentifier("invitedHeader");
    auto invitation = std::make_shared<UILabel>(CGRect(10, 0, width - 20, textHeight + 20));
    invitation->setFont(UIFont::systemFontOfSize(17));
    invitation->setTextColor(kDarkTextColor);
    invitation->setNumberOfLines(0);
    invitation->setText(message);
    header->addSubview(invitation);

    double y = textHeight + 20;
    auto separator = std::make_shared<UIView>(CGRect(0, y, width, 1));
    separator->setBackgroundColor(UIColor::rgb(223, 223, 223));
    header->addSubview(separator);
    y += 1 + 15;

    m_headerImg = std::make_shared<UIImageView>(CGRect((width - 60) / 2, y, 60, 60));
    m_headerImg->setImage(UIImage::imageNamed("parent_default_header"));
    m_headerImg->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_headerImg->layer().cornerRadius = 2;
    m_headerImg->setClipsToBounds(true);
    // An image view takes no touches by default, and without this the tap recognizer would never
    // fire.
    m_headerImg->setUserInteractionEnabled(true);
    m_headerImg->setAccessibilityIdentifier("headerImg");
    // The screen owns the image view, which owns the recognizer. A strong capture would close that
    // circle and keep the screen alive.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    m_headerImg->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto screen = std::static_pointer_cast<TeacherInvitedViewController>(weak.lock()))
            screen->choosePicture();
    }));
    header->addSubview(m_headerImg);
    y += 60 + 5;

    auto pictureLabel = std::make_shared<UILabel>(CGRect(20, y, width - 40, 20));
    pictureLabel->setText("您的头像");
    pictureLabel->setFont(UIFont::systemFontOfSize(15));
    pictureLabel->setTextAlignment(NSTextAlignment::Center);
    pictureLabel->setTextColor(UIColor::rgb(194, 194, 194));
    header->addSubview(pictureLabel);
    y += 20 + 20;

    m_nameTF = makeInvitedField(CGRect(32, y, width - 64, 40), "nameTF", "请输入您的姓名");
    header->addSubview(m_nameTF);
    y += 40 + 20;
    m_passTF = makeInvitedField(CGRect(32, y, width - 64, 40), "passTF", "设置您的登录密码");
    m_passTF->setSecureTextEntry(true);
    header->addSubview(m_passTF);
    y += 40 + 20;

    auto next = makeSigninButton(CGRect(32, y, width - 64, 39), "下一步");
    next->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    next->setBackgroundColor(signinAccentColor());
    next->layer().cornerRadius = 2;
    next->setClipsToBounds(true);
    // shared_from_this needs the screen to be owned by a shared_ptr already when its view loads.
    next->addTarget(targetAction(std::static_pointer_cast<TeacherInvitedViewController>(shared_from_this()),
                        &TeacherInvitedViewController::nextStep),
        UIControlEventTouchUpInside);
    header->addSubview(next);
    // The table has no rows: the form is its header.
    table->setTableHeaderView(header);
    table->setTableFooterView(std::make_shared<UIView>());
}

void TeacherInvitedViewController::choosePicture()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // The index follows the order of the two titles, 0 for the camera and 1 for the gallery; any
    // other index does nothing.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请选择"), std::nullopt,
        { "拍一张", "从手机相册选取" }, std::string("取消"), [weak](UIActionSheet&, long index) {
            // The permission helpers explain a refusal themselves. The image
            // picker that would open on a granted source is not part of this
            // build; its result arrives through imagePickerDidFinishPicking.
            if (index == 0)
                (void)MyHelper::hasPermissionForCapture();
            else if (index == 1)
                (void)MyHelper::hasPermissionForPhotoGallery();
        });
    sheet->showInView(view());
}

// A null image leaves the earlier choice in place. The view must have loaded, since m_headerImg is
// created there.
void TeacherInvitedViewController::imagePickerDidFinishPicking(UIImagePtr image)
{
    if (!image)
        return;
    // The copy to be sent is stored first, because the move on the next line empties the argument.
    m_headerImage = image;
    m_headerImg->setImage(std::move(image));
}

// Null when the screen is not inside a tab bar controller; callers pass that on to HudHelper as it
// is.
std::shared_ptr<UIView> TeacherInvitedViewController::noteView() const
{
    auto tabs = tabBarController();
    return tabs ? tabs->view() : nullptr;
}

void TeacherInvitedViewController::nextStep()
{
    const std::string name = m_nameTF->text();
    const std::string password = m_passTF->text();
    if (platform::isBlankText(name)) {
        HudHelper::showMessage("姓名不能为空", noteView());
        return;
    }
    // The password is tested only for being empty and is passed on exactly as typed.
    if (password.empty()) {
        HudHelper::showMessage("密码不能为空", noteView());
        return;
    }
    if (!m_isParentInvitedparent) {
        completeTeacherInvitation(name, password);
        return;
    }
    // A further tap while the join is running is dropped, so it does not start a second request.
    // This is why the join is kept in m_join.
    if (m_join && m_join->isRunning())
        return;
    // An inviter id of 0 is sent when the reply carries no invitation.
    const int64_t inviterId = m_loginResp && m_loginResp->invitedLoginResult ? m_loginResp->invitedLoginResult->inviterId : 0;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    m_join = FamilyJoin::start(name, password, m_headerImage, inviterId, m_account, [weak] {
        if (auto screen = weak.lock())
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
    });
}

void TeacherInvitedViewController::completeTeacherInvitation(const std::string& name, const std::string& password)
{
    InviteCompleteInfo info;
    info.inviteId = m_loginResp && m_loginResp->invitedLoginResult ? m_loginResp->invitedLoginResult->inviterId : 0;
    info.displayName = name;
    info.password = password;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // The handler gets its own copy of the account, so a success is still recorded and handed over
    // if the screen has gone by then.
    std::string account = m_account;
    CloudManager::sharedInstance().asyncCompleteInvitedParentMessageWithCompleteInfo(info, m_headerImage,
        [weak, account, password](bool success, const CMErrorPtr&) {
            // On failure the screen stays open with its fields untouched, so the user can press
            // the button again.
            if (!success)
                return;
            markInvitedParent(account);
            auto screen = std::static_pointer_cast<TeacherInvitedViewController>(weak.lock());
            HudHelper::showSuccess("完善信息成功!", screen ? screen->noteView() : nullptr, 1);
            // The account and password are handed over before the pop, so they are in place when
            // the screen underneath comes back.
            if (auto delegate = sharedAppDelegate()) {
                delegate->account = account;
                delegate->password = password;
            }
            if (screen)
                if (auto navigation = screen->navigationController())
                    navigation->popViewControllerAnimated(true);
        });
}

}
