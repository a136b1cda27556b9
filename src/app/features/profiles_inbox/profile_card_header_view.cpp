/*
 * Builds the top of a profile card by stacking its parts downward, with m_offetHeight as the
 * running y position that in the end becomes the view's height. initWithFrame stores the
 * completion before it calls configUI, because configUI ends in finishFrame, which hands the view
 * to its owner before initWithFrame has returned. A profile reply later fills the parts and may
 * insert the follow bar, which pushes the counters down and reports the new height. Taps leave
 * through handlers that may be unset, and a tap on the follow button changes no state here: the
 * owner reports the result back.
 */
#include "app/features/profiles_inbox/profile_card_header_view.h"

#include "app/common/app_image.h"
#include "app/features/profiles_inbox/profile_header_view.h"
#include "app/features/profiles_inbox/profile_support.h"

#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace sprout {

namespace {

constexpr double kCardAvatarSide = 65;
constexpr double kCardBarHeight = 45;
const UIColor kCardOrange { 0.965, 0.525, 0.271, 1 };

}

ProfileCardHeaderView::ProfileCardHeaderView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<ProfileCardHeaderView> ProfileCardHeaderView::initWithFrame(const CGRect& frame, Completion completion)
{
    // The view must already be held by a shared_ptr when configUI runs, since self() relies on
    // shared_from_this(). The layout therefore cannot move into the constructor.
    auto header = UIView::make<ProfileCardHeaderView>(frame);
    header->m_tempCompletion = std::move(completion);
    header->m_haveBeenFocus = false;
    header->configUI();
    return header;
}

std::shared_ptr<ProfileCardHeaderView> ProfileCardHeaderView::self()
{
    return std::static_pointer_cast<ProfileCardHeaderView>(shared_from_this());
}

void ProfileCardHeaderView::configUI()
{
    const double width = bounds().width();
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    // Tap closures hold the header weakly. The header owns its buttons and they keep their
    // closures, so a strong pointer would form a cycle and the header would not be freed.
    std::weak_ptr<ProfileCardHeaderView> weak = self();
    // The steps below add 55 above the avatar, 65 + 10 for the avatar, 20 + 20 for the name and 45
    // for the counters: 55 + 75 + 40 + 45 = 215.
    m_offetHeight = 0;

    m_bgImgV = UIView::make<UIImageView>(appImageNamed(kBackgroundImage));
    m_bgImgV->setFrame(bounds());
    addSubview(m_bgImgV);

    m_offetHeight += 55;
    m_headerButton = UIView::make<UIButton>(CGRect((width - kCardAvatarSide) * 0.5, m_offetHeight, kCardAvatarSide, kCardAvatarSide));
    m_headerButton->setAccessibilityIdentifier("profileCardAvatar");
    // Half the side, 32.5, turns the square button into a circle, and masksToBounds clips the
    // picture inside it to the same shape.
    m_headerButton->layer().cornerRadius = kCardAvatarSide / 2;
    m_headerButton->layer().masksToBounds = true;
    m_headerButton->layer().borderWidth = 3;
    m_headerButton->layer().borderColor = UIColor::whiteColor();
    m_headerButton->addTarget([weak](UIControl&) {
        if (auto header = weak.lock())
            header->headerAction();
    }, platform::UIControlEventTouchUpInside);
    m_headerImageView = UIView::make<UIImageView>(CGRect(0, 0, kCardAvatarSide, kCardAvatarSide));
    // The picture covers the whole button, so it must let touches through or the button would miss
    // its taps.
    m_headerImageView->setUserInteractionEnabled(false);
    m_headerButton->addSubview(m_headerImageView);
    addSubview(m_headerButton);
    m_offetHeight += kCardAvatarSide + 10;

    m_userNameL = UIView::make<UILabel>(CGRect(10, m_offetHeight, screenWidth - 20, 20));
    m_userNameL->setTextColor(UIColor::whiteColor());
    m_userNameL->setTextAlignment(NSTextAlignment::Center);
    m_userNameL->setFont(UIFont::systemFontOfSize(15));
    addSubview(m_userNameL);
    m_offetHeight += 20 + 20;

    // The follow bar gets a frame but no parent yet; refreshHeaderWithUserHouseProfile takes the
    // missing superview to mean that it is still to be built. It shares y = 170 with the counters,
    // which make room when it is inserted.
    m_focusAndMsgView = UIView::make<UIView>(CGRect(0, m_offetHeight, screenWidth, kCardBarHeight));
    m_focusAndMsgView->setBackgroundColor(UIColor::whiteColor());

    m_fanceAndFocusView = UIView::make<UIView>(CGRect(0, m_offetHeight, screenWidth, kCardBarHeight));
    m_fanceAndFocusView->setBackgroundColor(UIColor::whiteColor());
    m_fanceAndFocusView->setUserInteractionEnabled(true);
    addSubview(m_fanceAndFocusView);
    m_offetHeight += kCardBarHeight;

    const char* const titles[] = { "关注", "粉丝", "经验" };
    const double count = 3;
    const double barWidth = m_fanceAndFocusView->bounds().width();
    // Three counters leave two gaps of one point. On a bar 320 wide each is (320 - 3 + 1) / 3 =
    // 106 wide, at x = 0, 107 and 214, so the last one ends at 320.
    const double counterWidth = (barWidth - count + 1) / count;
    for (int64_t i = 0; i < 3; ++i) {
        auto counter = getBannerTabViewWithTitle(titles[i],
            CGRect((counterWidth + 1) * static_cast<double>(i), 0, counterWidth, kCardBarHeight), i + 1);
        m_fanceAndFocusView->addSubview(counter);
        m_counters.push_back(counter);
        auto line = UILabelExpand::labelOfCellLine();
        line->setFrame(CGRect(counter->frame().maxX(), 10, 0.5, 25));
        m_fanceAndFocusView->addSubview(line);
    }
    finishFrame();
}

