/*
 * Builds a week's course table as a view: one picture, or seven day rows with a morning and an
 * afternoon column of flowing course labels. A refresh of the text form resets all rows and the
 * running height m_offsetY, then matches each record to its row by weekday name. The row lays out
 * both columns with flowColumn and reports the taller height through a callback, which resizes the
 * row and corrects m_offsetY. After that the rows are stacked, the header's frame is set and the
 * owner gets the header again. Taps travel the other way, from a column to its row, then to the
 * header and the owner's handler.
 */
#include "app/features/course_tasks/course_table_header_view.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "restapi/gen/models_classes.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <array>

namespace sprout {

namespace {

// Monday first: a name's position plus one is its row number. kShortDayNames runs in the same
// order, because one index is used for both arrays.
constexpr std::array<const char*, 7> kDayNames { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
constexpr std::array<const char*, 7> kShortDayNames { "周一", "周二", "周三", "周四", "周五", "周六", "周日" };
// The two strip heights and seven rows of kMinHeight make up kTextTableHeight: 35 + 45 + 7 * 50 =
// 430. Change one of them and the other has to follow, since m_offsetY starts from that constant.
constexpr double kTopStripHeight = 35;
constexpr double kCaptionHeight = 45;
// Used for drawing and for measuring, so both must keep the same size. The measuring call casts it
// to an integer, so a fraction would be lost there.
constexpr double kLabelFont = 13;
constexpr double kAddWidth = 50;
constexpr double kAddHeight = 25;


// Half of what remains beside the 60 points of the day name. A 375 point screen gives 157.5 per
// column.
double columnWidth()
{
    return (courseScreenWidth() - 60) / 2;
}

UIColor black80()
{
    return UIColor::blackColor().colorWithAlphaComponent(0.8);
}

std::shared_ptr<UILabel> makeLabel(const std::string& text, double fontSize)
{
    auto label = std::make_shared<UILabel>();
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(black80());
    return label;
}

std::shared_ptr<UIView> lineView()
{
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(UIColor::rgb(233, 233, 233));
    return line;
}

// Hyphens (in a time range, say) are measured as zeros: the measure of
// the table gives them a digit's room.
platform::CGSize measureCourse(const std::string& content)
{
    std::string measured = content;
    std::replace(measured.begin(), measured.end(), '-', '0');
    // The limit leaves 10 points to the left of a label and 5 to the right, the same margins that
    // flowColumn tests for.
    return MyHelper::textFrameWithString(measured, static_cast<float>(columnWidth() - 15), static_cast<int64_t>(kLabelFont));
}

// The flow of one column: where each label and the add mark go, and the
// height used. Shared by the drawing and the height rule.
struct ColumnFlow {
    // One frame per item in the items' order, null items included; configCourseWithCourseContent
    // indexes it by item.
    std::vector<CGRect> labels;
    // Set in editing mode only.
    std::optional<CGRect> addMark;
    double height { 0 };
};

// Places labels from left to right and wraps when the next one does not fit. With c = 157.5 and
// label widths 40, 60 and 50, x goes to 50 and then 120; the third needs 120 + 10 + 50 + 5 = 185,
// so it starts a new line and x becomes 60. If each label measures 16 high, used is 27, stays 27,
// grows to 54 and ends at 64 with the bottom margin.
ColumnFlow flowColumn(const CourseItemList& items, bool isEditing)
{
    ColumnFlow flow;
    const double c = columnWidth();
    // x is the right edge of the last label on the current line; used is the height down to the
    // bottom of that line. A label that joins a line adds to x alone.
    double x = 0;
    double used = 0;
    for (const auto& item : items) {
        // A null item is laid out as empty text, so the frames stay in step with the items.
        const auto size = measureCourse(item ? item->content : std::string());
        CGRect frame;
        if (flow.labels.empty()) {
            frame = CGRect(10, 10, size.width, size.height + 1);
            x += 10;
            used += 10 + size.height + 1;
        } else if (x + 10 + size.width + 5 > c) {
            frame = CGRect(10, flow.labels.back().maxY() + 10, size.width, size.height + 1);
            x = 10;
            used += 10 + size.height + 1;
        } else {
            const CGRect& previous = flow.labels.back();
            frame = CGRect(previous.maxX() + 10, previous.minY(), size.width, size.height + 1);
            x += 10;
        }
        x += size.width;
        flow.labels.push_back(frame);
    }
    // The bottom margin is added once, before the add mark. A mark on a line of its own therefore
    // adds just its gap and height, 35 in total.
    used += 10;
    if (isEditing) {
        // In an empty column the mark ends at 10 + 25 = 35, well within the minimum height of 50,
        // so used needs no change.
        if (flow.labels.empty()) {
            flow.addMark = CGRect(10, 10, kAddWidth, kAddHeight);
        } else if (x + 10 + kAddWidth + 5 > c) {
            flow.addMark = CGRect(10, flow.labels.back().maxY() + 10, kAddWidth, kAddHeight);
            used += 10 + kAddHeight;
        } else {
            const CGRect& last = flow.labels.back();
            // Centred on the last label: a label from y 10 with height 17 has its middle at 18.5,
            // so the mark starts at 6.
            flow.addMark = CGRect(last.maxX() + 10, courseMidY(last) - kAddHeight / 2, kAddWidth, kAddHeight);
        }
    }
    flow.height = std::max(used, DayOfCourseView::kMinHeight);
    return flow;
}

}

// Compares the whole name exactly. 0 can mean "no such day" because real rows start at 1.
int64_t courseDayRowOfName(std::string_view dayOfWeek)
{
    for (size_t i = 0; i < kDayNames.size(); ++i)
        if (dayOfWeek == kDayNames[i])
            return static_cast<int64_t>(i) + 1;
    return 0;
}

std::string courseShortDayName(std::string_view dayOfWeek)
{
    const int64_t row = courseDayRowOfName(dayOfWeek);
    // Row 0 has to be caught first, as row - 1 would otherwise index far outside the array.
    return row == 0 ? std::string() : kShortDayNames[static_cast<size_t>(row - 1)];
}

// MARK: - Day row

DayOfCourseView::DayOfCourseView() = default;

// Building is a second step after construction because configUI calls shared_from_this, which
// needs a shared_ptr that already owns the row.
std::shared_ptr<DayOfCourseView> DayOfCourseView::make()
{
    auto row = std::make_shared<DayOfCourseView>();
    row->configUI();
    return row;
}

void DayOfCourseView::configUI()
{
    setUserInteractionEnabled(true);
    m_timeLabel = makeLabel("", 15);
    m_timeLabel->setTextAlignment(NSTextAlignment::Center);
    m_leftLine = lineView();
    m_middleLine = lineView();
    m_bottomLine = lineView();
    // The tag serves as the half-day code: it picks the member that holds the column and is what a
    // tap reports.
    for (int64_t tag : { kCourseMorning, kCourseAfternoon }) {
        auto column = std::make_shared<UIView>();
        column->setTag(tag);
        column->setUserInteractionEnabled(true);
        column->setAccessibilityIdentifier(tag == kCourseMorning ? "course_morning" : "course_afternoon");
        // The row owns the column, which owns the recognizer and its closure. A strong pointer
        // here would close that ring and keep the row alive.
        std::weak_ptr<DayOfCourseView> weak = std::static_pointer_cast<DayOfCourseView>(shared_from_this());
        column->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak, tag](platform::UITapGestureRecognizer&) {
            if (auto row = weak.lock())
                row->timeCourseTap(tag);
        }));
        (tag == kCourseMorning ? m_morningView : m_afternoonView) = column;
    }
    // The label is cast to UIView so that all elements of the braced list have one type; without
    // it the list's type cannot be deduced.
    for (const auto& view : { std::static_pointer_cast<UIView>(m_timeLabel), m_leftLine, m_morningView, m_middleLine, m_afternoonView,
             m_bottomLine })
        addSubview(view);
    setFrame(CGRect(0, 0, courseScreenWidth(), kMinHeight));
    setRowHeight(kMinHeight);
}

