/*
 * Builds and refreshes the block at the top of a show's detail: sender row, linked text, channel
 * button, picture grid, read count row and like strip. initWithCompletion creates the views once;
 * refreshHeaderWithModel then fills them from a show, recomputes the variable heights and restacks
 * everything below the avatar. Both report the new height by calling the completion after the
 * frame is set. Taps either go out through handler callbacks or start a request whose reply edits
 * the shared model and redraws just the part concerned. Closures hold the header weakly, so a late
 * reply or tap on a header that is gone does nothing.
 */
#include "app/features/show_feed/baby_show_detail_header_view.h"

#include "app/common/app_image.h"
#include "app/common/media/delete_or_report_menu.h"
#include "app/common/phone/dial.h"
#include "app/features/show_feed/show_feed_support.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "restapi/resources.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/localized.h"
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprout {

using namespace show_feed;

namespace {

constexpr double kStripHeight = 30;
constexpr double kLikeButtonSide = 30;
constexpr double kPictureGap = 5;
// The avatar row: the avatar 10 from the top and the left, 35 square; the
// text starts 15 below it.
constexpr double kAvatarLeft = 10;
constexpr double kAvatarSide = 35;
// The avatar's top inset equals its left one, so kAvatarLeft serves for both: 10 + 35 + 15 puts
// the text at 60.
constexpr double kTextTop = kAvatarLeft + kAvatarSide + 15;
constexpr const char* kLikeImageBeforeFill = "babyShowLike_RealGray";
constexpr const char* kLikedImage = "favorite_heart_topicClumn_highlight";
constexpr const char* kNotLikedImage = "favorite_heart_topicClumn_normal";
constexpr const char* kFavouriteImage = "favorite_star_topicClumn_highlight";
constexpr const char* kNotFavouriteImage = "favorite_star_topicClumn_normal";

std::string tenThousands(int64_t count, const char* format)
{
    // The format must take exactly one double. With "%.1f万", 12345 becomes 1.2345 and prints as
    // "1.2万". snprintf cuts an overlong result to the buffer instead of running past it.
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<double>(count) / 10000);
    return text;
}

double likeCountWidth(const std::string& text)
{
    // Rounding up keeps a fractional text width from clipping the last digit. The result sizes the
    // labels and also decides where the liker pictures start, so both must measure the same text.
    const double width = screenWidth();
    return std::ceil(MyHelper::textFrameWithString(text, static_cast<float>(width), 13).width);
}

std::shared_ptr<UILabel> labelOf(double fontSize, const UIColor& color)
{
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

// The one target of the avatar, follow, favourite and like buttons.
UIControl::Action buttonAction(std::weak_ptr<BabyShowDetailHeaderView> weak)
{
    // The header owns the buttons that store this action, so a strong pointer here would form a
    // cycle and keep the header alive. The button is passed on because btnAction chooses by its
    // tag.
    return [weak](UIControl& control) {
        auto header = weak.lock();
        auto* button = dynamic_cast<UIButton*>(&control);
        if (header && button)
            header->btnAction(*button);
    };
}

// The height a one-line label of the font takes.
double lineOf(double fontSize) { return platform::lineHeightForFontSize(fontSize); }

// The side of a picture for a count of them and the image rule it loads
// with.
std::pair<double, int64_t> pictureSideAndRule(size_t count, double screenWidth)
{
    // The side is what is left after the 10 margins on both sides and the gaps of 5 between
    // columns. On a screen 375 wide, one picture is 355, two or four are (375 - 25) / 2 = 175, and
    // other counts give (375 - 30) / 3 = 115. Four takes the two-column size so that it forms a
    // square. A count of zero also falls through to the last case, but pictureFrames makes no
    // frames for it and pictureAreaHeight returns 0.
    if (count == 1)
        return { screenWidth - 20, 0 };
    if (count == 2 || count == 4)
        return { (screenWidth - 25) / 2, 2 };
    return { (screenWidth - 30) / 3, 5 };
}

}

std::string BabyShowDetailHeaderView::readCountText(int64_t count)
{
    // The short form starts at 10000: 9999 reads "浏览9999次", 10000 reads "浏览1.0万次".
    return count > 9999 ? tenThousands(count, "浏览%.1f万次") : "浏览" + std::to_string(count) + "次";
}

std::string BabyShowDetailHeaderView::likeCountText(int64_t count)
{
    return count > 9999 ? tenThousands(count, "%.1f万") : std::to_string(count);
}

std::string BabyShowDetailHeaderView::linkText(const GenLuMoShowDetailResponse& show)
{
    // The label is wrapped in # signs so that it can be picked up as a pound-sign link in the
    // text; an empty label must not leave a bare "##" in front of the content.
    if (show.label.empty())
        return show.content;
    return "#" + show.label + "#" + show.content;
}

std::shared_ptr<BabyShowDetailHeaderView> BabyShowDetailHeaderView::initWithCompletion(Completion completion)
{
    // The header has to be owned by a shared_ptr before configUI runs, because configUI calls
    // shared_from_this; that is why the views aren't built in the constructor. The completion
    // fires before this function returns, so a caller must use the reference it is handed, not the
    // pointer it is still waiting for.
    auto header = std::make_shared<BabyShowDetailHeaderView>();
    header->m_selfCompletion = std::move(completion);
    header->m_offsetY = 0;
    header->setUserInteractionEnabled(true);
    header->configUI();
    header->setFrame(CGRect(0, 0, screenWidth(), header->m_offsetY));
    header->callCompletion();
    return header;
}

BabyShowDetailHeaderView::BabyShowDetailHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), 0))
{
    setBackgroundColor(UIColor::whiteColor());
}

