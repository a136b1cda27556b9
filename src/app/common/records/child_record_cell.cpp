/*
 * Builds and fills one timeline row for a child's record: a date header, then a card with
 * measurements, text, pictures and a menu row. make constructs the cell and creates its fixed
 * views once; configureModel refills them for the given row and rebuilds the picture buttons.
 * heightForCellWithModel repeats the layout sums without a cell, so the two have to change
 * together. Taps on pictures, play, web links and topics go out through the weak delegate, while
 * likes are sent to the server from here and phone links go to offerToDial.
 */
#include "app/common/records/child_record_cell.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"

#include "service/cloud_manager.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/user_profile.h"

#include "restapi/gen/shows_resources.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/localized.h"
#include "platform/ui/screen.h"

#include <cmath>
#include <cstdio>

namespace sprout {

namespace {

constexpr int32_t kGridOneRule = 2;
constexpr int32_t kGridThreeRule = 5;
constexpr int32_t kGridRule = 3;
constexpr double kTextFont = 15;
constexpr int64_t kGenderMother = 0;
constexpr int64_t kGenderFather = 1;

double recordCellWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

UIColor recordAccentColor() { return kAccentColor; }

UIColor recordCellBackground() { return kGroupedTableBackgroundColor; }

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, double fontSize, NSTextAlignment alignment = NSTextAlignment::Left)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<UIView> makeLine(const UIColor& colour)
{
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(colour);
    return line;
}

// The height of the text block above the grid: 35 without a text.
double textBlockHeight(const std::string& text, double width)
{
    // The 35 is room for the strip at the card's top with the time, the measurements and the play
    // button. The text is measured with the width (width - 40) and font that the content label
    // gets; if these drift apart, the height no longer fits the text.
    if (text.empty())
        return 35;
    return MyHelper::textFrameWithString(text, static_cast<float>(width - 40), static_cast<int64_t>(kTextFont)).height + 35;
}

// Where the picture block ends for n pictures under a text block of h.
double gridEnd(size_t count, double h, double width)
{
    // h > 35 means that there is text. At a screen width of 320 one picture ends the block at h +
    // gap + 160, four at h + 160, and five at h + 160 too, since 5 / 3 rounds up to two rows of
    // 80. No pictures give h itself.
    const double gap = h > 35 ? 5 : 8;
    if (count == 1)
        return h + gap + width / 2;
    if (count == 4)
        return h + width / 2;
    return h + std::ceil(static_cast<double>(count) / 3.0) * width / 4;
}

}

void offerToDial(const std::string& number)
{
    askBeforeDialling(number);
}

// --- Menu row ---------------------------------------------------------------

ChildRecordMenuView::ChildRecordMenuView(const CGRect& frame)
    : UIView(frame)
{
    // The screen width is used because createUI passes an empty frame. The like button ends at
    // width - 30, 10 inside the card's right edge.
    const double width = recordCellWidth();
    m_lockBtn = std::make_shared<UIButton>(CGRect { 0, 0, 50, 35 });
    m_lockBtn->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    addSubview(m_lockBtn);
    m_lockLabel = makeLabel({ 35, 0, 40, 35 }, 12);
    m_lockLabel->setTextColor(UIColor::white(0, 0.5));
    addSubview(m_lockLabel);
    m_senderLabel = makeLabel({ 80, 0, 60, 35 }, 12);
    addSubview(m_senderLabel);
    m_likeButton = std::make_shared<UIButton>(CGRect { width - 120, 0, 90, 35 });
    m_likeButton->setImage(appImageNamed("record_like"), platform::UIControlStateNormal);
    m_likeButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_likeButton->setTitleColor(UIColor::white(0, 0.5), platform::UIControlStateNormal);
    m_likeButton->setTitleColor(UIColor::lightGrayColor(), platform::UIControlStateHighlighted);
    // recordId is read at the tap, so a reused cell likes the row it was last configured for.
    m_likeButton->addTarget([this](platform::UIControl&) {
        if (auto receiver = delegate.lock())
            receiver->likeRecord(recordId);
    }, platform::UIControlEventTouchUpInside);
    addSubview(m_likeButton);
}