// Keeps the row's origin and changes only its size, so rows further down stay where they were
// until relayoutRows runs. At a width of 375 the morning column starts at 61, the middle line at
// 218.5 and the afternoon column at 219.5.
void DayOfCourseView::setRowHeight(double height)
{
    const double c = columnWidth();
    CGRect frame = this->frame();
    frame.size.height = height;
    frame.size.width = courseScreenWidth();
    setFrame(frame);
    m_timeLabel->setFrame(CGRect(5, (height - 30) / 2, 50, 30));
    m_leftLine->setFrame(CGRect(60, 0, 1, height));
    m_morningView->setFrame(CGRect(61, 0, c, height));
    m_middleLine->setFrame(CGRect(61 + c, 0, 1, height));
    m_afternoonView->setFrame(CGRect(62 + c, 0, c, height));
    m_bottomLine->setFrame(CGRect(0, height - 1, frame.width(), 1));
}

void DayOfCourseView::timeCourseTap(int64_t tag)
{
    if (tapTimeTypeHandler)
        tapTimeTypeHandler(tag);
}

// Runs the same flow as the drawing without creating views, so the result equals the height that
// drawing these items returns.
double DayOfCourseView::columnHeight(const CourseItemList& items, bool isEditing)
{
    return flowColumn(items, isEditing).height;
}

