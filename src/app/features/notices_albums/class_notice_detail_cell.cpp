/*
 * Draws one reply as a table row and measures its height. configureModel fills the views made by
 * initialize and asks for a layout, and layoutSubviews then places them by the widths of their
 * current texts. heightForCellWithModel needs no cell, so it repeats the layout's numbers: font
 * size 13, the shared contentWidth and the fixed margins have to change in both places together.
 * The avatar comes in later and is matched to the row by its address.
 */
#include "app/features/notices_albums/class_notice_detail_cell.h"

#include "app/common/app_image.h"
#include "app/features/notices_albums/notices_support.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "kit/colors.h"

#include "platform/media/image_loader.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

// The user type whose names are drawn orange, for the sender as well as for the answered member.
constexpr int64_t kTeacherUserType = 2;

std::shared_ptr<platform::UILabel> makeLabel(double size)
{
    auto label = std::make_shared<platform::UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    return label;
}

// Measured with 1000 points of room, so that a name or a time of usual length stays on one line
// and gives its natural width.
double labelWidth(const std::string& text, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, 1000, fontSize).width;
}

// The reply text's width in a row of the given width: from 10 right of the
// avatar to 10 inside the row. The row's height is measured at the width
// the text is drawn at, so the row holds the lines its label draws, no
// more: a narrower measure would leave a blank band under a text whose
// last line fits the label but not the measure.
double contentWidth(double rowWidth)
{
    // 50 on the left for margin, avatar and gap, and 10 on the right: a row of 375 leaves 315 for
    // the text.
    return rowWidth - 60;
}

}

void ClassNoticeDetailCell::initialize()
{
    m_headerBtn = std::make_shared<platform::UIButton>();
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    // The cell owns the button, so a strong pointer in the action would keep the cell alive for
    // good.
    std::weak_ptr<ClassNoticeDetailCell> weak = std::static_pointer_cast<ClassNoticeDetailCell>(shared_from_this());
    m_headerBtn->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->headerClick();
    }, platform::UIControlEventTouchUpInside);
    m_nameLabel = makeLabel(13);
    m_replyLabel = makeLabel(13);
    // Set once; configureModel only shows or hides this label.
    m_replyLabel->setText("回复：");
    m_replyUserLabel = makeLabel(13);
    m_timeLabel = makeLabel(11);
    m_timeLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_contentLabel = makeLabel(13);
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_headerBtn, m_nameLabel, m_replyLabel,
             m_replyUserLabel, m_timeLabel, m_contentLabel })
        contentView()->addSubview(view);
}

void ClassNoticeDetailCell::configureModel(const std::shared_ptr<void>& model)
{
    // The cast is unchecked: the untyped model has to be a ClassMomentReply.
    configureModel(std::static_pointer_cast<ClassMomentReply>(model));
}

void ClassNoticeDetailCell::configureModel(const std::shared_ptr<ClassMomentReply>& model)
{
    m_model = model;
    if (!model)
        return;
    // The default picture goes in first, so a reused row does not show the previous sender while
    // the new avatar loads or when there is none.
    m_headerBtn->setImage(appImageNamed("parent_default_header"), platform::UIControlStateNormal);
    auto address = MyHelper::createImageUrl(model->senderPicture, 4);
    // Also set when there is no address: the empty value no longer matches a load still running
    // for the row's previous reply.
    m_pictureAddress = address.value_or("");
    if (address) {
        std::weak_ptr<ClassNoticeDetailCell> weak = std::static_pointer_cast<ClassNoticeDetailCell>(shared_from_this());
        platform::ImageLoader::shared().loadImage(*address, ImageLoaderOptions::RetryFailed, [weak, wanted = *address](const platform::ImagePtr& image) {
            auto cell = weak.lock();
            // Drops the picture when the cell is gone, the load gave no image, or the row has
            // moved on to another address.
            if (!cell || !image || cell->m_pictureAddress != wanted)
                return;
            cell->m_headerBtn->setImage(platform::UIImage::imageWithImage(*image), platform::UIControlStateNormal);
        });
    }
    m_nameLabel->setText(model->senderName);
    // A replyId of 0 marks a comment on the notice itself; the "回复：" part is then hidden.
    const bool answers = model->replyId != 0;
    m_replyLabel->setHidden(!answers);
    m_replyUserLabel->setHidden(!answers);
    if (answers) {
        m_replyUserLabel->setText(model->replyName);
        m_replyUserLabel->setTextColor(model->replyUserType == kTeacherUserType ? kOrangeColor : kDarkTextColor);
    }
    // Both colours are assigned explicitly, because a reused row still has the colour of its last
    // reply.
    m_nameLabel->setTextColor(model->userType == kTeacherUserType ? kOrangeColor : kDarkTextColor);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(model->updateTime), 4));
    m_contentLabel->setText(model->content);
    setNeedsLayout();
}