// --- Cell -------------------------------------------------------------------

ChildRecordCell::ChildRecordCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<ChildRecordCell> ChildRecordCell::make(std::string reuseIdentifier)
{
    // createUI calls shared_from_this, which needs a shared_ptr to own the cell already, so it
    // cannot run in the constructor. A cell made by the constructor alone has none of the views
    // that configureModel uses.
    auto cell = std::make_shared<ChildRecordCell>(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->createUI();
    return cell;
}

std::string ChildRecordCell::likeTitle(int64_t flowers)
{
    char text[64];
    // 9999 is shown whole as "喜欢(9999)"; from 10000 the unit is 万, ten thousand, so 12345 becomes
    // "喜欢(1.2万)".
    if (flowers < 10000)
        std::snprintf(text, sizeof text, "喜欢(%lld)", static_cast<long long>(flowers));
    else
        std::snprintf(text, sizeof text, "喜欢(%.1f万)", static_cast<double>(static_cast<float>(flowers) / 10000.0f));
    return text;
}

std::string ChildRecordCell::displayText(const ChildRecordModel& row)
{
    // Label "a" with content "b" gives "#a#b", the label alone "#a#". With neither, the empty
    // string tells the layout that there is no text block.
    if (!row.content.empty())
        return row.label.empty() ? row.content : "#" + row.label + "#" + row.content;
    return row.label.empty() ? std::string() : "#" + row.label + "#";
}

void ChildRecordCell::createUI()
{
    const double width = recordCellWidth();
    auto content = contentView();
    // The cell owns the button, so a handler holding a shared_ptr back to the cell would keep both
    // alive for good.
    std::weak_ptr<ChildRecordCell> weak = std::static_pointer_cast<ChildRecordCell>(shared_from_this());

    m_headerView = std::make_shared<UIView>(CGRect { 0, 0, width, 30 });
    m_headerView->setBackgroundColor(recordCellBackground());
    auto bar = makeLine(recordAccentColor());
    // Bar, clock and m_bottomLine form one vertical line down to the card: in a first row they
    // cover y 0 to 10, 10 to 30 and 30 to 40. All are centred on x 31 (30 + 1 and 21 + 10).
    bar->setFrame({ 30, 0, 2, 10 });
    m_headerView->addSubview(bar);
    auto clock = std::make_shared<UIImageView>(CGRect { 21, 10, 20, 20 });
    clock->setImage(appImageNamed("time"));
    m_headerView->addSubview(clock);
    content->addSubview(m_headerView);

    m_bottomLine = makeLine(recordAccentColor());
    content->addSubview(m_bottomLine);
    m_dateLabel = makeLabel({ 45, 0, 150, 40 }, 11);
    content->addSubview(m_dateLabel);
    m_ageLabel = makeLabel({ 165, 0, width - 175, 40 }, 11, NSTextAlignment::Right);
    content->addSubview(m_ageLabel);

    m_bgView = std::make_shared<UIView>(CGRect { 10, 0, width - 20, 0 });
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    m_bgView->layer().cornerRadius = 5;
    m_bgView->setClipsToBounds(true);
    content->addSubview(m_bgView);

    m_cardLine = makeLine(UIColor::white(0, 0.15));
    m_cardLine->setFrame({ 10, 30, width - 40, 0.5 });
    m_bgView->addSubview(m_cardLine);
    m_sendTimeLabel = makeLabel({ 10, 0, 40, 30 }, 13);
    m_bgView->addSubview(m_sendTimeLabel);
    m_heightLabel = makeLabel({}, 13, NSTextAlignment::Center);
    m_bgView->addSubview(m_heightLabel);
    m_weightLabel = makeLabel({}, 13, NSTextAlignment::Center);
    m_bgView->addSubview(m_weightLabel);

    m_playButton = std::make_shared<UIButton>(CGRect { width - 60, 5, 40, 20 });
    m_playButton->setImage(appImageNamed("record_play"), platform::UIControlStateNormal);
    m_playButton->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    m_playButton->setTag(kPlayButtonTag);
    m_playButton->setAccessibilityIdentifier("record_play");
    m_playButton->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->playPictures();
    }, platform::UIControlEventTouchUpInside);
    m_bgView->addSubview(m_playButton);

    m_contentLabel = std::make_shared<AutoLinkLabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(kTextFont));
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setADelegate(std::dynamic_pointer_cast<AutoLinkLabelDelegate>(shared_from_this()));
    m_bgView->addSubview(m_contentLabel);

    m_funcView = std::make_shared<ChildRecordMenuView>(CGRect {});
    m_funcView->delegate = std::dynamic_pointer_cast<ChildRecordMenuViewDelegate>(shared_from_this());
    m_bgView->addSubview(m_funcView);
    m_bgBottomLine = makeLine(UIColor::white(0, 0.15));
    m_bgView->addSubview(m_bgBottomLine);
}

