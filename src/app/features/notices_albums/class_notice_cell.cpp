/*
 * Draws one notice as a bordered card with a title, time, optional cover and text, and a bottom
 * row with the comment count and a prompt. The views are built once, filled again for each model,
 * and placed from top to bottom at layout. The row height is computed separately from the model
 * alone, so its gaps and limits must change together with those in layoutSubviews.
 */
#include "app/features/notices_albums/class_notice_cell.h"

#include "app/common/app_image.h"
#include "app/features/notices_albums/notices_support.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

double coverHeight()
{
    // The 30 is the card's 5 margin and 10 inset on both sides, and the cover is 16:9. A width of
    // 320 gives 290 * 9 / 16, about 163.
    return (noticesScreenWidth() - 30) * 9 / 16;
}

double measuredHeight(const std::string& text, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(noticesScreenWidth() - 30), fontSize).height;
}

}

// Meant to run once per cell: a second call would add a second card over the first.
void ClassNoticeCell::initialize()
{
    m_bgView = std::make_shared<platform::UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->layer().cornerRadius = 3;
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor::blackColor().colorWithAlphaComponent(0.1);
    // Keeps the cover and the corner tag inside the rounded corners.
    m_bgView->setClipsToBounds(true);
    contentView()->addSubview(m_bgView);

    m_titleLabel = std::make_shared<platform::UILabel>();
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(15));
    m_titleLabel->setNumberOfLines(0);
    m_timeLabel = std::make_shared<platform::UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_picView = std::make_shared<platform::UIImageView>();
    m_picView->setClipsToBounds(true);
    m_picView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_contentLabel = std::make_shared<platform::UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(14));
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_lineView = std::make_shared<platform::UIView>();
    m_lineView->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.15));
    m_commentCountLabel = std::make_shared<platform::UILabel>();
    m_commentCountLabel->setFont(UIFont::systemFontOfSize(13));
    m_arrowView = std::make_shared<platform::UIImageView>(appImageNamed("arrow_normal"));
    m_arrowView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    m_promptLabel = std::make_shared<platform::UILabel>();
    m_promptLabel->setFont(UIFont::systemFontOfSize(13));
    m_promptLabel->setText("立即查看");
    m_schoolNoticeTag = std::make_shared<platform::UIImageView>(appImageNamed("school_notice_tag"));
    m_schoolNoticeTag->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    // Later views lie on top, so the school tag, added last, covers whatever shares its corner.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_titleLabel, m_timeLabel, m_picView,
             m_contentLabel, m_lineView, m_commentCountLabel, m_arrowView, m_promptLabel, m_schoolNoticeTag })
        m_bgView->addSubview(view);
}

void ClassNoticeCell::configureModel(const std::shared_ptr<void>& model)
{
    // The cast is unchecked, so the caller must pass a ClassMomentProfile.
    configureModel(std::static_pointer_cast<ClassMomentProfile>(model));
}

void ClassNoticeCell::configureModel(const std::shared_ptr<ClassMomentProfile>& model)
{
    m_classMomentProfile = model;
    if (!model)
        return;
    // Each flag is set both ways, so a reused cell does not keep the hidden state of its last
    // notice. A classId of 0 brings out the school tag.
    m_picView->setHidden(model->cover.empty());
    m_contentLabel->setHidden(model->content.empty());
    m_schoolNoticeTag->setHidden(model->classId != 0);
    m_titleLabel->setText(model->title);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(model->updateTime), 4));
    m_commentCountLabel->setText("评论 : " + std::to_string(model->replyCount));
    // Without a cover the earlier picture stays in the view, which is hidden by then.
    if (!model->cover.empty())
        UIImageViewExpandWebCache::setImageWithURL(m_picView, MyHelper::createImageUrl(model->cover, 1), appImageNamed("placeholder"));
    m_contentLabel->setText(model->content);
    setNeedsLayout();
}

double ClassNoticeCell::heightForCellWithModel(const ClassMomentProfile& model)
{
    // The 90 adds up 10 around the card, 10 above the title, 5 and 15 for the time, 10 before the
    // line and 40 for the bottom row. A title measured at 18 counts as 20, so a notice with
    // neither cover nor text is 110 high.
    double height = std::max(measuredHeight(model.title, 15), 20.0) + 90;
    if (!model.cover.empty())
        height += coverHeight() + 10;
    // Long text is cut at the same limit as in layoutSubviews; without that the row and the card's
    // content would differ.
    if (!model.content.empty())
        height += std::min(measuredHeight(model.content, 14), kMaxContentHeight) + 10;
    return height;
}

void ClassNoticeCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    // The lower bound keeps the card from getting a negative height while the cell is still tiny.
    m_bgView->setFrame(CGRect(5, 5, content.width() - 10, std::max(content.height() - 10, 20.0)));
    const double inner = m_bgView->bounds().width() - 20;
    // Before a model is set, title and text count as empty.
    const std::string title = m_classMomentProfile ? m_classMomentProfile->title : std::string();
    const std::string text = m_classMomentProfile ? m_classMomentProfile->content : std::string();
    // The title takes the height its own bold face sets it in; the row's
    // height measures it regular.
    m_titleLabel->setFrame(CGRect(10, 10, inner, title.empty() ? 0 : m_titleLabel->sizeThatFits({ inner, 0 }).height));
    m_timeLabel->setFrame(CGRect(10, m_titleLabel->frame().maxY() + 5, inner, 15));
    // Placed even when hidden; the lines below then skip it and measure from the time.
    m_picView->setFrame(CGRect(10, m_timeLabel->frame().maxY() + 10, inner, coverHeight()));
    // The text and the line follow whichever of time, cover and text show.
    const double textTop = (m_picView->isHidden() ? m_timeLabel->frame().maxY() : m_picView->frame().maxY()) + 10;
    const double textHeight = std::min(MyHelper::textFrameWithString(text, static_cast<float>(inner), 14).height, kMaxContentHeight);
    m_contentLabel->setFrame(CGRect(10, textTop, inner, textHeight));
    double lineTop = m_contentLabel->frame().maxY() + 10;
    // Hidden text must not leave its gap behind. If the time ends at 50 and there is no cover, the
    // empty text would start at 60 and push the line to 70; this puts the line at 60.
    if (m_contentLabel->isHidden())
        lineTop = (m_picView->isHidden() ? m_timeLabel->frame().maxY() : m_picView->frame().maxY()) + 10;
    m_lineView->setFrame(CGRect(10, lineTop, inner, 0.5));
    const double bgWidth = m_bgView->bounds().width();
    // Centred in the 40 high bottom row: 12.5 above, 15 of arrow, 12.5 below.
    m_arrowView->setFrame(CGRect(bgWidth - 15 - 10, m_lineView->frame().maxY() + 12.5, 10, 15));
    const double promptWidth = MyHelper::textFrameWithString("立即查看", 200, 13).width;
    // Laid out from right to left: the prompt ends 5 before the arrow, and the comment count takes
    // what is left up to the prompt.
    m_promptLabel->setFrame(CGRect(m_arrowView->frame().minX() - 5 - promptWidth, m_lineView->frame().maxY(), promptWidth, 40));
    m_commentCountLabel->setFrame(CGRect(10, m_lineView->frame().maxY(), m_promptLabel->frame().minX() - 10, 40));
    m_schoolNoticeTag->setFrame(CGRect(bgWidth - 40, 0, 40, 40));
}

}
