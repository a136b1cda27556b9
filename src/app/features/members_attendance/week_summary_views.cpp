/*
 * Builds the views of the weekly contact book: a row for a rated item, a row for the teacher's
 * summary or the family's reply, and a header for moving between weeks. Each row type has a
 * setInfoForControl that refills a recycled cell and a static height function that works without a
 * cell, so the two must agree on widths and font sizes. The header is driven by its week date:
 * setup creates the controls once, placeDateAndArrow fits them to the date, and taps go to a
 * weakly held delegate.
 */
#include "app/features/members_attendance/week_summary_views.h"

#include "app/common/app_image.h"
#include "app/common/share/share_card_info.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

const UIColor kAccent = kAccentColor;
const UIColor kLineGrey = UIColor::rgb(223, 223, 223);
const UIColor kText = UIColor { 0, 0, 0, 0.8 };

// Widths come from the screen, not the cell, because the static height functions have no cell to
// ask. The rows therefore expect a table as wide as the screen.
double screenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

// 75 is the note field's left edge and 13 its font size, as set in initCellUI. Changing one place
// alone makes row height and text disagree.
double noteHeight(const std::string& note)
{
    return MyHelper::textFrameWithString(note, static_cast<float>(screenWidth() - 75), 13).height;
}

}

// 3 has no case of its own and takes the default, so 3, 0 and 9 all give the same word.
std::string ratingStrConversion(int64_t rating)
{
    switch (rating) {
    case 1:
        return "要加油";
    case 2:
        return "有进步";
    case 4:
        return "好棒啊";
    case 5:
        return "非常棒";
    default:
        return "不错哟";
    }
}

// MARK: - WSLiveStatusCell

std::shared_ptr<WSLiveStatusCell> WSLiveStatusCell::cellWithTableView(UITableView& tableView)
{
    if (auto reused = std::dynamic_pointer_cast<WSLiveStatusCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return std::make_shared<WSLiveStatusCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
}

WSLiveStatusCell::WSLiveStatusCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    initCellUI();
}

void WSLiveStatusCell::initCellUI()
{
    const double width = screenWidth();
    m_statusNameLable = UIView::make<UILabel>(CGRect(20, 28, 70, 25));
    m_statusNameLable->setFont(UIFont::systemFontOfSize(15));
    m_statusNameLable->setTextColor(kText);
    m_line = UIView::make<UILabel>(CGRect(71, 0, 1, 80));
    m_line->setBackgroundColor(kLineGrey);
    m_starTextLable = UIView::make<UILabel>(CGRect(width - 70, 10, 70, 25));
    m_starTextLable->setFont(UIFont::systemFontOfSize(15));
    m_starTextLable->setTextColor(kText);
    m_ratingControl = std::make_shared<platform::StarRatingControl>(platform::CGPoint { 80, 10 }, 5);
    m_ratingControl->setEmptyColor(UIColor { 0, 0, 0, 0.5 });
    m_ratingControl->setFullColor(kAccent);
    m_ratingControl->setRating(3);
    auto separator = UIView::make<UILabel>(CGRect(71, 40, width - 71, 0.5));
    separator->setBackgroundColor(kLineGrey);
    m_pHTextView = std::make_shared<PHTextView>(CGRect(75, 43, width - 75, 30));
    m_pHTextView->setFont(UIFont::systemFontOfSize(13));
    m_pHTextView->setTintColor(UIColor::rgb(44, 122, 255));
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_statusNameLable, m_line, m_starTextLable, m_ratingControl,
             separator, m_pHTextView })
        addSubview(view);
}