void ProfileCardHeaderView::finishFrame()
{
    // Runs at the end of configUI and again when the follow bar is added, so the completion is
    // kept after its first use and must accept repeated calls.
    setFrame(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), m_offetHeight));
    if (m_tempCompletion)
        m_tempCompletion(self());
}

std::shared_ptr<BannerTabView> ProfileCardHeaderView::getBannerTabViewWithTitle(const std::string& title, const CGRect& frame, int64_t tag)
{
    auto counter = UIView::make<BannerTabView>(frame);
    counter->setUserInteractionEnabled(true);
    counter->setTag(tag);
    counter->setAccessibilityIdentifier("profileCounter" + std::to_string(tag));
    counter->setBannerTabInfo("0", title);
    std::weak_ptr<ProfileCardHeaderView> weak = self();
    counter->addTarget([weak](UIControl& sender) {
        if (auto header = weak.lock())
            header->focusAndFanceAction(sender);
    }, platform::UIControlEventTouchUpInside);
    return counter;
}

std::shared_ptr<BannerTabView> ProfileCardHeaderView::counter(int64_t tag) const
{
    for (const auto& counter : m_counters)
        if (counter->tag() == tag)
            return counter;
    return nullptr;
}

std::shared_ptr<UIButton> ProfileCardHeaderView::focusAndMsgButton(int64_t tag) const
{
    // Searches only the follow bar's children, so kFollowButtonTag does not clash with the counter
    // that also has tag 1. The result is null before the bar is built, and for the message button
    // when chat is not allowed.
    for (const auto& view : m_focusAndMsgView->subviews())
        if (view->tag() == tag)
            return std::dynamic_pointer_cast<UIButton>(view);
    return nullptr;
}

void ProfileCardHeaderView::refreshHeaderWithUserHouseProfile(const GenNewUserHouseProfile& profile)
{
    const int64_t cardUserId = profile.userProfile ? profile.userProfile->sid : 0;
    // The follow bar is built once: a second reply only refreshes the rest.
    if (cardUserId != profileSignedInUserId() && !m_focusAndMsgView->superview())
        refreshAddFocusAndMsgView(profile.chatEnable, profile.attentionStatus);
    refreshGeneralMsgWithProfile(profile);
}

void ProfileCardHeaderView::refreshGeneralMsgWithProfile(const GenNewUserHouseProfile& profile)
{
    // A reply without a user keeps the present avatar and name, while the counters below are still
    // updated.
    if (profile.userProfile) {
        UIImageViewExpandWebCache::setImageWithURL(m_headerImageView, MyHelper::createImageUrl(profile.userProfile->picture, 3),
            appImageNamed(ProfileHeaderView::kAvatarPlaceholder));
        m_userNameL->setText(profile.userProfile->displayName);
    }
    // Plain decimal numbers: this card never abbreviates a counter.
    const int64_t numbers[] = { profile.myAttentionCount, profile.myFansCount, profile.levelCount };
    // Tags start at 1 and the array at 0, so tag 3 takes numbers[2], the level count.
    for (int64_t tag = 1; tag <= 3; ++tag)
        if (auto counter = this->counter(tag))
            counter->setNumberCountStr(std::to_string(numbers[tag - 1]));
}

