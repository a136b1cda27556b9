/*
 * Builds a profile banner with an avatar, a name, an optional follow and message bar and two
 * counters, and reports taps to a delegate. The factory stores the options, then setUpFrame reads
 * them once to create and place the views; the setters afterwards change only texts, the picture
 * and the follow style. The delegate is held weakly, so a tap after it has gone does nothing.
 * Frames come from the width at build time and are not recomputed here.
 */
#include "app/features/profiles_inbox/profile_header_view.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

const UIColor kProfileFollowOrange { 0.965, 0.525, 0.271, 1 };
const UIColor kProfileFollowedGrey { 0.906, 0.906, 0.906, 1 };
const UIColor kProfileFollowedText { 0.6, 0.6, 0.6, 1 };
constexpr double kProfileAvatarSide = 65;

}

// Creates no child views. Building them calls shared_from_this, which cannot work until a
// shared_ptr owns the object, so initFrameWithProfileType does it after construction.
ProfileHeaderView::ProfileHeaderView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<ProfileHeaderView> ProfileHeaderView::initFrameWithProfileType(const CGRect& frame, int64_t type,
    bool isHaveFocus, bool isShowMsgButton)
{
    auto header = UIView::make<ProfileHeaderView>(frame);
    // The options must be stored before setUpFrame, which picks the views and their positions from
    // them. Changing them later rebuilds nothing, and a second setUpFrame would add a second set
    // of views.
    header->m_profileCardType = type;
    header->m_isHaveFocus = isHaveFocus;
    header->m_isShowMsgButton = isShowMsgButton;
    header->setUpFrame();
    return header;
}

// Type 0 without the message option gives a header with no follow bar and a name that does not
// react to taps.
std::shared_ptr<ProfileHeaderView> ProfileHeaderView::initWithCoder(const CGRect& frame)
{
    return initFrameWithProfileType(frame, 0, false, false);
}

std::shared_ptr<ProfileHeaderView> ProfileHeaderView::self()
{
    return std::static_pointer_cast<ProfileHeaderView>(shared_from_this());
}

// Used for the first build and for later changes, so a followed button looks the same either way.
void ProfileHeaderView::styleFocusButton(UIButton& button, bool followed)
{
    button.setTitle(followed ? kFollowedTitle : kFollowTitle, platform::UIControlStateNormal);
    button.setBackgroundColor(followed ? kProfileFollowedGrey : kProfileFollowOrange);
    button.setTitleColor(followed ? kProfileFollowedText : UIColor::whiteColor(), platform::UIControlStateNormal);
}

