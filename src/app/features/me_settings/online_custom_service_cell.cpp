/*
 * Builds and fills a chat row in two stages. create() makes the cell and lays out its subviews
 * once for one side; configCellWithUserFeesBackPO then fills it for a message, and can run again
 * when the cell is reused, measuring the text and setting the frames by hand.
 * cellHeightWithUserFeedBackPO relies on the same text measurement, so the row height and the
 * bubble's layout have to be changed together. Picture taps, web links and the request to hide the
 * keyboard leave through blocks that the owner sets, while copying and calling a number are
 * handled here.
 */
#include "app/features/me_settings/online_custom_service_cell.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/localized.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

namespace {

constexpr double kCellTextFont = 16;
constexpr double kCellTimeFont = 12;
constexpr double kCellNameHeight = 21;

double screenWidth()
{
    return UIScreen::mainScreen().bounds().width();
}

// The text's measured size within the bubble's text width, which scales
// with the screen (180 points on a 320-point screen).
CGSize measuredText(const std::string& content)
{
    // On a 375-point screen the limit is 375 / 320 * 180 = 210.9 points. The label must be drawn
    // with kCellTextFont as well, or the measured height no longer fits the text.
    return MyHelper::textFrameWithString(content, static_cast<float>(screenWidth() / 320 * 180), static_cast<int64_t>(kCellTextFont));
}

}

std::shared_ptr<OnlineCustomServiceCell> OnlineCustomServiceCell::create(const std::string& reuseIdentifier, bool isMine)
{
    auto cell = std::make_shared<OnlineCustomServiceCell>(UITableViewCellStyle::Default, reuseIdentifier);
    // Runs after make_shared because it calls shared_from_this(), which has no owner to return
    // inside the constructor.
    cell->configUIWithBool(isMine);
    return cell;
}

OnlineCustomServiceCell::OnlineCustomServiceCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

OnlineCustomServiceCell::~OnlineCustomServiceCell()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void OnlineCustomServiceCell::configUIWithBool(bool isMine)
{
    m_isMine = isMine;
    const double width = screenWidth();
    // The recognizers belong to the cell's own views, so a strong capture would keep the cell
    // alive for good.
    std::weak_ptr<OnlineCustomServiceCell> weak = std::static_pointer_cast<OnlineCustomServiceCell>(shared_from_this());
    setBackgroundColor(UIColor::clearColor());

    m_chatTimeL = UIView::make<UILabel>();
    m_chatTimeL->setTextColor(UIColor::whiteColor());
    m_chatTimeL->setFont(UIFont::systemFontOfSize(kCellTimeFont));
    m_chatTimeL->setTextAlignment(NSTextAlignment::Center);
    m_chatTimeL->setBackgroundColor(UIColor::rgb(189, 189, 189, 0.6));
    m_chatTimeL->layer().cornerRadius = 5;
    m_chatTimeL->setClipsToBounds(true);
    contentView()->addSubview(m_chatTimeL);

    m_msgContentView = UIView::make<UIView>(CGRect(0, 30, width, 200));
    m_msgContentView->addGestureRecognizer(std::make_shared<UILongPressGestureRecognizer>([weak](UIGestureRecognizer& press) {
        // A long press reports further states as the finger moves and lifts; only the first one
        // may open the menu.
        if (press.state() != UIGestureRecognizerState::Began)
            return;
        if (auto cell = weak.lock())
            cell->longTapGesture();
    }));
    contentView()->addSubview(m_msgContentView);

    m_userPicImgV = UIView::make<UIImageView>(isMine ? CGRect(width - 50, 0, 40, 40) : CGRect(10, 0, 40, 40));
    m_userPicImgV->setTag(100);
    m_msgContentView->addSubview(m_userPicImgV);

    // On a 320-point screen the right-hand name spans 55 to 260, next to an avatar that starts at
    // 270.
    m_userNameL = UIView::make<UILabel>(isMine ? CGRect(55, 0, width - 115, kCellNameHeight) : CGRect(65, 0, 200, kCellNameHeight));
    m_userNameL->setFont(UIFont::systemFontOfSize(12));
    m_userNameL->setTextAlignment(isMine ? NSTextAlignment::Right : NSTextAlignment::Left);
    m_msgContentView->addSubview(m_userNameL);

    m_bubbleImgV = UIView::make<UIImageView>(appImageNamed(isMine ? "SenderAppNodeBkg_HL.png" : "ReceiverTextNodeBkg.png"));
    // Image views ignore touches by default, which would also cut off the link label and the
    // picture placed inside the bubble.
    m_bubbleImgV->setUserInteractionEnabled(true);
    m_msgContentView->addSubview(m_bubbleImgV);

    m_chatTextL = UIView::make<AutoLinkLabel>();
    m_chatTextL->setNumberOfLines(0);
    m_chatTextL->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    auto self = std::static_pointer_cast<OnlineCustomServiceCell>(shared_from_this());
    m_chatTextL->setADelegate(std::weak_ptr<AutoLinkLabelDelegate>(std::static_pointer_cast<AutoLinkLabelDelegate>(self)));
    m_bubbleImgV->addSubview(m_chatTextL);

    m_chatPicImgV = UIView::make<UIImageView>();
    m_chatPicImgV->setClipsToBounds(true);
    m_chatPicImgV->layer().cornerRadius = 8;
    m_chatPicImgV->setUserInteractionEnabled(true);
    m_chatPicImgV->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_chatPicImgV->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->picTap();
    }));
    m_bubbleImgV->addSubview(m_chatPicImgV);
}

