/*
 * Draws a profile header: a banner behind an avatar and a name, with three counter tabs below.
 * initWithFrame builds the views with placeholder counters, and the refresh methods then fill them
 * from the signed-in account and the stored UserDataSum row. Taps leave through the callbacks
 * headerMyLogoClickEvent and setButtonTabEvent. A tab is known by its tag, which is also its
 * position in m_bannerTabButtons, and counters, badges and taps all rely on that. setOffsetY
 * stretches the banner while the page is pulled down.
 */
#include "app/features/me_settings/mine_table_head_info_view.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace sprout {

using namespace platform;

namespace {

// These fit the frames in build: the avatar runs from 10 to 75, the name from 75 to 110, where the
// upper area ends, and the tabs from 120 to 170.
constexpr double kMineAvatarSide = 65;
constexpr double kMineShowHeight = 110;
constexpr double kMineTabTop = 120;
constexpr double kMineTabHeight = 50;
// The order is fixed by updateUserDataSumOfTabButtons, which writes the counters for followed,
// fans and experience to positions 0, 1 and 2.
const char* const kMineTabNames[] = { "关注", "粉丝", "经验" };

}

std::shared_ptr<MineTableHeadInfoView> MineTableHeadInfoView::initWithFrame(const CGRect& frame,
    const std::function<void(const std::shared_ptr<MineTableHeadInfoView>&)>& completion)
{
    // build needs shared_from_this, so the header must already be owned by a shared_ptr when it is
    // called.
    auto header = UIView::make<MineTableHeadInfoView>(frame);
    header->build();
    // Runs before this function returns, on a header that is fully built but still has no account
    // data.
    if (completion)
        completion(header);
    return header;
}

MineTableHeadInfoView::MineTableHeadInfoView(const CGRect& frame)
    : UIView(frame)
{
}

void MineTableHeadInfoView::build()
{
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    const double width = bounds().width();
    auto self = std::static_pointer_cast<MineTableHeadInfoView>(shared_from_this());
    std::weak_ptr<MineTableHeadInfoView> weak = self;

    // The banner takes the screen's width, whereas the avatar, name and tabs follow the width of
    // the header itself.
    m_bannerView = UIView::make<UIView>(CGRect(0, 0, screenWidth, kHeight));
    m_bannerView->setClipsToBounds(true);
    m_bannerView->setBackgroundColor(UIColor::clearColor());
    m_bannerImageView = UIView::make<UIImageView>(appImageNamed(kBannerImage));
    m_bannerImageView->setFrame(m_bannerView->bounds());
    m_bannerView->addSubview(m_bannerImageView);

    m_avatarButton = UIView::make<UIButton>(CGRect((width - kMineAvatarSide) / 2, 10, kMineAvatarSide, kMineAvatarSide));
    m_avatarButton->setAccessibilityIdentifier("avatarButton");
    // Half the side, 32.5 of 65, makes a circle; masksToBounds then clips the picture inside the
    // button to it.
    m_avatarButton->layer().cornerRadius = kMineAvatarSide / 2;
    m_avatarButton->layer().masksToBounds = true;
    m_avatarButton->layer().borderWidth = 3;
    m_avatarButton->layer().borderColor = UIColor::whiteColor();
    // The header owns the button and the button owns this block, so a strong pointer would keep
    // the header alive forever.
    m_avatarButton->addTarget([weak](UIControl&) {
        if (auto header = weak.lock())
            header->avatarClick();
    }, UIControlEventTouchUpInside);
    // The picture is loaded into a view inside the button, through the image cache.
    m_avatarImageView = UIView::make<UIImageView>(CGRect(0, 0, kMineAvatarSide, kMineAvatarSide));
    // Lets touches on the picture reach the button underneath.
    m_avatarImageView->setUserInteractionEnabled(false);
    m_avatarButton->addSubview(m_avatarImageView);

    m_userNameLabel = UIView::make<UILabel>(CGRect(0, 75, width, 35));
    m_userNameLabel->setTextColor(UIColor::whiteColor());
    m_userNameLabel->setTextAlignment(NSTextAlignment::Center);
    m_userNameLabel->setBackgroundColor(UIColor::clearColor());
    m_userNameLabel->setFont(UIFont::systemFontOfSize(15));

    m_showView = UIView::make<UIView>(CGRect(0, 0, width, kMineShowHeight));
    m_showView->setBackgroundColor(UIColor::clearColor());
    m_showView->addSubview(m_avatarButton);
    m_showView->addSubview(m_userNameLabel);

    m_showTabView = UIView::make<UIView>(CGRect(0, kMineTabTop, width, kMineTabHeight));
    m_showTabView->setBackgroundColor(UIColor::whiteColor());
    m_showTabView->setUserInteractionEnabled(true);
    const double third = width / 3;
    // With a width of 360 each tab is 120 wide, and they start at 0, 120 and 240.
    for (int64_t i = 0; i < 3; ++i) {
        auto button = UIView::make<BannerTabView>(CGRect(third * static_cast<double>(i), 0, third, kMineTabHeight));
        button->setTag(i);
        button->setAccessibilityIdentifier(std::string("bannerTab") + std::to_string(i));
        button->addTarget([weak](UIControl& sender) {
            if (auto header = weak.lock())
                header->tabButtonClick(sender);
        }, UIControlEventTouchUpInside);
        // "--" stands until the first update, so counters not yet read differ from a real 0.
        button->setBannerTabInfo("--", kMineTabNames[i]);
        auto line = UIView::make<UIView>(CGRect(third, 10, 0.5, 25));
        line->setBackgroundColor(UIColor { 0.936, 0.936, 0.936, 1 });
        line->setUserInteractionEnabled(false);
        button->addSubview(line);
        m_showTabView->addSubview(button);
        m_bannerTabButtons.push_back(button);
    }

    // Later subviews lie on top, so the banner has to be added first to stay behind the avatar and
    // name.
    addSubview(m_bannerView);
    addSubview(m_showView);
    addSubview(m_showTabView);
}

