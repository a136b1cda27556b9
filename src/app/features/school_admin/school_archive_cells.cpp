/*
 * Lays out the rows of a school archive by hand, with frames computed from the screen width. A
 * constructor builds the subviews once, and a configure call then fills a post row and may run
 * again when the row is reused. The static height functions repeat the same arithmetic without a
 * cell, so a change to a frame usually needs the matching change there. Whether the add button
 * exists is fixed at construction; taps on the buttons end in a callback that the row's owner
 * assigns.
 */
#include "app/features/school_admin/school_archive_cells.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/archive_records.h"

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

// Handed to MyHelper::createImageUrl as its second argument, 2 for album covers and 1 for notice
// covers.
constexpr int kRuleAlbumCover = 2;
constexpr int kRuleNoticeCover = 1;
// Height of a notice cover as a share of its width. On a screen 375 wide the cover is 355 wide and
// 355 x 0.44 = 156.2 high.
constexpr double kArchiveCoverRatio = 0.44;


UIColor archiveTimeColor()
{
    return UIColor::rgb(156, 156, 156);
}

// The cast to double is exact for values up to 2^53.
std::string archiveTimeText(int64_t createTime)
{
    return DateHelper::formaterDate(static_cast<double>(createTime), 2);
}

// Comes without frame or target: the album row can place it at once, while the notice row has to
// wait until a post gives the row its height.
std::shared_ptr<platform::UIButton> makeArchivesButton()
{
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setTitle(std::string("设为园区档案"), platform::UIControlStateNormal);
    button->setTitleColor(kAccentColor, platform::UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(14));
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
    return button;
}

// Centred, its bottom on the bottom of a row of that height.
CGRect archivesButtonFrame(double rowHeight)
{
    return CGRect((kindergartenScreenWidth() - 100) / 2, rowHeight - 40, 100, 40);
}

// Serves the album row, whose image view stays visible even without a cover. The notice row hides
// its image view in that case and therefore does its own loading.
void loadArchiveCover(const std::shared_ptr<platform::UIImageView>& view, const std::string& cover, int rule)
{
    auto placeholder = appImageNamed(kKindergartenPlaceholder);
    if (cover.empty()) {
        view->setImage(placeholder);
        return;
    }
    UIImageViewExpandWebCache::setImageWithURL(view, MyHelper::createImageUrl(cover, rule), placeholder);
}

// Measures at size 12 and the width of the notice's text label, so font and width must change in
// both places. The cap keeps long posts short: a measured 28 stays 28, a measured 60 becomes 40.
double noticeTextHeight(const std::string& content)
{
    const double width = kindergartenScreenWidth() - 20;
    return std::min(40.0, MyHelper::textFrameWithString(content, static_cast<float>(width), 12).height);
}

}

// MARK: - RecordGeneralCell

RecordGeneralCell::RecordGeneralCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isAddArchives)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    configUI(isAddArchives);
}

void RecordGeneralCell::configUI(bool isAddArchives)
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    const double width = kindergartenScreenWidth();
    contentView()->setBackgroundColor(UIColor::whiteColor());
    const double frameHeight = 110;
    const CGRect album(10, 10, frameHeight * 1.1, frameHeight);
    auto background = std::make_shared<platform::UIImageView>(album);
    background->setImage(appImageNamed("school_album_bg"));
    contentView()->addSubview(background);

    // Lies inside the album frame: x from 18 to about 114 and y from 24 to 102, while the frame
    // spans 10 to 131 and 10 to 120.
    m_headerImgV = std::make_shared<platform::UIImageView>(CGRect(18, 24, 78 * 1.23, 78));
    m_headerImgV->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_headerImgV->setClipsToBounds(true);
    m_headerImgV->setImage(appImageNamed("about_us.png"));
    contentView()->addSubview(m_headerImgV);

    const double titleLeft = album.maxX() + 5;
    const double titleHeight = 50;
    // Centres the title 5 above the middle of the album: 10 + 55 - 5 - 25 = 35, so it spans 35 to
    // 85.
    const double titleTop = (album.origin.y + album.size.height / 2) - 5 - titleHeight / 2;
    // The title ends at width - 120, where the time label begins. The clamp avoids a negative
    // width on a screen narrower than 256, since titleLeft is 136.
    m_titleLabel = std::make_shared<platform::UILabel>(CGRect(titleLeft, titleTop, std::max(0.0, width - 120 - titleLeft), titleHeight));
    m_titleLabel->setFont(UIFont::systemFontOfSize(14));
    m_titleLabel->setNumberOfLines(0);
    contentView()->addSubview(m_titleLabel);

    m_timeLabel = std::make_shared<platform::UILabel>(CGRect(width - 10 - 110, titleTop + titleHeight - 10, 110, 30));
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(archiveTimeColor());
    m_timeLabel->setTextAlignment(platform::NSTextAlignment::Right);
    contentView()->addSubview(m_timeLabel);

    if (isAddArchives) {
        m_archivesBtn = makeArchivesButton();
        // The row height does not depend on the post, so the frame can be set once here: 170 - 40
        // = 130, which is 10 below the album's bottom edge at 120.
        m_archivesBtn->setFrame(archivesButtonFrame(cellHeightWithSureSchoolArchives(true)));
        // Captures plain this because the cell owns the button; a shared pointer to the cell in
        // the handler would make a cycle that keeps both alive.
        m_archivesBtn->addTarget([this](platform::UIControl&) { schoolArchivesAction(); }, platform::UIControlEventTouchUpInside);
        contentView()->addSubview(m_archivesBtn);
    }
}