// Replaces the column's content and returns the height it needs. It does not resize the column;
// that happens when the reported height comes back through setRowHeight.
double DayOfCourseView::configCourseWithCourseContent(const CourseItemList& items, bool isEditing, UIView& column)
{
    // Iterates over a copy, because removing a view changes the subview list.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(column.subviews()))
        view->removeFromSuperview();
    const ColumnFlow flow = flowColumn(items, isEditing);
    for (size_t i = 0; i < items.size(); ++i) {
        auto label = makeLabel(items[i] ? items[i]->content : std::string(), kLabelFont);
        label->setNumberOfLines(0);
        label->setFrame(flow.labels[i]);
        column.addSubview(label);
    }
    if (flow.addMark) {
        auto add = std::make_shared<UIImageView>(appImageNamed("add_Circle_red"));
        add->setAccessibilityIdentifier("add_Circle_red");
        add->setFrame(*flow.addMark);
        column.addSubview(add);
    }
    return flow.height;
}

// Fills both columns, then reports the taller one: heights of 50 and 64 give 64. The row is not
// resized here, so a caller that passes no completion must call setRowHeight itself. With a null
// record in editing mode both columns still get their add mark.
void DayOfCourseView::configDayOfCourseWithClassCourse(const std::shared_ptr<GenClassCourseDTO>& record, bool isEditing,
    const CompletionHandler& completion)
{
    const CourseItemList none;
    const double morning = configCourseWithCourseContent(record ? record->morning : none, isEditing, *m_morningView);
    const double afternoon = configCourseWithCourseContent(record ? record->afternoon : none, isEditing, *m_afternoonView);
    if (completion)
        completion(kCourseMorning, tag(), std::max(morning, afternoon));
}

// MARK: - Header

std::shared_ptr<BabyScheduleNewHeaderView> BabyScheduleNewHeaderView::initIsEditingStatus(bool isEditing, int64_t editType,
    HeaderHandler handler)
{
    // The constructor only stores its arguments; configUI needs the owning shared_ptr for its weak
    // references. The handler already runs inside this call, before the caller has received the
    // returned header.
    auto header = std::make_shared<BabyScheduleNewHeaderView>(isEditing, editType, std::move(handler));
    header->configUI();
    return header;
}

BabyScheduleNewHeaderView::BabyScheduleNewHeaderView(bool isEditing, int64_t editType, HeaderHandler handler)
    : m_isEditing(isEditing)
    , m_editType(editType)
    , m_weakSelfViewHandler(std::move(handler))
{
}

void BabyScheduleNewHeaderView::handOver()
{
    if (m_weakSelfViewHandler)
        m_weakSelfViewHandler(std::static_pointer_cast<BabyScheduleNewHeaderView>(shared_from_this()));
}

// Builds the form named by m_editType into a header without subviews; refreshHeaderUIWithType
// removes the old ones first. The members are reset because the refresh methods use a null label
// or picture view, or an empty row list, to tell that a part does not exist in this form. An
// unknown form leaves height 0 and is still handed over.
void BabyScheduleNewHeaderView::configUI()
{
    m_offsetY = 0;
    m_courseImgV = nullptr;
    m_timeLabel = nullptr;
    m_captionStrip = nullptr;
    m_dayViews.clear();
    if (m_editType == kCourseTablePicture)
        configCourseImgHeader();
    else if (m_editType == kCourseTableText)
        configCourseTextHeader();
    setFrame(CGRect(0, 0, courseScreenWidth(), m_offsetY));
    handOver();
}