// The stars are clamped to 1 to 5 but the word is looked up unclamped, so a rating of -2 shows one
// star beside 不错哟. The last parameter plays no part.
void WSLiveStatusCell::setInfoForControl(const std::string& name, int64_t rating, const std::string& note, bool canEnable, int64_t)
{
    m_statusNameLable->setText(name);
    const int64_t shown = rating == 0 ? 3 : rating;
    m_ratingControl->setRating(static_cast<int>(std::clamp<int64_t>(shown, 1, 5)));
    m_starTextLable->setText(ratingStrConversion(shown));
    m_ratingControl->setEnabled(canEnable);
    m_pHTextView->setEditable(canEnable);
    if (!note.empty()) {
        m_pHTextView->setText(note);
    } else {
        // A recycled cell may still hold another item's note, which would hide the hint.
        m_pHTextView->setText("");
        if (!canEnable)
            m_pHTextView->setPlaceholder(kNoNoteHint);
    }
    const double width = screenWidth();
    // A note 60 high gets a field of 68, from y 43 to 111, inside the row of 115 that
    // heightWSLiveStatusCell returns for it. The other branch restores the short frames on a
    // recycled cell.
    const double h = note.empty() ? 0 : noteHeight(note);
    if (h > 28) {
        m_line->setFrame(CGRect(71, 0, 1, h + 55));
        m_pHTextView->setFrame(CGRect(75, 43, width - 75, h + 8));
    } else {
        m_line->setFrame(CGRect(71, 0, 1, 80));
        m_pHTextView->setFrame(CGRect(75, 43, width - 75, 30));
    }
}

// The threshold of 28 and the 55 must match setInfoForControl, or the vertical line no longer ends
// with the row. A height of 28 still gives 80, one of 40 gives 95.
double WSLiveStatusCell::heightWSLiveStatusCell(const std::string& note)
{
    if (note.empty())
        return 80;
    const double h = noteHeight(note);
    return h > 28 ? h + 55 : 80;
}

// MARK: - WSLiveStatusCommentCell

std::shared_ptr<WSLiveStatusCommentCell> WSLiveStatusCommentCell::cellWithTableView(UITableView& tableView)
{
    if (auto reused = std::dynamic_pointer_cast<WSLiveStatusCommentCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    auto cell = std::make_shared<WSLiveStatusCommentCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
    // The delegate is set here and not in the constructor, because a weak_ptr to the cell needs
    // the shared_ptr that make_shared returns. Recycled cells already have theirs.
    cell->m_pHTextView->setDelegate(std::weak_ptr<platform::UITextViewDelegate>(cell));
    return cell;
}

WSLiveStatusCommentCell::WSLiveStatusCommentCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    initCellUI();
}

void WSLiveStatusCommentCell::initCellUI()
{
    // Label and field start hidden and without a size: setInfoForControl shows one of them, and
    // layoutSubviews gives both the same area.
    m_contentLabel = UIView::make<UILabel>();
    m_contentLabel->setTextColor(kText);
    m_contentLabel->setHidden(true);
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setFont(UIFont::systemFontOfSize(13));
    m_pHTextView = std::make_shared<PHTextView>(CGRect(0, 0, 0, 0));
    m_pHTextView->setFont(UIFont::systemFontOfSize(13));
    m_pHTextView->setPlaceholder("总结");
    m_pHTextView->setHidden(true);
    m_pHTextView->setTintColor(UIColor::rgb(44, 122, 255));
    m_pHTextView->setTextColor(kText);
    m_pHTextView->setAccessibilityIdentifier("replyTextView");
    m_nameLabel = UIView::make<UILabel>();
    m_nameLabel->setTextColor(kText);
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    contentView()->addSubview(m_contentLabel);
    contentView()->addSubview(m_pHTextView);
    contentView()->addSubview(m_nameLabel);
}

void WSLiveStatusCommentCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // The name at its natural size: one line, however long, cut with "…"
    // where it would pass the row's left margin.
    const auto nameSize = m_nameLabel->intrinsicContentSize();
    const double nameWidth = std::min(nameSize.width, std::max(0.0, bounds.width() - 20));
    const double nameHeight = std::max(nameSize.height, 18.0);
    // The name sits at the bottom and the body takes the rest. In a row of 320 by 120 with a name
    // of 40 by 18, the name lands at x 270, y 92 and the body gets 300 by 82.
    const double nameTop = bounds.height() - 10 - nameHeight;
    m_nameLabel->setFrame(CGRect(bounds.width() - 10 - nameWidth, nameTop, nameWidth, nameHeight));
    const CGRect body(10, 10, std::max(0.0, bounds.width() - 20), std::max(0.0, nameTop - 10));
    m_contentLabel->setFrame(body);
    m_pHTextView->setFrame(body);
}