// Leaves SchoolArchivesBlook as it is, so a reused row needs a new callback whenever the callback
// depends on the post.
void RecordGeneralCell::configCellWithSchoolArchivesModel(const SchoolArchivesModel& model, bool)
{
    m_titleLabel->setText("");
    m_timeLabel->setText("");
    m_titleLabel->setText(model.content);
    m_timeLabel->setText(archiveTimeText(model.createTime));
    loadArchiveCover(m_headerImgV, model.cover, kRuleAlbumCover);
}

double RecordGeneralCell::cellHeightWithSureSchoolArchives(bool isAddArchives)
{
    // 130 is the album's 110 with 10 above and below; the add button takes the other 40.
    return isAddArchives ? 170 : 130;
}

// Calling an empty std::function throws, so a tap does nothing until a callback is assigned.
void RecordGeneralCell::schoolArchivesAction()
{
    if (SchoolArchivesBlook)
        SchoolArchivesBlook();
}

// MARK: - ClassAnnouncementCell

ClassAnnouncementCell::ClassAnnouncementCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isAddArchives)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    configUI(isAddArchives);
}

// The labels and the image get no frames here, because their positions depend on whether the post
// has a cover and text.
void ClassAnnouncementCell::configUI(bool isAddArchives)
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(UIColor::whiteColor());
    m_titleLabel = std::make_shared<platform::UILabel>();
    m_titleLabel->setFont(UIFont::systemFontOfSize(14));
    contentView()->addSubview(m_titleLabel);
    m_timeLabel = std::make_shared<platform::UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(12));
    m_timeLabel->setTextColor(archiveTimeColor());
    m_timeLabel->setTextAlignment(platform::NSTextAlignment::Right);
    contentView()->addSubview(m_timeLabel);
    m_titleImgV = std::make_shared<platform::UIImageView>();
    m_titleImgV->setImage(appImageNamed("default_img.png"));
    m_titleImgV->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_titleImgV->setClipsToBounds(true);
    contentView()->addSubview(m_titleImgV);
    m_contentLabel = std::make_shared<platform::UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(12));
    m_contentLabel->setNumberOfLines(2);
    contentView()->addSubview(m_contentLabel);
    if (isAddArchives) {
        m_archivesBtn = makeArchivesButton();
        m_archivesBtn->addTarget([this](platform::UIControl&) { schoolArchivesAction(); }, platform::UIControlEventTouchUpInside);
        contentView()->addSubview(m_archivesBtn);
    }
}