void BabyShowDetailHeaderView::callCompletion()
{
    // Calling an empty std::function throws, so a header made without a completion has to skip the
    // call.
    if (m_selfCompletion)
        m_selfCompletion(*this);
}

std::vector<CGRect> BabyShowDetailHeaderView::pictureFrames(size_t count, double screenWidth)
{
    std::vector<CGRect> frames;
    // The side must come from the same helper that pictureAreaHeight uses, or the grid and the
    // height reserved for it drift apart.
    const auto [side, rule] = pictureSideAndRule(count, screenWidth);
    // A running x decides the rows: a picture that would pass the area's
    // width starts the next row.
    double x = 0;
    // At 375 wide with four pictures the side is 175 and the limit is 355. After the first picture
    // x is 180, and 180 + 5 fits, so the second goes beside it. Then x is 360, and 365 is over the
    // limit, so the third opens a new row at y = 180 and the fourth fits next to it. With sides of
    // 115, x runs 120, 240, 360, which gives three to a row.
    for (size_t i = 0; i < count; ++i) {
        if (frames.empty()) {
            frames.emplace_back(0, 0, side, side);
            x = side + kPictureGap;
        } else if (x + kPictureGap > screenWidth - 20) {
            frames.emplace_back(0, frames.back().maxY() + kPictureGap, side, side);
            x = side + kPictureGap;
        } else {
            frames.emplace_back(frames.back().maxX() + kPictureGap, frames.back().minY(), side, side);
            x += side + kPictureGap;
        }
    }
    return frames;
}

double BabyShowDetailHeaderView::pictureAreaHeight(size_t count, double screenWidth)
{
    // The row counts follow from the columns in pictureFrames. Four pictures stand two by two and
    // so share the two-row case with five and six: at 375 wide, four need 2 * 175 + 5 = 355 and
    // five need 2 * 115 + 5 = 235.
    const double side = pictureSideAndRule(count, screenWidth).first;
    if (count == 0)
        return 0;
    if (count <= 3)
        return side;
    if (count <= 6)
        return 2 * side + kPictureGap;
    return 3 * side + 2 * kPictureGap;
}

size_t BabyShowDetailHeaderView::likersThatFit(double width, double countWidth)
{
    // The running right edge of the next picture: like button 30, the count,
    // a gap of 5 and the picture itself.
    size_t fit = 0;
    // The start must match the left edge used in refreshLikeViewWithArray, plus one picture side.
    // The last 50 of the width stay free. A count too wide for even one picture ends the loop at
    // once and gives 0.
    for (double right = countWidth + kLikeButtonSide + 5 + kLikerSide; right <= width - 50; right += kLikerStep)
        ++fit;
    return fit;
}