// Stacks the banner at fixed heights: the avatar and name block at 45, then for type 2 a bar from
// 170 to 215, then the counters, 45 high. They end at 215 without the bar and at 260 with it.
void ProfileHeaderView::setUpFrame()
{
    const double width = bounds().width();
    // The header owns the buttons and they own their handlers, so a strong reference here would
    // form a cycle and keep the header alive for good.
    std::weak_ptr<ProfileHeaderView> weak = self();
    // Turns a member function into a tap handler. The locked pointer keeps the header alive until
    // the call returns.
    const auto forward = [weak](void (ProfileHeaderView::*method)()) {
        return [weak, method](UIControl&) {
            if (auto header = weak.lock())
                ((*header).*method)();
        };
    };
    setUserInteractionEnabled(true);
    m_bottomView = UIView::make<UIView>(bounds());
    m_bottomView->setUserInteractionEnabled(true);
    m_bottomView->setBackgroundColor(UIColor::clearColor());

    m_userProfileView = UIView::make<UIView>(CGRect(0, 45, width, 130));
    m_userProfileView->setUserInteractionEnabled(true);

    m_userProfileLogo = UIView::make<UIButton>(CGRect((width - kProfileAvatarSide) / 2, 10, kProfileAvatarSide, kProfileAvatarSide));
    m_userProfileLogo->setAccessibilityIdentifier("userProfileLogo");
    m_userProfileLogo->addTarget(forward(&ProfileHeaderView::userLogoButtonClick), platform::UIControlEventTouchUpInside);
    // Half the side as radius makes the square button a circle.
    m_userProfileLogo->layer().cornerRadius = kProfileAvatarSide / 2;
    m_userProfileLogo->layer().masksToBounds = true;
    m_userProfileLogo->layer().borderWidth = 3;
    m_userProfileLogo->layer().borderColor = UIColor::whiteColor();
    // The picture is loaded into a view inside the button, through the image cache.
    m_userProfileLogoImage = UIView::make<UIImageView>(CGRect(0, 0, kProfileAvatarSide, kProfileAvatarSide));
    // Lets touches pass through to the button underneath, which handles the tap.
    m_userProfileLogoImage->setUserInteractionEnabled(false);
    m_userProfileLogo->addSubview(m_userProfileLogoImage);

    m_userProfileName = UIView::make<UILabel>(CGRect(20, kProfileAvatarSide + 12, UIScreen::mainScreen().bounds().width() - 40, 30));
    m_userProfileName->setTextColor(UIColor::whiteColor());
    m_userProfileName->setTextAlignment(NSTextAlignment::Center);
    m_userProfileName->setBackgroundColor(UIColor::clearColor());
    m_userProfileName->setFont(UIFont::systemFontOfSize(15));
    m_userProfileName->setUserInteractionEnabled(true);
    // The name reacts to taps only with the message option on, whatever the type.
    if (m_isShowMsgButton)
        m_userProfileName->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
            if (auto header = weak.lock())
                header->userNameTap();
        }));
    m_userProfileView->addSubview(m_userProfileLogo);
    m_userProfileView->addSubview(m_userProfileName);
    m_bottomView->addSubview(m_userProfileView);

    double countersTop = 170;
    // For other types there is no bar and m_focusButton stays empty, so setFocusButtonStyle and
    // addFoucsButtonClick do nothing. The message option then adds no button either.
    if (m_profileCardType == 2) {
        m_addFocusAndMagView = UIView::make<UIView>(CGRect(0, 170, width, 45));
        m_addFocusAndMagView->setBackgroundColor(UIColor::whiteColor());
        m_addFocusAndMagView->setUserInteractionEnabled(true);
        // The two buttons leave 18 on either side of the centre: on a 320-wide view this one spans
        // 52 to 142 and the message button 178 to 268.
        auto focus = UIView::make<UIButton>(CGRect(width / 2 - 90 - 18, 10, 90, 28));
        focus->setTitleFont(UIFont::systemFontOfSize(13));
        focus->addTarget(forward(&ProfileHeaderView::addFoucsButtonClick), platform::UIControlEventTouchUpInside);
        styleFocusButton(*focus, m_isHaveFocus);
        m_addFocusAndMagView->addSubview(focus);
        // A weak reference: the bar owns the button as its subview, so the button lives as long as
        // the bar keeps it.
        m_focusButton = focus;
        if (m_isShowMsgButton) {
            m_messageButton = UIView::make<UIButton>(CGRect(width / 2 + 18, 10, 90, 28));
            m_messageButton->setTitleFont(UIFont::systemFontOfSize(13));
            m_messageButton->setTitle(kMessageTitle, platform::UIControlStateNormal);
            m_messageButton->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
            m_messageButton->setBackgroundColor(kProfileFollowOrange);
            m_messageButton->addTarget(forward(&ProfileHeaderView::sendMessageButtonClick), platform::UIControlEventTouchUpInside);
            m_addFocusAndMagView->addSubview(m_messageButton);
        } else {
            // With no neighbour the button moves inwards, from 52 to 110 on a 320-wide view.
            focus->setFrame(CGRect(m_addFocusAndMagView->center().x - 50, 10, 90, 28));
        }
        m_bottomView->addSubview(m_addFocusAndMagView);
        countersTop = 215;
    }

    m_focusAndFansView = UIView::make<UIView>(CGRect(0, countersTop, width, 45));
    m_focusAndFansView->setBackgroundColor(UIColor::whiteColor());
    m_focusAndFansView->setUserInteractionEnabled(true);
    auto follows = UIView::make<BannerTabView>(CGRect(0, 0, width / 2, 45));
    follows->setUserInteractionEnabled(true);
    // Tags 0 (follows) and 1 (fans) are how setTabBarButtonInfo tells the counters apart, so keep
    // both places in step.
    follows->setTag(0);
    follows->setBannerTabInfo("0", "关注");
    follows->addTarget(forward(&ProfileHeaderView::foucsButtonClick), platform::UIControlEventTouchUpInside);
    auto divider = UIView::make<UIView>(CGRect(follows->frame().width(), 10, 0.5, 25));
    divider->setBackgroundColor(UIColor { 0.936, 0.936, 0.936, 1 });
    divider->setUserInteractionEnabled(false);
    follows->addSubview(divider);
    auto fans = UIView::make<BannerTabView>(CGRect(width / 2, 0, width / 2, 45));
    fans->setUserInteractionEnabled(true);
    fans->setTag(1);
    fans->setBannerTabInfo("0", "粉丝");
    fans->addTarget(forward(&ProfileHeaderView::fansButtonClick), platform::UIControlEventTouchUpInside);
    m_focusAndFansView->addSubview(follows);
    m_focusAndFansView->addSubview(fans);
    m_bannerTabButtons = { follows, fans };
    m_bottomView->addSubview(m_focusAndFansView);
    addSubview(m_bottomView);
}