double ClassNoticeDetailCell::heightForCellWithModel(const ClassMomentReply& model)
{
    const double width = contentWidth(platform::UIScreen::mainScreen().bounds().size.width);
    // The 40 are 10 above the name, 15 for the name line, 5 between and 10 below the text; a text
    // 32 high makes a row of 72.
    return MyHelper::textFrameWithString(model.content, static_cast<float>(width), 13).height + 40;
}

void ClassNoticeDetailCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    m_headerBtn->setFrame(CGRect(10, 10, 30, 30));
    // The time is placed first, since its left edge limits the names.
    const double timeWidth = labelWidth(m_timeLabel->text(), 11);
    m_timeLabel->setFrame(CGRect(width - 10 - timeWidth, 10, timeWidth, 15));
    // The first line sizes to its texts but ends 5 before the time: a long
    // name is cut with "…" there rather than run under the time. With
    // "回复：" the two names share what is left, neither cut below half of
    // it while the other is longer.
    const double replyWidth = labelWidth("回复：", 13);
    double nameWidth = labelWidth(m_nameLabel->text(), 13);
    // A hidden label may still hold the name from an earlier reply, so it must count as 0.
    double replyUserWidth = m_replyUserLabel->isHidden() ? 0 : labelWidth(m_replyUserLabel->text(), 13);
    // The names start at 50. In a row of 375 with a time 60 wide, the time begins at 305, which
    // leaves 250.
    double room = m_timeLabel->frame().minX() - 5 - 50;
    if (!m_replyLabel->isHidden())
        room -= 5 + replyWidth;
    // In a very narrow row the subtraction can go below zero, which must not become a width.
    room = std::max(0.0, room);
    // With 206 to share, names of 60 and 180 become 60 and 146, while 180 and 150 both become 103.
    if (nameWidth + replyUserWidth > room) {
        const double half = room / 2;
        if (nameWidth <= half)
            replyUserWidth = room - nameWidth;
        else if (replyUserWidth <= half)
            nameWidth = room - replyUserWidth;
        else
            nameWidth = replyUserWidth = half;
    }
    m_nameLabel->setFrame(CGRect(50, 10, nameWidth, 15));
    m_replyLabel->setFrame(CGRect(m_nameLabel->frame().maxX() + 5, 10, replyWidth, 15));
    m_replyUserLabel->setFrame(CGRect(m_replyLabel->frame().maxX(), 10, replyUserWidth, 15));
    const double textWidth = contentWidth(width);
    m_contentLabel->setFrame(CGRect(50, m_nameLabel->frame().maxY() + 5, textWidth,
        MyHelper::textFrameWithString(m_contentLabel->text(), static_cast<float>(textWidth), 13).height));
}

void ClassNoticeDetailCell::headerClick()
{
    // Does nothing before a model is set or when nobody has assigned the callback.
    if (m_model && openUserHomePage)
        openUserHomePage(m_model->senderId);
}

}