void BabyScheduleNewHeaderView::configCourseImgHeader()
{
    const double width = courseScreenWidth();
    const double fontSize = m_isEditing ? 15 : 13;
    const double lineHeight = platform::lineHeightForFontSize(fontSize);
    m_timeLabel = makeLabel(" ", fontSize);
    m_timeLabel->setTextAlignment(NSTextAlignment::Center);
    m_timeLabel->setAccessibilityIdentifier("course_week");
    if (m_isEditing) {
        m_timeLabel->setFrame(CGRect(10, 10, width - 20, lineHeight));
    } else {
        auto icon = std::make_shared<UIImageView>(appImageNamed("schedule_calendar"));
        icon->setFrame(CGRect(15, 5, 25, 25));
        addSubview(icon);
        // The label's middle is at 17.5, the same as that of the icon, which spans 5 to 30.
        m_timeLabel->setFrame(CGRect(50, 17.5 - lineHeight / 2, width - 65, lineHeight));
    }
    addSubview(m_timeLabel);
    m_courseImgV = std::make_shared<UIImageView>(appImageNamed(kBanner));
    m_courseImgV->setClipsToBounds(true);
    m_courseImgV->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    m_courseImgV->setUserInteractionEnabled(true);
    m_courseImgV->setAccessibilityIdentifier("course_picture");
    // The picture keeps a ratio of 8 to 5 and starts 20 points below the height of the text line.
    // With a line height of 18 and a width of 375 it starts at 38 and is 234.375 high, which makes
    // m_offsetY 282.375 with the margin below.
    m_courseImgV->setFrame(CGRect(0, lineHeight + 20, width, width * 5 / 8));
    std::weak_ptr<BabyScheduleNewHeaderView> weak = std::static_pointer_cast<BabyScheduleNewHeaderView>(shared_from_this());
    m_courseImgV->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto header = weak.lock())
            header->imgHeaderAction();
    }));
    addSubview(m_courseImgV);
    m_offsetY = lineHeight + 10 + 10 + width * 5 / 8 + 10;
}

void BabyScheduleNewHeaderView::configCourseTextHeader()
{
    const double width = courseScreenWidth();
    auto icon = std::make_shared<UIImageView>(appImageNamed("schedule_calendar"));
    icon->setFrame(CGRect(15, (kTopStripHeight - 25) / 2, 25, 25));
    addSubview(icon);
    const double lineHeight = platform::lineHeightForFontSize(13);
    m_timeLabel = makeLabel(" ", 13);
    m_timeLabel->setTextAlignment(NSTextAlignment::Center);
    m_timeLabel->setAccessibilityIdentifier("course_week");
    m_timeLabel->setFrame(CGRect(50, kTopStripHeight / 2 - lineHeight / 2, width - 65, lineHeight));
    addSubview(m_timeLabel);

    m_captionStrip = std::make_shared<UIView>(CGRect(0, kTopStripHeight, width, kCaptionHeight));
    m_captionStrip->setBackgroundColor(kGroupedTableBackgroundColor);
    addSubview(m_captionStrip);
    const double captionWidth = (width - 60) / 2;
    auto morning = makeLabel("A.M 上午", 15);
    morning->setTextAlignment(NSTextAlignment::Center);
    morning->setFrame(CGRect(60, kCaptionHeight / 2 + 3 - 17.5, captionWidth, 35));
    auto afternoon = makeLabel("P.M 下午", 15);
    afternoon->setTextAlignment(NSTextAlignment::Center);
    afternoon->setFrame(CGRect(60 + captionWidth, kCaptionHeight / 2 + 3 - 17.5, captionWidth, 35));
    m_captionStrip->addSubview(morning);
    m_captionStrip->addSubview(afternoon);

    // Rows start under both strips, at 35 + 45 = 80.
    m_rowsTop = kTopStripHeight + kCaptionHeight;
    std::weak_ptr<BabyScheduleNewHeaderView> weak = std::static_pointer_cast<BabyScheduleNewHeaderView>(shared_from_this());
    for (int64_t i = 0; i < 7; ++i) {
        auto row = DayOfCourseView::make();
        // The tag counts from 1 and is what updateConstraintsWithTapTimeType expects, while the
        // tap handler below passes the index from 0. Monday is tag 1 and index 0.
        row->setTag(i + 1);
        row->timeLabel()->setText(kShortDayNames[static_cast<size_t>(i)]);
        row->tapTimeTypeHandler = [weak, i](int64_t timeType) {
            auto header = weak.lock();
            // Both conditions are tested at the time of the tap, so the owner may set
            // addCourseTapHandler after the header is built.
            if (header && header->m_isEditing && header->addCourseTapHandler)
                header->addCourseTapHandler(timeType, i);
        };
        addSubview(row);
        m_dayViews.push_back(row);
    }
    relayoutRows();
    m_offsetY = kTextTableHeight;
}

// Stacks the rows by their present heights. It has to run after any height change, or a grown row
// would cover the one below it.
void BabyScheduleNewHeaderView::relayoutRows()
{
    double top = m_rowsTop;
    for (const auto& row : m_dayViews) {
        CGRect frame = row->frame();
        frame.origin.y = top;
        row->setFrame(frame);
        top += frame.height();
    }
}

void BabyScheduleNewHeaderView::refreshHeaderTime(Date date)
{
    if (!m_timeLabel)
        return;
    const std::string period = DateHelper::getWeekPeriodOfDate(DateHelper::changeTime(date), 1);
    if (m_editType == kCourseTablePicture && m_isEditing)
        m_timeLabel->setText("本周(" + period + ")");
    else if (m_editType == kCourseTablePicture || m_editType == kCourseTableText)
        m_timeLabel->setText(period);
    else
        m_timeLabel->setText("");
}