void BabyShowDetailHeaderView::configUI()
{
    const double width = screenWidth();
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const auto onButton = buttonAction(weak);
    m_headerBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_headerBtn->setFrame(CGRect(kAvatarLeft, kAvatarLeft, kAvatarSide, kAvatarSide));
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    m_headerBtn->setTag(kAvatarTag);
    m_headerBtn->setImage(appImageNamed("parent_default_header"), UIControlStateNormal);
    m_headerBtn->addTarget(onButton, UIControlEventTouchUpInside);

    // The follow button stands at the right, centred on the avatar; the
    // texts beside the avatar end 5 before it.
    m_focusBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_focusBtn->setFrame(CGRect(width - 10 - 50, m_headerBtn->frame().center().y - 12, 50, 24));
    m_focusBtn->setTag(kFollowTag);
    m_focusBtn->layer().cornerRadius = 2;
    m_focusBtn->layer().masksToBounds = true;
    m_focusBtn->layer().borderWidth = 1;
    m_focusBtn->layer().borderColor = kAccent;
    m_focusBtn->setTitle("+ 关注", UIControlStateNormal);
    m_focusBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_focusBtn->setTitleColor(kAccent, UIControlStateNormal);
    // The button stays hidden until a refresh brings a show whose fans flag is set.
    m_focusBtn->setHidden(true);
    m_focusBtn->addTarget(onButton, UIControlEventTouchUpInside);

    // The text starts at 10 + 35 + 10 = 55. The follow button's left edge is width - 60, so the
    // texts get width - 120, or 255 on a screen 375 wide, whether or not the button is showing.
    const double textLeft = m_headerBtn->frame().maxX() + 10;
    const double besideAvatar = m_focusBtn->frame().minX() - 5 - textLeft;
    m_userLabel = labelOf(13, kText);
    m_userLabel->setFrame(CGRect(textLeft, m_headerBtn->frame().minY() + 2, besideAvatar, lineOf(13)));
    m_childLabel = labelOf(11, kDimmed);
    m_childLabel->setFrame(CGRect(textLeft, m_userLabel->frame().maxY() + 3, besideAvatar, lineOf(11)));

    m_linkLabel = std::make_shared<AutoLinkLabel>();
    m_linkLabel->setFont(UIFont::systemFontOfSize(15));
    m_linkLabel->setADelegate(weak);

    m_typeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_typeBtn->setHidden(true);
    m_typeBtn->setBackgroundColor(UIColor::whiteColor());
    m_typeBtn->layer().borderWidth = 1;
    m_typeBtn->layer().borderColor = kDimmed;
    m_typeBtn->layer().cornerRadius = 3;
    m_typeBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_typeBtn->setTitleColor(kDimmed, UIControlStateNormal);
    // The channel is read from the model at the time of the tap, so the action set here once stays
    // right after every refresh.
    m_typeBtn->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_model && header->channelTapActionHandler)
            header->channelTapActionHandler(header->m_model->channelId, header->m_model->channelName);
    }, UIControlEventTouchUpInside);
    m_channelWidth = MyHelper::textFrameWithString("", static_cast<float>(width), 12).width + 26;

    m_imgBGView = std::make_shared<platform::UIView>();
    m_imgBGView->setUserInteractionEnabled(true);
    m_pictureHeight = width - 20;

    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_headerBtn, m_userLabel, m_childLabel, m_focusBtn, m_linkLabel, m_typeBtn,
             m_imgBGView })
        addSubview(view);
    // The count row must exist before layoutBelowAvatar runs, since that method places its views
    // and reads the read count's text.
    buildCountRow(width);
    layoutBelowAvatar();
    // The running height of the empty layout: the avatar row, the text, the
    // channel, the pictures with their gap, the count row and the strip.
    m_offsetY = 45 + 35 + 30 + (width - 10) + 33 + 51;
}