// Two separate switches: isEnable picks the field or the label, and parentId decides whether the
// field can be edited. With isEnable set and a parentId above 0, the field shows its text
// read-only.
void WSLiveStatusCommentCell::setInfoForControl(const std::string& name, const std::string& said, bool isEnable, int64_t parentId)
{
    if (isEnable) {
        m_contentLabel->setHidden(true);
        m_pHTextView->setHidden(false);
        if (!said.empty()) {
            m_pHTextView->setText(said);
        } else {
            m_pHTextView->setText("");
            m_pHTextView->setPlaceholder("回复老师");
        }
    } else {
        m_contentLabel->setHidden(false);
        m_pHTextView->setHidden(true);
        if (!said.empty()) {
            m_contentLabel->setText(said);
            // Set in both branches, as the paler colour of the missing-summary text would
            // otherwise stay on a recycled cell.
            m_contentLabel->setTextColor(kText);
        } else {
            m_contentLabel->setText("老师没有写总结");
            m_contentLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
        }
    }
    m_pHTextView->setEditable(parentId <= 0);
    m_nameLabel->setText(name);
    setNeedsLayout();
}

double WSLiveStatusCommentCell::heightForCellWithModel(const std::string& said)
{
    // 20 stands for the body's two side margins in layoutSubviews. A text 100 high gives a row of
    // 160, whose body is 122 high above a name of 18.
    const double h = MyHelper::textFrameWithString(said, static_cast<float>(screenWidth() - 20), 13).height;
    return std::max(h, 60.0) + 60;
}

void WSLiveStatusCommentCell::textViewDidChange(UITextView& textView)
{
    // Checked after the change, so pasted text is cut like typed text. Exactly 300 units pass; an
    // emoji often counts as two.
    if (platform::utf16Length(textView.text()) > kReplyLimit)
        m_pHTextView->setText(cutToUtf16Units(textView.text(), kReplyLimit));
}

void WSLiveStatusCommentCell::textViewDidEndEditing(UITextView& textView)
{
    // Calling an unset std::function throws, so a cell without a listener skips the hand-over.
    if (commentTextDidEndBlock)
        commentTextDidEndBlock(textView.text());
}

// MARK: - WSLiveStatusHeader

std::shared_ptr<WSLiveStatusHeader> WSLiveStatusHeader::initWithFrame(const CGRect& frame, Date weekTime)
{
    // Built in steps because setup needs a shared_ptr to the header, which a constructor cannot
    // obtain, and the week date for the first date text.
    auto header = UIView::make<WSLiveStatusHeader>(frame);
    header->m_weekTime = weekTime;
    header->setup();
    return header;
}

// Adds seven days in milliseconds, 7 times 86,400,000, to the given week's Monday. For a date in
// the current week the sum lies ahead, so the answer is false; for last week it is true. Equality
// counts as begun.
bool WSLiveStatusHeader::nextWeekHasBegun(Date weekTime)
{
    const double monday = DateHelper::dayForWeek(0, weekTime);
    return monday + 604'800'000.0 <= DateHelper::now();
}

