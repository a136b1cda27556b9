/*
 * Shows a row with an icon, a title, a text and a fixed preview line, and works out how tall that
 * row must be. configureProfile() fills the labels and asks for a layout, and layoutSubviews()
 * then measures the texts and stacks the frames. heightForCellWithModel() adds up the same margins
 * and font sizes without a cell, so a change to one has to be made in the other.
 */
#include "app/common/share/recommend_share_cell.h"

#include "app/common/app_image.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

RecommendShareCell::RecommendShareCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

void RecommendShareCell::initialize()
{
    // The y of 0 is provisional; layoutSubviews() centres the icon once the row height is known.
    m_icon = UIView::make<UIImageView>(CGRect(10, 0, 35, 40));
    m_icon->setImage(appImageNamed("Recommend_sharemoneyicon"));
    m_titleLabel = UIView::make<UILabel>();
    // Sizes 14 and 13 here have to match the sizes passed to textFrameWithString(), or the
    // measured heights will not fit the text.
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(14));
    m_titleLabel->setNumberOfLines(0);
    m_contentLabel = UIView::make<UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(13));
    m_contentLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_contentLabel->setNumberOfLines(0);
    m_previewLabel = UIView::make<UILabel>();
    m_previewLabel->setFont(UIFont::systemFontOfSize(13));
    m_previewLabel->setTextColor(UIColor::darkGrayColor());
    m_previewLabel->setText(kPreviewText);
    m_arrow = UIView::make<UIImageView>();
    m_arrow->setImage(appImageNamed("arrow_normal"));
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_icon, m_titleLabel, m_contentLabel, m_previewLabel, m_arrow })
        contentView()->addSubview(view);
}

void RecommendShareCell::configureModel(const std::shared_ptr<void>& model)
{
    // The void pointer carries no type, so the cast is unchecked: callers must pass a
    // UserBonusProfile or null.
    configureProfile(std::static_pointer_cast<UserBonusProfile>(model));
}

void RecommendShareCell::configureProfile(const std::shared_ptr<UserBonusProfile>& profile)
{
    m_titleLabel->setText(profile ? profile->recommendTitle : std::string());
    m_contentLabel->setText(profile ? profile->recommendContent : std::string());
    // The label frames depend on the length of the texts, so a reused cell needs a new layout.
    setNeedsLayout();
}

double RecommendShareCell::heightForCellWithModel(const std::shared_ptr<UserBonusProfile>& profile)
{
    // 65 is the 55 left of the text (10 + 35 + 10) plus 10 on its right, as in layoutSubviews().
    const auto width = static_cast<float>(UIScreen::mainScreen().bounds().width() - 65);
    // Covers 10 above the title, two gaps of 5, the preview line of 15 and 10 below it. A title of
    // 17 and a text of 32 give 94.
    double height = 45;
    if (profile && !profile->recommendTitle.empty())
        height += MyHelper::textFrameWithString(profile->recommendTitle, width, 14).height;
    if (profile && !profile->recommendContent.empty())
        height += MyHelper::textFrameWithString(profile->recommendContent, width, 13).height;
    // Takes effect when both texts are empty: 45 becomes 50, leaving 5 above and below the icon of
    // 40.
    return std::max(height, 50.0);
}

void RecommendShareCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    m_icon->setFrame(CGRect(10, (bounds.height() - 40) / 2, 35, 40));
    const double left = 10 + 35 + 10;
    const double width = std::max(0.0, bounds.width() - left - 10);
    // An empty text counts as height 0 without being measured, the same rule as in
    // heightForCellWithModel().
    const auto titleHeight = m_titleLabel->text().empty() ? 0.0
        : MyHelper::textFrameWithString(m_titleLabel->text(), static_cast<float>(width), 14).height;
    m_titleLabel->setFrame(CGRect(left, 10, width, titleHeight));
    const auto contentHeight = m_contentLabel->text().empty() ? 0.0
        : MyHelper::textFrameWithString(m_contentLabel->text(), static_cast<float>(width), 13).height;
    m_contentLabel->setFrame(CGRect(left, 10 + titleHeight + 5, width, contentHeight));
    const double previewTop = 10 + titleHeight + 5 + contentHeight + 5;
    const double arrowWidth = 8;
    // The last line is placed from the right edge: at width 375 the arrow starts at 347 and the
    // preview text ends at 342.
    m_arrow->setFrame(CGRect(bounds.width() - 20 - arrowWidth, previewTop, arrowWidth, 15));
    const double previewWidth = MyHelper::textFrameWithString(kPreviewText, 200, 13).width;
    m_previewLabel->setFrame(CGRect(bounds.width() - 20 - arrowWidth - 5 - previewWidth, previewTop, previewWidth, 15));
}

}