void MineTableHeadInfoView::avatarClick()
{
    if (headerMyLogoClickEvent)
        headerMyLogoClickEvent();
}

void MineTableHeadInfoView::tabButtonClick(UIControl& sender)
{
    if (setButtonTabEvent)
        setButtonTabEvent(sender.tag());
}

void MineTableHeadInfoView::refreshUserNameAndHeaderImg()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    auto profile = account ? account->userProfile : nullptr;
    // Without an account or profile the picture and name already shown are kept, not cleared.
    if (!profile)
        return;
    // A profile that yields no image address passes an empty one, along with the placeholder
    // image.
    UIImageViewExpandWebCache::setImageWithURLStr(m_avatarImageView, MyHelper::createImageUrl(profile->picture, 4).value_or(""),
        appImageNamed(kAvatarPlaceholder));
    m_userNameLabel->setText(profile->displayName);
}

void MineTableHeadInfoView::updateUserDataSumOfTabButtons()
{
    // With no stored row the counters read 0 and no badge shows.
    auto stored = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    UserDataSum sum = stored ? *stored : UserDataSum {};
    // build adds all three tabs together, so a list that is not empty has positions 1 and 2 as
    // well.
    if (!m_bannerTabButtons.empty()) {
        m_bannerTabButtons[0]->setNumberCountStr(tabButtonCount(sum.myAttentionCount));
        m_bannerTabButtons[1]->setNumberCountStr(tabButtonCount(sum.myFansCount));
        m_bannerTabButtons[2]->setNumberCountStr(tabButtonCount(sum.levelCount));
    }
    // Badges come from separate fields, not from the totals: 50 fans with myFansAddCount at 0 show
    // "50" and no badge.
    hasNewMsg(sum.attentionMoment > 0, 0);
    hasNewMsg(sum.myFansAddCount > 0, 1);
    hasNewMsg(sum.levelAddCount > 0, 2);
}

void MineTableHeadInfoView::refreshTabButtonsCount()
{
    updateUserDataSumOfTabButtons();
}

void MineTableHeadInfoView::hasNewMsg(bool hasNew, int64_t index)
{
    // Looks the tab up by tag, so an index without a tab, or a call before build, does nothing.
    // The flag is inverted because the tab's method hides the badge.
    for (const auto& button : m_bannerTabButtons)
        if (button->tag() == index)
            button->hideBadgeLabel(!hasNew);
}

std::string MineTableHeadInfoView::tabButtonCount(int64_t count)
{
    return std::to_string(count);
}

void MineTableHeadInfoView::setOffsetY(double y)
{
    m_offsetY = y;
    // A zero or positive offset is stored and moves nothing.
    if (y >= 0)
        return;
    const double screenWidth = UIScreen::mainScreen().bounds().width();
    // Half the pull goes to the left and the full pull to the top. With y = -40 on a screen 320
    // wide the frame starts at -20, is 360 wide and 40 taller, so its bottom edge stays at
    // kHeight.
    const CGRect stretched(y / 2, y, screenWidth + std::fabs(y), kHeight - y);
    m_bannerView->setFrame(stretched);
    m_bannerImageView->setFrame(stretched);
    auto center = m_bannerImageView->center();
    // The image sits inside the banner, so the frame's negative y would push it above the banner's
    // top. Centring it on the banner's own height lines the two up vertically again.
    m_bannerImageView->setCenter(CGPoint { center.x, m_bannerView->bounds().height() / 2 });
}

}