void ProfileCardHeaderView::refreshAddFocusAndMsgView(bool canSendMessage, const std::string& focusStatus)
{
    const double barWidth = m_focusAndMsgView->bounds().width();
    std::weak_ptr<ProfileCardHeaderView> weak = self();
    const auto action = [weak](UIControl& sender) {
        if (auto header = weak.lock())
            header->addFocusAndMsgAction(sender);
    };
    // The buttons stand 18 points either side of the middle: on a bar 320 wide, follow spans 52 to
    // 142 and message 178 to 268.
    auto follow = UIView::make<UIButton>(CGRect(barWidth * 0.5 - 90 - 18, 10, 90, 28));
    follow->setTitleFont(UIFont::systemFontOfSize(13));
    follow->setTag(kFollowButtonTag);
    // Only the exact string "noAttention" means not followed; any other status shows the button as
    // followed.
    m_haveBeenFocus = focusStatus != "noAttention";
    ProfileHeaderView::styleFocusButton(*follow, m_haveBeenFocus);
    follow->addTarget(action, platform::UIControlEventTouchUpInside);
    m_focusAndMsgView->addSubview(follow);
    if (canSendMessage) {
        auto message = UIView::make<UIButton>(CGRect(barWidth * 0.5 + 18, 10, 90, 28));
        message->setTag(kMessageButtonTag);
        message->setTitleFont(UIFont::systemFontOfSize(13));
        message->addTarget(action, platform::UIControlEventTouchUpInside);
        message->setBackgroundColor(kCardOrange);
        message->setTitle(ProfileHeaderView::kMessageTitle, platform::UIControlStateNormal);
        message->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
        m_focusAndMsgView->addSubview(message);
    } else {
        follow->setFrame(CGRect(m_focusAndMsgView->center().x - 50, 10, 90, 28));
    }
    addSubview(m_focusAndMsgView);
    // The counters drop by the bar's 45 points, from y = 170 to 215, and the total height must
    // grow by the same amount before finishFrame applies it.
    auto counters = m_fanceAndFocusView->frame();
    m_fanceAndFocusView->setFrame(CGRect(counters.minX(), counters.minY() + m_focusAndMsgView->frame().height(), counters.width(), counters.height()));
    m_offetHeight += kCardBarHeight;
    finishFrame();
}

void ProfileCardHeaderView::refreshFocusAndMsgViewWithHaveBeenFocus(bool followed)
{
    if (auto follow = focusAndMsgButton(kFollowButtonTag))
        ProfileHeaderView::styleFocusButton(*follow, followed);
    // Stored even when there is no follow button, because addFocusAndMsgAction passes this value
    // on with the next tap.
    m_haveBeenFocus = followed;
}

void ProfileCardHeaderView::setOffsetY(double y)
{
    m_offsetY = y;
    if (y >= 0)
        return;
    // Widens the picture evenly on both sides and keeps its lower edge on the header's. With y =
    // -40, a screen 320 wide and a header 260 high, the frame is x = -20, y = -40, width 360,
    // height 300, so it still ends at 260.
    m_bgImgV->setFrame(CGRect(y * 0.5, y, UIScreen::mainScreen().bounds().width() + std::fabs(y), frame().height() - y));
}

void ProfileCardHeaderView::headerAction()
{
    if (headerActionHandler)
        headerActionHandler();
}

void ProfileCardHeaderView::focusAndFanceAction(UIControl& sender)
{
    if (fanceAndFocusActionHandler)
        fanceAndFocusActionHandler(sender.tag());
}

void ProfileCardHeaderView::addFocusAndMsgAction(UIControl& sender)
{
    // The flag is the state before the tap, from which the owner chooses between following and
    // unfollowing.
    if (addFanceAndFocusActionHandler)
        addFanceAndFocusActionHandler(sender.tag(), m_haveBeenFocus);
}

}