void BabyShowDetailHeaderView::buildCountRow(double width)
{
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const auto onButton = buttonAction(weak);
    m_countLabel = labelOf(13, kDimmed);
    m_reportView = std::make_shared<LumoTouchView>(CGRect(width - 10 - 30, 0, 30, 25));
    m_reportView->setAccessibilityIdentifier("showMore");
    m_reportView->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        if (auto header = weak.lock())
            header->reportBtnAction(CGPoint { x, y });
    };
    // A tap without a touch (the terminal's) opens the menu below the control too.
    m_reportView->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_reportView->clickDeleteOrReportViewBlock) {
            const CGRect place = header->m_reportView->frameInWindow();
            header->m_reportView->clickDeleteOrReportViewBlock(place.minX(), place.minY() + 10);
        }
    }, UIControlEventTouchUpInside);
    m_collectBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_collectBtn->setTag(kFavouriteTag);
    m_collectBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_collectBtn->addTarget(onButton, UIControlEventTouchUpInside);
    // There is no model yet at this point, so the button starts in its not-favourite look.
    showFavourite();

    m_likeBgView = std::make_shared<platform::UIView>(CGRect(0, 0, width, kStripHeight));
    m_likeBgView->setBackgroundColor(kGroupedBackground);
    // Tapping the strip outside the like button reports the show's id through the handler; it
    // doesn't like the show itself. The login check comes before the tracking event, so a tap that
    // is turned away isn't counted.
    addTapAction(m_likeBgView, [weak] {
        auto header = weak.lock();
        if (!header || !header->m_model || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addLike", std::nullopt);
        if (header->likeBGViewTapActionHandler)
            header->likeBGViewTapActionHandler(header->m_model->sid);
    });
    m_likeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_likeBtn->setFrame(CGRect(0, 0, kLikeButtonSide, kStripHeight));
    m_likeBtn->setTag(kLikeTag);
    m_likeBtn->setImage(appImageNamed(kLikeImageBeforeFill), UIControlStateNormal);
    m_likeBtn->setAccessibilityIdentifier("likeBtn");
    m_likeBtn->addTarget(onButton, UIControlEventTouchUpInside);
    m_likeLabel = labelOf(13, kDimmed);
    // The width stays zero until showLikeCount has a number to measure.
    m_likeLabel->setFrame(CGRect(kLikeButtonSide, (kStripHeight - lineOf(13)) / 2, 0, lineOf(13)));
    // A tap on the count is the strip's: the label takes it and hands it on.
    m_likeLabel->setUserInteractionEnabled(true);
    m_likeBgView->addSubview(m_likeBtn);
    m_likeBgView->addSubview(m_likeLabel);
    m_bottomLine = UILabelExpand::labelOfCellLine();
    m_bottomGap = std::make_shared<platform::UIView>();
    m_bottomGap->setBackgroundColor(UIColor::rgb(236, 236, 236));
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_countLabel, m_reportView, m_collectBtn, m_likeBgView, m_bottomLine,
             m_bottomGap })
        addSubview(view);
}

void BabyShowDetailHeaderView::layoutBelowAvatar()
{
    const double width = screenWidth();
    // Each frame is derived from the one before it, so the order from top to bottom matters. The
    // text, channel and picture heights and the channel width are members that the caller must
    // have updated first; the read count's text must be set too, as its width is measured here.
    m_linkLabel->setFrame(CGRect(kAvatarLeft, kTextTop, width - 15 - kAvatarLeft, m_textHeight));
    m_typeBtn->setFrame(CGRect(kAvatarLeft, m_linkLabel->frame().maxY() + 10, m_channelWidth, m_channelHeight));
    m_imgBGView->setFrame(CGRect(10, m_typeBtn->frame().maxY() + 10, width - 20, m_pictureHeight));
    // The read count, with the more control 3 below its centre and the
    // favourite centred on it.
    const double countTop = m_imgBGView->frame().maxY() + 10;
    m_countLabel->setFrame(CGRect(10, countTop, likeCountWidth(m_countLabel->text()), lineOf(13)));
    const double countMiddle = m_countLabel->frame().center().y;
    // 12.5 is half the control's height of 25, and the 15 in the next line is half the favourite
    // button's 30; both turn a centre into a top edge.
    m_reportView->setFrame(CGRect(width - 10 - 30, countMiddle + 3 - 12.5, 30, 25));
    m_collectBtn->setFrame(CGRect(m_reportView->frame().minX() - 70, countMiddle - 15, 70, 30));
    m_likeBgView->setFrame(CGRect(0, m_reportView->frame().maxY() + 10, width, kStripHeight));
    m_bottomLine->setFrame(CGRect(0, m_likeBgView->frame().maxY(), width, 1));
    m_bottomGap->setFrame(CGRect(0, m_bottomLine->frame().maxY(), width, 10));
}