std::vector<std::shared_ptr<UIButton>> ChildRecordCell::pictureButtons() const
{
    std::vector<std::shared_ptr<UIButton>> buttons;
    // Only the tag tells the play button from the pictures, whose tags are their indexes. Another
    // UIButton put directly on m_bgView would be taken for a picture and removed at the next
    // configureModel unless it is excluded here.
    for (const auto& view : m_bgView->subviews())
        if (auto button = std::dynamic_pointer_cast<UIButton>(view); button && view->tag() != kPlayButtonTag && view != m_funcView)
            buttons.push_back(button);
    return buttons;
}

void ChildRecordCell::configureModel(const std::shared_ptr<ChildRecordModel>& row, bool isMine, bool isFirst,
    const std::string& sectionDate, bool isTeacherShow)
{
    // A null row leaves the cell as it was. childModel and hideSenderLabel are read during this
    // call, so they have to be set before it.
    if (!row)
        return;
    const double width = recordCellWidth();
    m_funcView->recordId = row->recordId;
    m_row = row;
    // pictureButtons returns its own list, so removing views does not disturb the loop.
    for (const auto& button : pictureButtons())
        button->removeFromSuperview();

    double cardY = 20;
    if (isFirst) {
        m_headerView->setHidden(false);
        m_dateLabel->setHidden(false);
        m_dateLabel->setText(DateHelper::dateCompare(sectionDate));
        m_ageLabel->setHidden(isTeacherShow);
        if (!isTeacherShow)
            m_ageLabel->setText(DateHelper::formaterAge(static_cast<double>(row->recordTime),
                static_cast<double>(childModel ? childModel->birthday : 0), 1));
        m_bottomLine->setFrame({ 30, 30, 2, 10 });
        cardY = 40;
    } else {
        m_headerView->setHidden(true);
        m_dateLabel->setHidden(true);
        m_ageLabel->setHidden(true);
        m_bottomLine->setFrame({ 30, 0, 2, 20 });
    }

    m_sendTimeLabel->setText(row->sendTime);
    // The branches below fill only what the row has, so a reused cell would otherwise keep the
    // last row's measurements.
    m_heightLabel->setFrame({});
    m_weightLabel->setFrame({});
    m_heightLabel->setText("");
    m_weightLabel->setText("");
    if (!isTeacherShow) {
        const std::string heightText = "身高 : " + std::to_string(row->height) + " cm";
        const std::string weightText = "体重 : " + std::to_string(row->weight) + " kg";
        // A lone value takes the first place at x 60; with both, height runs from 60 to 160 and
        // weight from 170 to 270. With both at 0 neither is shown.
        if (row->height == 0 && row->weight >= 1) {
            m_weightLabel->setFrame({ 60, 0, 100, 30 });
            m_weightLabel->setText(weightText);
        } else if (row->height >= 1 && row->weight == 0) {
            m_heightLabel->setFrame({ 60, 0, 100, 30 });
            m_heightLabel->setText(heightText);
        } else if (row->height >= 1 && row->weight >= 1) {
            m_heightLabel->setFrame({ 60, 0, 100, 30 });
            m_heightLabel->setText(heightText);
            m_weightLabel->setFrame({ 170, 0, 100, 30 });
            m_weightLabel->setText(weightText);
        }
    }

    const std::string text = displayText(*row);
    const double h = textBlockHeight(text, width);
    if (text.empty()) {
        m_contentLabel->setHidden(true);
        m_contentLabel->setAutoLinkText("");
    } else {
        m_contentLabel->setHidden(false);
        m_contentLabel->setFrame({ 10, 35, width - 40, h - 35 });
        m_contentLabel->setAutoLinkText(text);
    }

    // The new buttons carry indexes into this list and showBigImage passes both on, so list and
    // buttons have to be replaced together.
    m_imgUrls = row->childRecordPictures;
    const size_t count = m_imgUrls.size();
    const double gap = h > 35 ? 5 : 8;
    if (count == 1)
        createRecordButtonsWithImages(m_imgUrls, h + gap, 1, 2);
    else if (count == 4)
        createRecordButtonsWithImages(m_imgUrls, h + gap, 2, 1);
    else
        createRecordButtonsWithImages(m_imgUrls, h + gap, 3, 1);
    // The 50 holds the menu row of 35, the line above it and some space. At 320, three pictures
    // without text give 35 + 80 + 50 = 165, with the line at 129 and the menu from 130 to 165.
    const double cardHeight = gridEnd(count, h, width) + 50;
    m_bgView->setFrame({ 10, cardY, width - 20, cardHeight });
    m_bgBottomLine->setFrame({ 10, cardHeight - 36, width - 40, 0.5 });
    m_funcView->setFrame({ 0, cardHeight - 35, width - 20, 35 });

    if (row->purview == kRecordPublic) {
        m_funcView->lockBtn()->setImage(appImageNamed("lock_open"), platform::UIControlStateNormal);
        m_funcView->lockLabel()->setText("(公开)");
    } else if (row->purview == kRecordPrivate) {
        m_funcView->lockBtn()->setImage(appImageNamed("lock"), platform::UIControlStateNormal);
        m_funcView->lockLabel()->setText("(私密)");
    } else {
        // Any other purview clears both, so the last row's lock does not stay on a reused cell.
        m_funcView->lockBtn()->setImage(nullptr, platform::UIControlStateNormal);
        m_funcView->lockLabel()->setText("");
    }
    updateSender(isMine, isTeacherShow);
    m_funcView->likeButton()->setTitle(likeTitle(row->flowers), platform::UIControlStateNormal);
}