void ClassAnnouncementCell::configCellWithSchoolArchivesModel(const SchoolArchivesModel& model, bool isAddArchives)
{
    const double width = kindergartenScreenWidth();
    m_titleLabel->setText("");
    m_timeLabel->setText("");
    // Needed for reuse: the branch for a post without text sets only the frame, so the previous
    // post's text would otherwise remain in the label.
    m_contentLabel->setText("");
    m_titleLabel->setFrame(CGRect(10, 0, std::max(0.0, width - 120 - 10), 30));
    m_timeLabel->setFrame(CGRect(width - 10 - 110, 0, 110, 30));

    double textTop = 30;
    if (!model.cover.empty()) {
        const double coverHeight = (width - 20) * kArchiveCoverRatio;
        m_titleImgV->setHidden(false);
        m_titleImgV->setFrame(CGRect(10, 30, width - 20, coverHeight));
        UIImageViewExpandWebCache::setImageWithURL(m_titleImgV, MyHelper::createImageUrl(model.cover, kRuleNoticeCover),
            appImageNamed(kKindergartenPlaceholder));
        // The cover starts at 30 and is followed by a gap of 5. The height function starts from
        // the same sum, so both must change together.
        textTop = coverHeight + 35;
    } else {
        // A reused row must not keep the cover of the post it showed before.
        UIImageViewExpandWebCache::setImageWithURL(m_titleImgV, std::nullopt, nullptr);
        m_titleImgV->setImage(nullptr);
        m_titleImgV->setHidden(true);
    }
    m_titleLabel->setText(model.title);
    m_timeLabel->setText(archiveTimeText(model.createTime));
    if (!model.content.empty()) {
        m_contentLabel->setText(model.content);
        m_contentLabel->setFrame(CGRect(10, textTop, width - 20, noticeTextHeight(model.content)));
    } else {
        m_contentLabel->setFrame(CGRect(10, textTop, width - 20, 0));
    }
    // The button is null in a row made for reading, whatever flag is passed. It is placed from the
    // full row height, so it moves with each post.
    if (m_archivesBtn && isAddArchives)
        m_archivesBtn->setFrame(archivesButtonFrame(cellHeightWithSchoolArchivesModel(model, true)));
}

// With a cover, text at the cap and add mode on a screen 375 wide: 156.2 + 35 = 191.2, plus 50 for
// the text, 45 for the button and 10 at the end gives 296.2. The button then starts at 256.2,
// below the text that ends at 231.2. A post with neither cover nor text gives 40, or 85 in add
// mode.
double ClassAnnouncementCell::cellHeightWithSchoolArchivesModel(const SchoolArchivesModel& model, bool sureSchoolArchives)
{
    double height = 30;
    if (!model.cover.empty())
        height = (kindergartenScreenWidth() - 20) * kArchiveCoverRatio + 35;
    if (!model.content.empty())
        height += noticeTextHeight(model.content) + 10;
    if (sureSchoolArchives)
        height += 45;
    return height + 10;
}

void ClassAnnouncementCell::schoolArchivesAction()
{
    if (SchoolArchivesBlook)
        SchoolArchivesBlook();
}

// MARK: - TitleCell

TitleCell::TitleCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, bool isManager)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    const double width = kindergartenScreenWidth();
    contentView()->setBackgroundColor(UIColor::whiteColor());
    // Ends at width - 100, exactly where the button starts, and keeps that width even when there
    // is no button.
    m_titleLabel = std::make_shared<platform::UILabel>(CGRect(10, 5, std::max(0.0, width - 10 - 100), kHeight - 10));
    m_titleLabel->setText("园区档案");
    m_titleLabel->setFont(UIFont::systemFontOfSize(17));
    m_titleLabel->setTextColor(kDarkTextColor);
    contentView()->addSubview(m_titleLabel);
    // Leaves m_manageButton null, which is how callers can tell that the row has no button.
    if (!isManager)
        return;
    m_manageButton = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_manageButton->setFrame(CGRect(width - 100, 0, 100, kHeight));
    m_manageButton->setTitle(std::string("管理"), platform::UIControlStateNormal);
    m_manageButton->setTitleColor(kDarkTextColor, platform::UIControlStateNormal);
    m_manageButton->setTitleFont(UIFont::systemFontOfSize(14));
    // The title sits right of the icon the button holds.
    m_manageButton->setContentEdgeInsets({ 10, 55, 10, 15 });
    // With 15 above it, the icon of 30 is centred in the row's height of 60.
    auto icon = std::make_shared<platform::UIImageView>(CGRect(30, 15, 30, 30));
    icon->setImage(appImageNamed("班级管理_添加"));
    m_manageButton->addSubview(icon);
    m_manageButton->addTarget([this](platform::UIControl&) { editAction(); }, platform::UIControlEventTouchUpInside);
    contentView()->addSubview(m_manageButton);
}

// Does nothing while no callback is set; the check happens at the tap, so the callback may be
// assigned after construction.
void TitleCell::editAction()
{
    if (EditSchoolArchivesBlook)
        EditSchoolArchivesBlook();
}

}