void BabyShowDetailHeaderView::refreshHeaderWithModel(const std::shared_ptr<GenLuMoShowDetailResponse>& model)
{
    const double width = screenWidth();
    m_model = model;
    if (!m_model) {
        // Without a show the header collapses to zero height and still tells its owner. The views
        // keep their old contents, but the tap actions check m_model and do nothing.
        setFrame(CGRect(0, 0, width, 0));
        callCompletion();
        return;
    }
    const auto& show = *m_model;
    // One's own (editable) show offers no report.
    m_reportView->setHidden(show.editable);
    m_userLabel->setText(show.senderName.empty() ? " " : show.senderName);
    m_childLabel->setText(show.childInfo.empty() ? " " : show.childInfo);
    UIButtonExpandWebCache::setImageWithURLStr(m_headerBtn, MyHelper::createImageUrl(show.senderPicture, 3).value_or(""),
        appImageNamed("parent_default_header"));
    // m_followed outlasts a refresh, so a newly loaded copy of the show that still has fans set
    // doesn't bring the button back after a successful follow.
    m_focusBtn->setHidden(!show.fans || m_followed);

    const std::string text = linkText(show);
    m_linkLabel->setHidden(text.empty());
    // The text is measured at width - 30 but the label is width - 25 wide, so it can't need more
    // lines on screen than were counted. Hidden text keeps a height of 1.
    m_textHeight = text.empty() ? 1 : MyHelper::textFrameWithString(text, static_cast<float>(width - 30), 15).height + 2;
    m_linkLabel->setAutoLinkText(text);

    m_typeBtn->setHidden(show.channelName.empty());
    m_channelHeight = show.channelName.empty() ? 1 : 20;
    m_typeBtn->setTitle(show.channelName, UIControlStateNormal);
    m_channelWidth = MyHelper::textFrameWithString(show.channelName, static_cast<float>(width), 12).width + 26;

    m_countLabel->setText(readCountText(show.readCount));
    // This sets m_pictureHeight, and showLikeCount sets the text that the liker row is measured
    // from, so both have to run before the layout and the liker refresh below.
    resetImgBGViewWithArray(show.pictures);
    showFavourite();
    showLikeCount();
    layoutBelowAvatar();
    // Likers that came before the show stand beside the count it now shows.
    refreshLikeViewWithArray(std::vector(m_likers));

    m_offsetY = 164 + m_textHeight + m_channelHeight + m_pictureHeight;
    setFrame(CGRect(0, 0, width, m_offsetY));
    callCompletion();
}

void BabyShowDetailHeaderView::resetImgBGViewWithArray(const std::vector<std::string>& pictures)
{
    const double width = screenWidth();
    // The loop works on a copy of the list, because removing a view from its parent changes the
    // parent's own list.
    const auto old = m_imgBGView->subviews();
    for (const auto& view : old)
        view->removeFromSuperview();
    m_pictureViews.clear();
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const auto frames = pictureFrames(pictures.size(), width);
    const int64_t rule = pictureSideAndRule(pictures.size(), width).second;
    for (size_t i = 0; i < frames.size(); ++i) {
        auto picture = std::make_shared<UIImageView>(frames[i]);
        // The tag carries the picture's position, which the tap below hands on as the index to
        // open.
        picture->setTag(static_cast<int64_t>(i));
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(pictures[i], rule).value_or(""),
            appImageNamed("childshow_placeholder"));
        // The picture stores its own tap action, so capturing it strongly would keep it alive
        // after it has been removed.
        std::weak_ptr<UIImageView> tapped = picture;
        addTapAction(picture, [weak, tapped] {
            auto header = weak.lock();
            auto view = tapped.lock();
            if (header && view && header->m_model && !header->m_model->pictures.empty() && header->imageActionHandler)
                header->imageActionHandler(header->m_model->pictures, view->tag());
        });
        m_imgBGView->addSubview(picture);
        m_pictureViews.push_back(picture);
    }
    // An empty list leaves no views and a height of 0, which closes the area in the next layout.
    m_pictureHeight = pictureAreaHeight(pictures.size(), width);
}