void ChildRecordCell::updateSender(bool isMine, bool isTeacherShow)
{
    // Reads m_row, so configureModel sets that first. The text is cleared at once because some
    // paths below return without setting one.
    auto sender = m_funcView->senderLabel();
    sender->setText("");
    if (isTeacherShow) {
        sender->setHidden(true);
        return;
    }
    sender->setHidden(hideSenderLabel || !isMine);
    if (m_row->recorderType != kRecorderFamily) {
        sender->setText("来自:老师");
        sender->setTextColor(kOrangeColor);
        return;
    }
    // The account's gender says who wrote the record only if the account is the recorder. Without
    // a profile, or for another family member's record, the text stays empty.
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || !account->userProfile || account->userProfile->userId != m_row->recorderId)
        return;
    if (account->userProfile->gender == kGenderMother) {
        sender->setText("来自:妈妈");
        sender->setTextColor(recordAccentColor());
    } else if (account->userProfile->gender == kGenderFather) {
        sender->setText("来自:爸爸");
        sender->setTextColor(UIColor::rgb(64, 177, 253));
    }
}

void ChildRecordCell::createRecordButtonsWithImages(const std::vector<std::string>& images, double initialY, int64_t column,
    double multiple)
{
    const double width = recordCellWidth();
    // Pictures are placed width / 4 apart and fill 15/16 of that: at 320 the step is 80, the side
    // 75 and the space between them 5. A multiple of 2 makes the side 150.
    const double side = multiple * width * 15 / 64;
    const int32_t rule = images.size() == 1 ? kGridOneRule : images.size() == 3 ? kGridThreeRule : kGridRule;
    std::weak_ptr<ChildRecordCell> weak = std::static_pointer_cast<ChildRecordCell>(shared_from_this());
    for (size_t i = 0; i < images.size(); ++i) {
        // The remainder gives the place in the row, the quotient the row. With 3 columns at 320,
        // index 4 lands at x 10 + 80 = 90, one step of 80 down.
        const double x = 10 + static_cast<double>(static_cast<int64_t>(i) % column) * width / 4;
        const double y = initialY + static_cast<double>(static_cast<int64_t>(i) / column) * width / 4;
        auto button = std::make_shared<UIButton>(CGRect { x, y, side, side });
        auto picture = std::make_shared<UIImageView>(CGRect { 0, 0, side, side });
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(false);
        UIImageViewExpandWebCache::setImageWithURL(picture, MyHelper::createImageUrl(images[i], rule), appImageNamed("placeholder"));
        button->addSubview(picture);
        button->setTag(static_cast<int64_t>(i));
        button->setAccessibilityIdentifier("record_picture_" + std::to_string(i));
        button->addTarget([weak, index = static_cast<int64_t>(i)](platform::UIControl&) {
            if (auto cell = weak.lock())
                cell->showBigImage(index);
        }, platform::UIControlEventTouchUpInside);
        m_bgView->addSubview(button);
    }
}

