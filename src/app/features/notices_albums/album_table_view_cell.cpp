/*
 * Fills and lays out one row of the album list, and works out a row's height without needing a
 * cell. The views are made in initialize; configureModel puts an album's data into them and
 * rebuilds the pictures, and layoutSubviews places them from the stored model and measured text.
 * heightForCellWithModel is static and has to agree with the arithmetic of layoutSubviews, so the
 * two must change together. Both take text and picture sizes from the same helpers, which depend
 * on the screen width.
 */
#include "app/features/notices_albums/album_table_view_cell.h"

#include "app/common/app_image.h"
#include "app/features/notices_albums/notices_support.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <algorithm>
#include <cstdio>

namespace sprout {

namespace {

// Distance from one thumbnail's left or top edge to the next. It exceeds albumThumbSide by the
// gap: 75 against 70 on a screen 320 wide, 150 against 140 at 640.
double albumThumbPitch()
{
    return 75 * noticesScreenWidth() / 320;
}

double albumThumbSide()
{
    return 70 * noticesScreenWidth() / 320;
}

// Height of a 16:9 cover whose width is the screen less 75; a screen 395 wide gives 320 by 180.
// configureModel builds the cover with the same width.
double albumVideoHeight()
{
    return (noticesScreenWidth() - 75) * 9 / 16;
}

// Counts below 10000 are written out, larger ones in units of 10000 with one decimal: 9999 stays
// "9999", 12345 becomes "1.2万".
std::string albumCount(int64_t count)
{
    if (count < 10000)
        return std::to_string(count);
    // Even the largest int64_t leaves only 15 digits before the point, so 32 bytes hold the text.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(count) / 10000);
    return text;
}

// Height of the text at size 14, capped at 60 to go with the label's limit of three lines. The
// width and font size here must match those given to m_contentLabel, or the text is cut or leaves
// a gap.
double albumTextHeight(const std::string& text)
{
    return std::min(MyHelper::textFrameWithString(text, static_cast<float>(noticesScreenWidth() - 80), 14).height, 60.0);
}

}

void AlbumTableViewCell::initialize()
{
    m_userHeader = std::make_shared<platform::UIImageView>();
    m_userHeader->layer().cornerRadius = 3;
    m_userHeader->setClipsToBounds(true);
    m_nameLabel = std::make_shared<platform::UILabel>();
    m_nameLabel->setFont(UIFont::boldSystemFontOfSize(15));
    m_nameLabel->setTextColor(kOrangeColor);
    m_timeLabel = std::make_shared<platform::UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(13));
    m_timeLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_contentLabel = std::make_shared<platform::UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(14));
    m_contentLabel->setNumberOfLines(3);
    m_pictureBgView = std::make_shared<platform::UIView>();
    m_sumLabel = std::make_shared<platform::UILabel>();
    m_sumLabel->setFont(UIFont::systemFontOfSize(12));
    m_sumLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_commentCountLabel = std::make_shared<platform::UILabel>();
    m_commentCountLabel->setFont(UIFont::systemFontOfSize(12));
    m_commentCountLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_promptLabel = std::make_shared<platform::UILabel>();
    m_promptLabel->setFont(UIFont::systemFontOfSize(13));
    m_promptLabel->setText("立即查看");
    m_arrowView = std::make_shared<platform::UIImageView>(appImageNamed("arrow_normal"));
    m_arrowView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    // The element type is spelled out because the members point to different view classes.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_userHeader, m_nameLabel, m_timeLabel,
             m_contentLabel, m_pictureBgView, m_sumLabel, m_commentCountLabel, m_promptLabel, m_arrowView })
        contentView()->addSubview(view);
}

// Builds the text under the pictures, leaving out a part whose count is below 1. 12000 likes and 3
// replies give "1.2万赞 3回复"; with neither the result is empty, which configureModel uses to hide
// the label.
std::string AlbumTableViewCell::countLine(int64_t likeCount, int64_t replyCount)
{
    std::string line;
    if (likeCount >= 1)
        line += albumCount(likeCount) + "赞 ";
    if (replyCount >= 1)
        line += albumCount(replyCount) + "回复";
    return line;
}

// The cast is unchecked, so the caller must pass a ClassAlbumSimple or null.
void AlbumTableViewCell::configureModel(const std::shared_ptr<void>& model)
{
    configureModel(std::static_pointer_cast<ClassAlbumSimple>(model));
}