void BabyShowDetailHeaderView::showLikeCount()
{
    // The count and heart come from the model, so there is nothing to show before the first
    // refresh.
    if (!m_model)
        return;
    const std::string text = likeCountText(m_model->likeCount);
    m_likeLabel->setText(text);
    m_likeLabel->setFrame(CGRect(kLikeButtonSide, (kStripHeight - lineOf(13)) / 2, likeCountWidth(text), lineOf(13)));
    m_likeBtn->setImage(appImageNamed(m_model->liked ? kLikedImage : kNotLikedImage), UIControlStateNormal);
}

void BabyShowDetailHeaderView::showFavourite()
{
    // A missing model counts as not favourite, which lets buildCountRow call this before any show
    // has arrived.
    const bool favourite = m_model && m_model->favourite;
    m_collectBtn->setTitle(favourite ? "已收藏" : "收藏", UIControlStateNormal);
    m_collectBtn->setTitleColor(favourite ? kAccent : kDimmed, UIControlStateNormal);
    m_collectBtn->setImage(appImageNamed(favourite ? kFavouriteImage : kNotFavouriteImage), UIControlStateNormal);
}

void BabyShowDetailHeaderView::refreshLikeViewWithArray(const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& likers)
{
    // The stored list is emptied before the argument is read, so passing m_likers itself would
    // lose every liker. The calls in this class pass a copy. Null entries are dropped because the
    // loop below dereferences each one.
    m_likers.clear();
    for (const auto& liker : likers)
        if (liker)
            m_likers.push_back(liker);
    for (const auto& view : m_likerViews)
        view->removeFromSuperview();
    m_likerViews.clear();
    const double countWidth = likeCountWidth(m_likeLabel->text());
    // Likers that don't fit stay in m_likers without a view, so a later refresh with a narrower
    // count can still show them.
    const size_t shown = std::min(m_likers.size(), likersThatFit(screenWidth(), countWidth));
    for (size_t i = 0; i < shown; ++i) {
        // With a count 20 wide the first picture starts at 30 + 20 + 5 = 55, and each further one
        // is kLikerStep to the right.
        const double left = kLikeButtonSide + countWidth + 5 + static_cast<double>(i) * kLikerStep;
        auto picture = std::make_shared<UIImageView>(CGRect(left, (kStripHeight - kLikerSide) / 2, kLikerSide, kLikerSide));
        picture->layer().cornerRadius = 3;
        picture->setClipsToBounds(true);
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(m_likers[i]->pictrue, 3).value_or(""),
            appImageNamed("parent_default_header"));
        m_likeBgView->addSubview(picture);
        m_likerViews.push_back(picture);
    }
}

void BabyShowDetailHeaderView::btnAction(UIButton& sender)
{
    // The avatar opens the profile card without a login; the other three actions check for one
    // themselves.
    switch (sender.tag()) {
    case kAvatarTag:
        if (m_model && profileCardHandler)
            profileCardHandler(m_model->senderId);
        break;
    case kFollowTag:
        followAction();
        break;
    case kFavouriteTag:
        favouriteAction();
        break;
    case kLikeTag:
        likeAction();
        break;
    default:
        break;
    }
}

