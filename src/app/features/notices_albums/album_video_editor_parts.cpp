/*
 * Builds the two custom views of the video album editor: the row with the video's cover and the
 * bar with the record and keyboard buttons. Each is made by a static function that constructs the
 * object and then calls build(), because build() needs shared_from_this, which works only once a
 * shared_ptr owns the object. Taps are passed on through public std::function members that the
 * owner sets, and the frames are set in layoutSubviews.
 */
#include "app/features/notices_albums/album_video_editor_parts.h"

#include "app/common/app_image.h"
#include "app/features/notices_albums/notices_support.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

namespace sprout {

// Leaves the view members null; only cellWithTableView goes on to build(), so cells should come
// from there.
EditAlbumVedioCell::EditAlbumVedioCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<EditAlbumVedioCell> EditAlbumVedioCell::cellWithTableView(platform::UITableView& tableView)
{
    // A reused cell still carries the handlers and picture of its last use, so the caller must set
    // them again. If nothing comes back, or a cell of another class, a new one is made.
    if (auto reused = std::dynamic_pointer_cast<EditAlbumVedioCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    auto cell = std::make_shared<EditAlbumVedioCell>(platform::UITableViewCellStyle::Default, kReuseIdentifier);
    cell->build();
    return cell;
}

// Must run once per cell, before setCommentImage or layoutSubviews, which use the views without a
// null check.
void EditAlbumVedioCell::build()
{
    contentView()->setBackgroundColor(UIColor::white(0.957));
    m_vedioImageView = std::make_shared<platform::UIImageView>();
    m_vedioImageView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_vedioImageView->setClipsToBounds(true);
    m_shadeView = std::make_shared<platform::UIView>();
    m_shadeView->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.2));
    m_playImageView = std::make_shared<platform::UIImageView>(appImageNamed("ic_video_play"));
    m_playTintlabel = std::make_shared<platform::UILabel>();
    m_playTintlabel->setText("点击播放");
    m_playTintlabel->setFont(platform::UIFont::systemFontOfSize(12));
    m_playTintlabel->setTextColor(UIColor::whiteColor());
    m_playTintlabel->setTextAlignment(platform::NSTextAlignment::Center);
    // The handlers are stored in views the cell owns; a shared pointer in them would keep the cell
    // alive for good.
    std::weak_ptr<EditAlbumVedioCell> weak = std::static_pointer_cast<EditAlbumVedioCell>(shared_from_this());
    // Looks up commentImgVHandle at the time of the tap, so it may be set or replaced after
    // build(); an empty one is ignored.
    auto play = [weak] {
        if (auto cell = weak.lock(); cell && cell->commentImgVHandle)
            cell->commentImgVHandle();
    };
    // The shade lies over the picture: it takes the tap for the whole cover.
    m_shadeView->onTap = play;
    m_shadeView->setAccessibilityIdentifier("albumVideoCover");
    // The mark and the text lie above the shade, so they give up their touches to let a tap there
    // reach it.
    m_playImageView->setUserInteractionEnabled(false);
    m_playTintlabel->setUserInteractionEnabled(false);
    m_deleteBtn = std::make_shared<platform::UIButton>();
    m_deleteBtn->setBackgroundImage(appImageNamed("CommentImageView_delete"), platform::UIControlStateNormal);
    m_deleteBtn->setAlpha(0.8);
    m_deleteBtn->setAccessibilityIdentifier("albumVideoDelete");
    m_deleteBtn->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock(); cell && cell->deleteImgHandle)
            cell->deleteImgHandle();
    }, platform::UIControlEventTouchUpInside);
    // Later views lie on top: the picture, then its shade, then the mark and text.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_vedioImageView, m_shadeView, m_playImageView,
             m_playTintlabel, m_deleteBtn })
        contentView()->addSubview(view);
}

void EditAlbumVedioCell::setCommentImage(const platform::UIImagePtr& image)
{
    m_vedioImageView->setImage(image);
}

// The mark is centred across the 80 wide cover, 15 + 50 + 15. It ends at 62 and the text at 77,
// still inside the cover's lower edge at 82. The remove button follows the right edge of the row,
// not that of the cover.
void EditAlbumVedioCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGRect cover(2, 2, 80, 80);
    m_vedioImageView->setFrame(cover);
    m_shadeView->setFrame(cover);
    m_playImageView->setFrame(CGRect(cover.minX() + 15, cover.minY() + 10, 50, 50));
    m_playTintlabel->setFrame(CGRect(cover.minX(), m_playImageView->frame().maxY(), cover.width(), 15));
    m_deleteBtn->setFrame(CGRect(contentView()->bounds().width() - 20, 0, 20, 20));
}

// Use this rather than the constructor, which leaves the buttons null.
std::shared_ptr<EditAudioToolBarView> EditAudioToolBarView::initWithFrame(const CGRect& frame)
{
    auto bar = std::make_shared<EditAudioToolBarView>(frame);
    bar->build();
    return bar;
}

EditAudioToolBarView::EditAudioToolBarView(const CGRect& frame)
    : UIView(frame)
{
}

void EditAudioToolBarView::build()
{
    setBackgroundColor(kGroupedTableBackgroundColor);
    // Weak for the same reason as in the cell: the buttons belong to the bar and keep these
    // handlers.
    std::weak_ptr<EditAudioToolBarView> weak = std::static_pointer_cast<EditAudioToolBarView>(shared_from_this());
    m_vedioBtn = std::make_shared<platform::UIButton>();
    m_vedioBtn->setImage(appImageNamed("vedio_ablum_logo"), platform::UIControlStateNormal);
    m_vedioBtn->setAccessibilityIdentifier("vedioBtn");
    m_vedioBtn->addTarget([weak](platform::UIControl&) {
        if (auto bar = weak.lock(); bar && bar->sendAlbumVedioBlock)
            bar->sendAlbumVedioBlock();
    }, platform::UIControlEventTouchUpInside);
    m_emotionBtn = std::make_shared<platform::UIButton>();
    m_emotionBtn->setImage(appImageNamed("ToolViewEmotion"), platform::UIControlStateNormal);
    m_emotionBtn->setAccessibilityIdentifier("EmotionBtn");
    m_emotionBtn->addTarget([weak](platform::UIControl&) {
        if (auto bar = weak.lock())
            bar->changeKeyboard();
    }, platform::UIControlEventTouchUpInside);
    addSubview(m_vedioBtn);
    addSubview(m_emotionBtn);
}

void EditAudioToolBarView::setVedioBtnEnable(bool enable)
{
    m_vedioBtn->setEnabled(enable);
}

// Flips the state first, so the picture and the callback both go by the new choice; the first tap
// passes true. The button's picture stands for the keyboard that the next tap brings back.
void EditAudioToolBarView::changeKeyboard()
{
    m_usingEmotion = !m_usingEmotion;
    m_emotionBtn->setImage(appImageNamed(m_usingEmotion ? "topic_keyboardbutton_background" : "topic_emoticonbutton_background"),
        platform::UIControlStateNormal);
    if (changeKeyboardCallBack)
        changeKeyboardCallBack(m_usingEmotion);
}

// Both buttons stand 5 above the bottom edge; in a bar 44 high their top is at 4. The second
// starts at 45, 5 after the first ends.
void EditAudioToolBarView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double top = bounds().height() - 5 - 35;
    m_vedioBtn->setFrame(CGRect(5, top, 35, 35));
    m_emotionBtn->setFrame(CGRect(45, top, 35, 35));
}

}