double ChildRecordCell::heightForCellWithModel(const ChildRecordModel& row, bool isFirst)
{
    // The last term is the card's top plus the 50 under its pictures: 40 + 50 for a first row, 20
    // + 50 for others. At 320, a first row with three pictures and no text gives 35 + 80 + 90 =
    // 205, exactly cardY 40 plus the card of 165.
    const double width = recordCellWidth();
    const double h = textBlockHeight(displayText(row), width);
    const size_t count = row.childRecordPictures.size();
    const double gap = h > 35 ? 5 : 8;
    double grid = 0;
    if (count == 1)
        grid = gap + width / 2;
    else if (count == 4)
        grid = width / 2;
    else
        grid = std::ceil(static_cast<double>(count) / 3.0) * width / 4;
    return h + grid + (isFirst ? 90 : 70);
}

void ChildRecordCell::showBigImage(int64_t index)
{
    if (auto receiver = delegate.lock())
        receiver->selectRecordImgUrl(m_imgUrls, index);
}

void ChildRecordCell::playPictures()
{
    if (!m_row)
        return;
    if (auto receiver = delegate.lock())
        receiver->playPictures(m_row);
}

void ChildRecordCell::likeRecord(int64_t recordId)
{
    // The answer may come after the cell was reused or destroyed, so the callback holds cell and
    // row weakly and looks them up again.
    std::weak_ptr<ChildRecordCell> weak = std::static_pointer_cast<ChildRecordCell>(shared_from_this());
    std::weak_ptr<ChildRecordModel> weakRow = m_row;
    LuMoShowResource::likeLuMoShowWithRecordId(recordId, nullptr, [weak, weakRow, recordId](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        // "-1": the account liked it before, and the server counted nothing.
        if (text.value_or("") == "-1") {
            HudHelper::showMessage("已经支持过啦~", nullptr);
            return;
        }
        // The count belongs to the row, so it rises even when the cell is gone or shows something
        // else. A row that no longer exists, or now has another id, is left out.
        auto row = weakRow.lock();
        if (!row || row->recordId != recordId)
            return;
        MyHelper::addZadTrackCustomEvent("lumorecord_main_addLike", std::nullopt);
        row->flowers += 1;
        // A cell reused for another row meanwhile keeps that row's title.
        if (auto cell = weak.lock(); cell && cell->m_row == row)
            cell->m_funcView->likeButton()->setTitle(likeTitle(row->flowers), platform::UIControlStateNormal);
    });
}

void ChildRecordCell::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    // The receiver may be gone; a phone number is still offered for dialling then.
    auto receiver = delegate.lock();
    switch (type) {
    case AutoLinkTypeURL:
        if (receiver)
            receiver->clickUrl(link);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone:
        offerToDial(link);
        break;
    case AutoLinkTypeEmail:
    case AutoLinkTypePoundSign:
        // A topic link "#ab#" has 4 characters, so substr(1, 2) gives "ab". The size check keeps
        // size() - 2, which is unsigned, from wrapping round.
        if (receiver && link.size() >= 2)
            receiver->clickTopic(link.substr(1, link.size() - 2));
        break;
    default:
        break;
    }
}

}