// Text measured 20 high gives 60 + 39 + 10 = 109 without a picture. hiddenTime plays no part: the
// row is equally high with or without its time.
double OnlineCustomServiceCell::cellHeightWithUserFeedBackPO(const UserFeedbackPO& message)
{
    double height = message.picture.empty() ? 60 : 160;
    if (!message.content.empty())
        height += measuredText(message.content).height + 9 + 10;
    return height + 10;
}

// Optional parts start hidden because a reused cell still shows those of its previous message. The
// message's side must match the one given to create(): avatar, name and bubble image were set up
// for that side, while bubble, picture and text are placed by message.isMine.
void OnlineCustomServiceCell::configCellWithUserFeesBackPO(const UserFeedbackPO& message)
{
    const double width = screenWidth();
    m_chatTimeL->setHidden(true);
    m_chatPicImgV->setHidden(true);
    m_chatTextL->setHidden(true);

    if (!message.hiddenTime) {
        m_chatTimeL->setHidden(false);
        const std::string time = DateHelper::formaterChatTime(static_cast<double>(message.sendTime));
        m_chatTimeL->setText(time);
        const double w = MyHelper::textFrameWithString(time, 200, static_cast<int64_t>(kCellTimeFont)).width;
        // A time 60 points wide gets a 65-point label at x = 127.5 on a 320-point screen, which
        // centres it.
        m_chatTimeL->setFrame(CGRect((width - w - 5) / 2, 10, w + 5, 20));
    }
    UIImageViewExpandWebCache::setImageWithURLStr(m_userPicImgV, MyHelper::createImageUrl(message.senderPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    m_userNameL->setText(message.senderName);

    const bool hasPicture = !message.picture.empty();
    double band = 20;
    if (hasPicture) {
        m_chatPicImgV->setHidden(false);
        UIImageViewExpandWebCache::setImageWithURLStr(m_chatPicImgV, MyHelper::createImageUrl(message.picture, 3).value_or(""), nullptr);
        band = 120;
    }
    double textWidth = 10;
    double textHeight = 0;
    if (!message.content.empty()) {
        m_chatTextL->setHidden(false);
        auto size = measuredText(message.content);
        textWidth = size.width + 10;
        textHeight = size.height;
    }
    // The 160-point picture and 30 points of margin make 190 the narrowest bubble with a picture.
    // Text measured 100 wide gives textWidth 110, so the bubble is 140 wide without a picture and
    // 190 with one.
    const double bubbleWidth = hasPicture && textWidth <= 160 ? 190 : textWidth + 30;
    const double bubbleHeight = band + textHeight + 5;
    m_bubbleImgV->setFrame(message.isMine ? CGRect(width - 55 - bubbleWidth, 20, bubbleWidth, bubbleHeight)
                                          : CGRect(55, 20, bubbleWidth, bubbleHeight));
    // Leaves 20 points free on the avatar's side and at least 10 on the other.
    if (hasPicture)
        m_chatPicImgV->setFrame(message.isMine ? CGRect(bubbleWidth - 20 - 160, 10, 160, 90) : CGRect(20, 10, 160, 90));
    const double textY = hasPicture ? 105 : 5;
    m_chatTextL->setFrame(CGRect(message.isMine ? 10 : 20, textY, textWidth, textHeight + 10));
    m_chatTextL->setFont(UIFont::systemFontOfSize(kCellTextFont));
    // Set even when the content is empty, so that a reused label does not keep the previous
    // message's text for copyed to pick up.
    m_chatTextL->setAutoLinkText(message.content);

    auto frame = m_msgContentView->frame();
    // A shown time label got its 20-point height earlier in this call, which makes y 28. A hidden
    // one may still have the frame of another message, so its height is not read.
    const double y = message.hiddenTime ? 8 : m_chatTimeL->frame().height() + 8;
    m_msgContentView->setFrame(CGRect(frame.minX(), y, frame.width(), bubbleHeight + kCellNameHeight));
}

void OnlineCustomServiceCell::longTapGesture()
{
    // The menu works on behalf of the first responder, so without that status it is not opened.
    if (!becomeFirstResponder())
        return;
    std::weak_ptr<OnlineCustomServiceCell> weak = std::static_pointer_cast<OnlineCustomServiceCell>(shared_from_this());
    auto& menu = UIMenuController::sharedMenuController();
    menu.setMenuItems({ UIMenuItem { localizedString("Copy"), [weak] {
                           if (auto cell = weak.lock())
                               cell->copyed();
                       } } });
    const auto frame = m_msgContentView->frame();
    menu.setTargetRect(CGRect(frame.minX(), frame.minY() + 8, frame.width(), frame.height() - 16), shared_from_this());
    menu.setMenuVisible(true, true);
}

void OnlineCustomServiceCell::touchesBegan(const std::vector<platform::UITouch>&)
{
    // Holds the cell through the call, in case the owner's block leads to its release.
    auto keep = shared_from_this();
    if (HidenKeyBoard)
        HidenKeyBoard();
    if (auto& menu = UIMenuController::sharedMenuController(); menu.isMenuVisible())
        menu.setMenuVisible(false, true);
}

void OnlineCustomServiceCell::copyed()
{
    UIPasteboard::generalPasteboard().setString(m_chatTextL->autoLinkText());
    // Gives up the first responder status that longTapGesture took for the menu.
    resignFirstResponder();
}

void OnlineCustomServiceCell::picTap()
{
    if (ShowPictureBlock)
        ShowPictureBlock();
}

void OnlineCustomServiceCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    if (type == AutoLinkTypeURL) {
        if (OpenUrlBlook)
            OpenUrlBlook(link);
        return;
    }
    if (type != AutoLinkTypePhoneNumber && type != AutoLinkTypeTelPhone)
        return;
    // Dials only after button 1, "Call". The handler captures a copy of the number and not the
    // cell, so it still works if the cell is gone by then.
    CustomAlertView::make(std::nullopt, link, localizedString("Cancel"), localizedString("Call"), [link](bool, long index) {
        if (index == 1)
            dialTelephone(link);
    })->show();
}

}
