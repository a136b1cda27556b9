#pragma once

#include "core/helpers/date_helper.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenClassCourseDTO;
struct GenClassCourseContentDTO;

using CourseItemList = std::vector<std::shared_ptr<GenClassCourseContentDTO>>;
using CourseDayList = std::vector<std::shared_ptr<GenClassCourseDTO>>;

// Half-day codes as the header and the editors report them.
inline constexpr int64_t kCourseMorning = 10;
inline constexpr int64_t kCourseAfternoon = 11;
// Course-table forms.
inline constexpr int64_t kCourseTableText = 1;
inline constexpr int64_t kCourseTablePicture = 2;

// The row number (1 Monday .. 7 Sunday) of a day's name "星期一" .. "星期日";
// 0 for any other text.
int64_t courseDayRowOfName(std::string_view dayOfWeek);
// "周一" .. "周日" for "星期一" .. "星期日"; "" otherwise.
std::string courseShortDayName(std::string_view dayOfWeek);

// One day of the text table: the day's short name, a morning column (tag
// 10) and an afternoon column (tag 11), each a flow of course labels; in
// editing mode an add mark follows the courses. The row tag is the day's
// number, 1 Monday to 7 Sunday. Main thread.
class DayOfCourseView : public platform::UIView {
public:
    static constexpr double kMinHeight = 50;
    using CompletionHandler = std::function<void(int64_t timeType, int64_t rowTag, double height)>;

    DayOfCourseView();
    static std::shared_ptr<DayOfCourseView> make();
    std::string className() const override { return "DayOfCourseView"; }

    // Lays out both columns from the record (null: no courses) and reports
    // the row's needed height, never below 50.
    void configDayOfCourseWithClassCourse(const std::shared_ptr<GenClassCourseDTO>& record, bool isEditing,
        const CompletionHandler& completion);
    // The height a column needs for the items (the flow rule of the table).
    static double columnHeight(const CourseItemList& items, bool isEditing);

    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIView>& morningView() const { return m_morningView; }
    const std::shared_ptr<platform::UIView>& afternoonView() const { return m_afternoonView; }
    // Called with 10 or 11 when a column is tapped.
    std::function<void(int64_t)> tapTimeTypeHandler;
    // Sets the row's height and lays its parts out again.
    void setRowHeight(double height);

private:
    void configUI();
    double configCourseWithCourseContent(const CourseItemList& items, bool isEditing, platform::UIView& column);
    void timeCourseTap(int64_t tag);

    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIView> m_leftLine;
    std::shared_ptr<platform::UIView> m_morningView;
    std::shared_ptr<platform::UIView> m_middleLine;
    std::shared_ptr<platform::UIView> m_afternoonView;
    std::shared_ptr<platform::UIView> m_bottomLine;
};

// A week's course table as a table header: the week's dates with either one
// picture of the table (form 2) or seven day rows by morning and afternoon
// (form 1); any other form builds nothing. The header keeps its frame
// height equal to its content and hands itself to weakSelfViewHandler after
// every build and every text refresh, so its owner sets it again as the
// table header. Main thread.
class BabyScheduleNewHeaderView : public platform::UIView {
public:
    using HeaderHandler = std::function<void(const std::shared_ptr<BabyScheduleNewHeaderView>&)>;
    static constexpr double kTextTableHeight = 430;
    static constexpr const char* kBanner = "BabyScheduleBanner_eidt.jpg";
    static constexpr const char* kPlaceholder = "childshow_placeholder";

    static std::shared_ptr<BabyScheduleNewHeaderView> initIsEditingStatus(bool isEditing, int64_t editType, HeaderHandler handler);
    BabyScheduleNewHeaderView(bool isEditing, int64_t editType, HeaderHandler handler);
    std::string className() const override { return "BabyScheduleNewHeaderView"; }

    bool isEditing() const { return m_isEditing; }
    int64_t editType() const { return m_editType; }
    double offsetY() const { return m_offsetY; }
    const platform::UIImagePtr& courseImage() const { return m_courseImage; }
    const std::shared_ptr<platform::UIImageView>& courseImgV() const { return m_courseImgV; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    // The seven day rows of the text form (empty in the picture form).
    const std::vector<std::shared_ptr<DayOfCourseView>>& dayViews() const { return m_dayViews; }

    void refreshHeaderTime(Date date);
    void refreshUIWithClassCourse(const CourseDayList& days);
    // An empty path changes nothing.
    void refreshHeaderWithUrl(const std::string& path);
    // Null changes nothing.
    void refreshHeaderWithImage(const platform::UIImagePtr& image);
    // Rebuilds in the other form; the same form changes nothing.
    void refreshHeaderUIWithType(int64_t editType);

    std::function<void(const platform::UIImagePtr&)> courseImgVTapHandler;
    // (half-day code, day index 0 Monday .. 6 Sunday), editing mode only.
    std::function<void(int64_t, int64_t)> addCourseTapHandler;

    void imgHeaderAction();

private:
    void configUI();
    void configCourseImgHeader();
    void configCourseTextHeader();
    void updateConstraintsWithTapTimeType(int64_t timeType, double maxHeight, int64_t selfTag);
    void relayoutRows();
    void handOver();

    bool m_isEditing { false };
    int64_t m_editType { 0 };
    HeaderHandler m_weakSelfViewHandler;
    double m_offsetY { 0 };
    platform::UIImagePtr m_courseImage;
    std::shared_ptr<platform::UIImageView> m_courseImgV;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIView> m_captionStrip;
    std::vector<std::shared_ptr<DayOfCourseView>> m_dayViews;
    double m_rowsTop { 0 };
};

}