void WSLiveStatusHeader::setup()
{
    const double width = screenWidth();
    m_headerView = UIView::make<platform::UIImageView>(CGRect(25, 12, 50, 50));
    m_headerView->layer().cornerRadius = 25;
    m_headerView->setClipsToBounds(true);
    m_headerView->setImage(appImageNamed("child_header_default"));
    m_nameLabel = UIView::make<UILabel>(CGRect(5, 63, 90, 25));
    m_nameLabel->setTextAlignment(platform::NSTextAlignment::Center);
    m_nameLabel->setFont(UIFont::systemFontOfSize(13));
    // Weak, because the header owns the buttons and they own their handlers; a strong pointer
    // would keep the header alive through itself.
    std::weak_ptr<WSLiveStatusHeader> weak = std::static_pointer_cast<WSLiveStatusHeader>(shared_from_this());
    // The delegate is looked up at each tap, so one set after setup is still found, and a tap
    // without a delegate does nothing.
    auto arrow = [&weak](const char* image, const char* identifier, void (*tell)(WSLiveStatusHeaderViewDelegate&, WSLiveStatusHeader&)) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setImage(appImageNamed(image), UIControlStateNormal);
        button->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget([weak, tell](UIControl&) {
            auto header = weak.lock();
            if (!header)
                return;
            if (auto delegate = header->delegate())
                tell(*delegate, *header);
        }, UIControlEventTouchUpInside);
        return button;
    };
    m_lastWeekBtn = arrow("jiao_left", "lastWeek", [](WSLiveStatusHeaderViewDelegate& d, WSLiveStatusHeader& h) {
        d.wSLiveStatusHeaderSelectLastWeekDidClicked(h);
    });
    m_lastWeekBtn->setFrame(CGRect(85, 13, 30, 20));
    // Gets no frame here, since its position depends on the width of the date text.
    m_nextWeekBtn = arrow("jiao_right", "nextWeek", [](WSLiveStatusHeaderViewDelegate& d, WSLiveStatusHeader& h) {
        d.wSLiveStatusHeaderSelectNextWeekDidClicked(h);
    });
    m_dateLabel = UIView::make<UILabel>();
    m_dateLabel->setFont(UIFont::systemFontOfSize(14));
    m_dateLabel->setTextAlignment(platform::NSTextAlignment::Center);
    m_dateLabel->setNumberOfLines(0);
    m_evaluationRulesBtn = arrow("", "rules", [](WSLiveStatusHeaderViewDelegate& d, WSLiveStatusHeader& h) {
        d.wSLiveStatusHeaderEvaluationRulesDidClicked(h);
    });
    // The shared builder sets an image on every button it makes; this one shows a title alone.
    m_evaluationRulesBtn->setImage(nullptr, UIControlStateNormal);
    m_evaluationRulesBtn->setFrame(CGRect(width - 80, 60, 80, 30));
    m_evaluationRulesBtn->setTitle(std::string("查看规则"), UIControlStateNormal);
    m_evaluationRulesBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_evaluationRulesBtn->setTitleColor(kAccent, UIControlStateNormal);
    auto bottomLine = UIView::make<UILabel>(CGRect(0, 94, width, 1));
    bottomLine->setBackgroundColor(kLineGrey);
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>> { m_headerView, m_nameLabel, m_lastWeekBtn, m_dateLabel,
             m_nextWeekBtn, m_evaluationRulesBtn, bottomLine })
        addSubview(view);
    // Must come last: it writes to the date label and the next-week arrow, which have to exist by
    // now.
    placeDateAndArrow();
}

// Puts the arrow right behind the date text. The 140 is the date's left edge of 110 plus the
// arrow's width of 30: on a 320-wide screen the text may take 180, and the arrow then spans 290 to
// 320, just inside the edge.
void WSLiveStatusHeader::placeDateAndArrow()
{
    const std::string span = DateHelper::getWeekPeriodOfDate(DateHelper::changeTime(m_weekTime), 0);
    m_dateLabel->setText(span);
    const auto size = MyHelper::textFrameWithString(span, static_cast<float>(screenWidth() - 140), 14);
    m_dateLabel->setFrame(CGRect(110, 15, size.width, size.height));
    m_nextWeekBtn->setFrame(CGRect(110 + size.width, 13, 30, 20));
    m_nextWeekBtn->setEnabled(nextWeekHasBegun(m_weekTime));
}

void WSLiveStatusHeader::setWeekTime(Date weekTime)
{
    m_weekTime = weekTime;
    placeDateAndArrow();
}

void WSLiveStatusHeader::refreshHeaderWithClassChildModel(const std::shared_ptr<ClassChildModel>& child, Date weekTime)
{
    m_weekTime = weekTime;
    // With a null child the address is built from an empty string, and the default portrait serves
    // as placeholder.
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView,
        MyHelper::createImageUrl(child ? child->picture : std::string(), 4).value_or(""), appImageNamed("child_header_default"));
    m_nameLabel->setText(child ? child->displayName : std::string());
    m_dateLabel->setText(DateHelper::getWeekPeriodOfDate(DateHelper::changeTime(weekTime), 0));
}

}