void ProfileHeaderView::setFocusButtonStyle(bool followed)
{
    if (auto button = m_focusButton.lock())
        styleFocusButton(*button, followed);
}

void ProfileHeaderView::setProfileHeaderView(const std::shared_ptr<UserProfile>&, const std::string& logoImageURL,
    const std::string& userName)
{
    if (m_userProfileLogoImage)
        UIImageViewExpandWebCache::setImageWithURLStr(m_userProfileLogoImage, logoImageURL, appImageNamed(kAvatarPlaceholder));
    if (m_userProfileName)
        m_userProfileName->setText(userName);
}

// A missing number leaves its counter as it was: passing "12" and no fans number changes the
// follows counter alone. Both show "0" until a first value comes.
void ProfileHeaderView::setTabBarButtonInfo(const std::optional<std::string>& focusNumber,
    const std::optional<std::string>& fansNumber)
{
    for (const auto& counter : m_bannerTabButtons) {
        if (counter->tag() == 0 && focusNumber)
            counter->setNumberCountStr(focusNumber);
        else if (counter->tag() == 1 && fansNumber)
            counter->setNumberCountStr(fansNumber);
    }
}

void ProfileHeaderView::userLogoButtonClick()
{
    if (auto delegate = m_delegate.lock())
        delegate->lookUserLogoClick(*this, userId());
}

void ProfileHeaderView::foucsButtonClick()
{
    if (auto delegate = m_delegate.lock())
        delegate->lookUserFocusClick(*this, userId());
}

void ProfileHeaderView::fansButtonClick()
{
    if (auto delegate = m_delegate.lock())
        delegate->lookUserFansClick(*this, userId());
}

// Passes the button along with the user id and leaves its look unchanged; the followed style
// changes through setFocusButtonStyle. Both the delegate and the button must still exist.
void ProfileHeaderView::addFoucsButtonClick()
{
    auto delegate = m_delegate.lock();
    auto button = m_focusButton.lock();
    if (delegate && button)
        delegate->focusUserDidClick(*this, userId(), *button);
}

void ProfileHeaderView::sendMessageButtonClick()
{
    if (auto delegate = m_delegate.lock())
        delegate->sendMessageDidClick(*this, userId());
}

// Reached only when the message option added the tap recogniser. Unlike the other taps, it passes
// neither the header nor the user id.
void ProfileHeaderView::userNameTap()
{
    if (auto delegate = m_delegate.lock())
        delegate->userNameHavePhoneNumber();
}

}