// Shows the given days from a clean state. All rows are emptied and set back to 50 first, so
// courses and heights from an earlier list do not remain for days that the new list lacks. In the
// picture form there are no rows and nothing happens, not even a hand-over.
void BabyScheduleNewHeaderView::refreshUIWithClassCourse(const CourseDayList& days)
{
    if (m_dayViews.empty())
        return;
    // Matches the rows being reset to their minimum; each completion then adds only the growth of
    // its row.
    m_offsetY = kTextTableHeight;
    for (const auto& row : m_dayViews) {
        for (const auto& column : { row->morningView(), row->afternoonView() })
            for (const auto& view : std::vector<std::shared_ptr<UIView>>(column->subviews()))
                view->removeFromSuperview();
        row->setRowHeight(DayOfCourseView::kMinHeight);
    }
    std::weak_ptr<BabyScheduleNewHeaderView> weak = std::static_pointer_cast<BabyScheduleNewHeaderView>(shared_from_this());
    auto completion = [weak](int64_t timeType, int64_t rowTag, double height) {
        if (auto header = weak.lock())
            header->updateConstraintsWithTapTimeType(timeType, height, rowTag);
    };
    // With no records the loop below would touch no row, so each row is configured here without
    // courses to get its add marks. In a list that is not empty, only days with a record get them.
    if (days.empty() && m_isEditing)
        for (const auto& row : m_dayViews)
            row->configDayOfCourseWithClassCourse(nullptr, true, completion);
    for (const auto& record : days) {
        // Null records and unknown day names give 0 and are skipped, so the index below stays
        // within 0 to 6.
        const int64_t rowNumber = record ? courseDayRowOfName(record->dayOfWeek) : 0;
        if (rowNumber == 0)
            continue;
        m_dayViews[static_cast<size_t>(rowNumber - 1)]->configDayOfCourseWithClassCourse(record, m_isEditing, completion);
    }
    // The completions have run inside the calls above, so row heights and m_offsetY are final
    // here. Stacking and the frame come before the hand-over, so that the owner receives the
    // header at its new height.
    relayoutRows();
    CGRect frame = this->frame();
    frame.size.height = m_offsetY;
    setFrame(frame);
    handOver();
}

// Swaps a row's old share of the table height for its new one. From 430, a row going from 50 to 64
// gives 444; a second record for that day needing 80 takes back 14 and adds 30, giving 460. Tags
// outside the rows are ignored, which keeps the index valid.
void BabyScheduleNewHeaderView::updateConstraintsWithTapTimeType(int64_t, double maxHeight, int64_t selfTag)
{
    if (selfTag < 1 || selfTag > static_cast<int64_t>(m_dayViews.size()))
        return;
    auto& row = m_dayViews[static_cast<size_t>(selfTag - 1)];
    // A day listed twice grows the table once: the row's growth so far is
    // taken back before the new height counts.
    m_offsetY -= row->frame().height() - DayOfCourseView::kMinHeight;
    row->setRowHeight(maxHeight);
    m_offsetY += maxHeight - DayOfCourseView::kMinHeight;
}

void BabyScheduleNewHeaderView::refreshHeaderWithUrl(const std::string& path)
{
    if (path.empty() || !m_courseImgV)
        return;
    UIImageViewExpandWebCache::setImageWithURL(m_courseImgV, MyHelper::createImageUrl(path, 1), appImageNamed(kPlaceholder));
    // Takes whatever image the view holds at this moment; imgHeaderAction hands this one to the
    // tap handler.
    m_courseImage = m_courseImgV->image();
}

void BabyScheduleNewHeaderView::refreshHeaderWithImage(const platform::UIImagePtr& image)
{
    if (!image || !m_courseImgV)
        return;
    m_courseImgV->setImage(image);
}

// After a switch the new form has a blank week label and, for text, rows without courses, so the
// owner has to call the refresh methods again. The hand-over happens within this call, before
// those refreshes.
void BabyScheduleNewHeaderView::refreshHeaderUIWithType(int64_t editType)
{
    if (editType == m_editType)
        return;
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(subviews()))
        view->removeFromSuperview();
    // Must be set before configUI, which chooses the form by it.
    m_editType = editType;
    configUI();
}

void BabyScheduleNewHeaderView::imgHeaderAction()
{
    if (courseImgVTapHandler)
        courseImgVTapHandler(m_courseImage);
}

}