void BabyShowDetailHeaderView::likeAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_detail_like", std::nullopt);
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const int64_t recordId = m_model->sid;
    LuMoShowResource::likeLuMoShowWithRecordId(recordId, nullptr, [weak, recordId](bool success, std::optional<std::string> text) {
        auto header = weak.lock();
        // The id taken before the request is compared with the current one, so a reply that
        // arrives after the header was given another show can't change that show's count.
        if (!success || !text || !header || !header->m_model || header->m_model->sid != recordId)
            return;
        // "-1" in a successful reply means the user had already liked the show. Any other text is
        // read as the new total, so this test must come before the parsing.
        if (*text == "-1") {
            HudHelper::showMessage(kAlreadyLiked, header);
            return;
        }
        try {
            // stoi throws on text that isn't a number or is out of range; either way the model,
            // heart and strip stay as they were.
            header->m_model->likeCount = std::stoi(*text);
        } catch (const std::exception&) {
            return;
        }
        header->m_model->liked = true;
        header->showLikeCount();
        // The user's own picture joins the end of the strip.
        auto me = std::make_shared<GenLuMoShowLikeDto>();
        // Without an account profile the entry is still added, and its picture falls back to the
        // default avatar.
        if (auto account = CloudManager::sharedInstance().currentAccount(); account && account->userProfile) {
            me->pictrue = account->userProfile->picture;
            me->userId = account->userProfile->userId;
        }
        // The likers are redrawn after showLikeCount because the new number may be wider, for
        // example going from 99 to 100, which moves the pictures and may leave room for fewer.
        auto likers = header->m_likers;
        likers.push_back(me);
        header->refreshLikeViewWithArray(likers);
    });
}

void BabyShowDetailHeaderView::followAction()
{
    if (!m_model || m_followed || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    CloudManager::sharedInstance().asyncPutAddFocusByattentionUserId(m_model->senderId, [weak](bool success, CMErrorPtr) {
        auto header = weak.lock();
        if (!success || !header)
            return;
        // The event is recorded after success here, whereas likeAction records it before sending.
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addattention", std::nullopt);
        HudHelper::showMessage("关注成功", platform::UIApplication::sharedApplication().keyWindow());
        header->m_followed = true;
        // The flag is cleared in the model as well, so anything else holding the same show sees
        // the follow.
        if (header->m_model)
            header->m_model->fans = false;
        header->m_focusBtn->setHidden(true);
    });
}

void BabyShowDetailHeaderView::favouriteAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    // The direction is fixed before the request goes out, so the reply sets the state that was
    // asked for instead of flipping whatever the model holds by then.
    const bool adding = !m_model->favourite;
    auto done = [weak, adding](bool success, std::optional<std::string>) {
        auto header = weak.lock();
        if (!success || !header || !header->m_model)
            return;
        header->m_model->favourite = adding;
        header->showFavourite();
        HudHelper::showMessage(adding ? "收藏成功" : "已取消收藏", header);
    };
    if (adding)
        LuMoShowResource::setRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
    else
        LuMoShowResource::removeRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
}

void BabyShowDetailHeaderView::reportBtnAction(CGPoint point)
{
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    auto menu = LumoPopoverView::initWithPoint(point, { "举报" }, { "icon_report_action" });
    // The menu has a single row, so the chosen index carries no information.
    menu->selectRowAtIndex = [weak](int64_t) {
        if (auto header = weak.lock())
            header->reportAction();
    };
    menu->show();
}

void BabyShowDetailHeaderView::reportAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    ReportResource::reportWithReportType("BABYSHOW", m_model->sid, nullptr, [weak](bool success, std::optional<std::string>) {
        if (auto header = weak.lock(); header && success)
            HudHelper::showMessage("举报成功", header);
    });
}

void BabyShowDetailHeaderView::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    switch (type) {
    case AutoLinkTypeURL:
        if (urlTapActionHandler)
            urlTapActionHandler(link);
        break;
    case AutoLinkTypeEmail:
    case AutoLinkTypePoundSign:
        // The handler gets the label from the model, not the tapped link, so it arrives without
        // the # signs that linkText adds.
        if (m_model && !m_model->label.empty() && labelTapActionHandler)
            labelTapActionHandler(m_model->label);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone: {
        // Text that was detected as a phone number but can't be dialled is dropped without an
        // alert.
        if (!dialableNumber(link))
            break;
        // The callback copies the link and needs nothing from the header, so the call can still be
        // placed if the header has gone while the alert was open.
        platform::CustomAlertView::make(std::nullopt, link, localizedString("Cancel"), localizedString("Call"), [link](bool cancelled, long) {
            if (!cancelled)
                dialPhoneNumber(link);
        })->show();
        break;
    }
    default:
        break;
    }
}

}