void AlbumTableViewCell::configureModel(const std::shared_ptr<ClassAlbumSimple>& model)
{
    m_model = model;
    // Pictures of the album shown before must go, or they would pile up in a reused cell. The loop
    // runs over a copy because removeFromSuperview changes the list of subviews.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>(m_pictureBgView->subviews()))
        view->removeFromSuperview();
    // With a null model the pictures are already cleared and layoutSubviews takes a text height of
    // 0.
    if (!model)
        return;
    UIImageViewExpandWebCache::setImageWithURL(m_userHeader, MyHelper::createImageUrl(model->senderPicture, 4), appImageNamed("parent_default_header"));
    m_nameLabel->setText(model->senderName);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(model->updateTime), 4));
    m_contentLabel->setText(model->content);
    // The total is reset for each album, since only the photo branch below shows it again.
    m_sumLabel->setText("");
    m_sumLabel->setHidden(true);
    if (model->albumType == kVideoAlbum) {
        const double width = noticesScreenWidth() - 75;
        const double height = albumVideoHeight();
        auto cover = std::make_shared<platform::UIImageView>(CGRect(0, 0, width, height));
        UIImageViewExpandWebCache::setImageWithURL(cover, MyHelper::createImageUrl(model->cover, 0), appImageNamed("banner_plaveholder.jpg"));
        auto shade = std::make_shared<platform::UIView>(CGRect(0, 0, width, height));
        shade->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.1));
        auto play = std::make_shared<platform::UIImageView>(appImageNamed("ic_video_play"));
        // Half of the mark's 60 is taken off each middle coordinate, which centres it on the
        // cover.
        play->setFrame(CGRect(width / 2 - 30, height / 2 - 30, 60, 60));
        for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { cover, shade, play })
            m_pictureBgView->addSubview(view);
    } else {
        const double pitch = albumThumbPitch();
        const double side = albumThumbSide();
        // Fills rows of three from the left: index 4 is column 1 of row 1, so on a screen 320 wide
        // it lies at (75, 75).
        for (size_t i = 0; i < model->momentPictures.size(); ++i) {
            const auto& picture = model->momentPictures[i];
            auto thumb = std::make_shared<platform::UIImageView>(CGRect(pitch * static_cast<double>(i % 3), pitch * static_cast<double>(i / 3), side, side));
            thumb->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
            thumb->setClipsToBounds(true);
            // A null entry keeps its place in the grid and is loaded with an empty picture name.
            UIImageViewExpandWebCache::setImageWithURL(thumb, MyHelper::createImageUrl(picture ? picture->picture : std::string(), 3),
                appImageNamed("childshow_placeholder"));
            m_pictureBgView->addSubview(thumb);
        }
        // The total comes from pictureCount, not from the thumbnails at hand: 6 shows nothing, 9
        // shows "共9张照片".
        if (model->pictureCount > 6) {
            m_sumLabel->setText("共" + std::to_string(model->pictureCount) + "张照片");
            m_sumLabel->setHidden(false);
        }
    }
    const std::string counts = countLine(model->likeCount, model->replyCount);
    m_commentCountLabel->setText(counts);
    m_commentCountLabel->setHidden(counts.empty());
    // The name's width and the text's height depend on the new model, so the frames must be worked
    // out again.
    setNeedsLayout();
}

// The 110 covers what layoutSubviews puts around text and pictures: 40 above the text, 5 below it,
// 10 of space, 15 for the total and 40 for the bottom row. On a screen 320 wide, a text 34 high
// with four photos gives 34 + 110 + 145 = 289.
double AlbumTableViewCell::heightForCellWithModel(const ClassAlbumSimple& model)
{
    double height = albumTextHeight(model.content) + 110;
    // A photo album gets one row of thumbnails even with no pictures, and two rows from the fourth
    // on; there is no room for a third.
    if (model.albumType == kPictureAlbum)
        height += model.momentPictures.size() <= 3 ? albumThumbSide() : 2 * albumThumbSide() + 5;
    else if (model.albumType == kVideoAlbum)
        height += albumVideoHeight();
    return height;
}

// Places the name, text and pictures downwards from the top and the counts, total and prompt
// upwards from the bottom. The two halves meet properly only when the cell has the height from
// heightForCellWithModel.
void AlbumTableViewCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    m_userHeader->setFrame(CGRect(10, 10, 40, 40));
    const double nameWidth = MyHelper::textFrameWithString(m_nameLabel->text(), 200, 15).width;
    m_nameLabel->setFrame(CGRect(60, 10, nameWidth, 20));
    // The time takes what the name leaves, ending 20 before the right edge; a long name brings its
    // width down to 0, not below.
    m_timeLabel->setFrame(CGRect(m_nameLabel->frame().maxX() + 10, 10, std::max(content.width() - 20 - m_nameLabel->frame().maxX() - 10, 0.0), 20));
    const double textWidth = content.width() - 80;
    const double textHeight = m_model ? albumTextHeight(m_model->content) : 0;
    m_contentLabel->setFrame(CGRect(60, m_nameLabel->frame().maxY() + 10, textWidth, textHeight));
    const bool video = m_model && m_model->albumType == kVideoAlbum;
    const size_t thumbs = m_model ? m_model->momentPictures.size() : 0;
    const double gridHeight = video ? albumVideoHeight() : (thumbs <= 3 ? albumThumbSide() : 2 * albumThumbSide() + 5);
    m_pictureBgView->setFrame(CGRect(60, m_contentLabel->frame().maxY() + 5, content.width() - (video ? 70 : 100), gridHeight));
    m_commentCountLabel->setFrame(CGRect(60, content.height() - 40, textWidth - 80, 40));
    m_sumLabel->setFrame(CGRect(60, m_commentCountLabel->frame().minY() - 15, content.width() - 100, 15));
    // 12.5 above and below the 15 high arrow centre it in the 40 high bottom row.
    m_arrowView->setFrame(CGRect(content.width() - 20 - 10, content.height() - 12.5 - 15, 10, 15));
    // Measured with the text and font size set in initialize, so that the prompt ends 5 before the
    // arrow; change them together.
    const double promptWidth = MyHelper::textFrameWithString("立即查看", 200, 13).width;
    m_promptLabel->setFrame(CGRect(m_arrowView->frame().minX() - 5 - promptWidth, m_commentCountLabel->frame().minY(), promptWidth, 40));
}

}
