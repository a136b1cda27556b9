/*
 * Normalizes a class's week to seven days and renders a week as indented plain text. The two work
 * on separate types: ClassCourse for the week table, CourseTimeModel for the text form, whose
 * half-days both go through appendHalfDay.
 */
#include "core/model/course_records.h"

#include "core/helpers/date_helper.h"

namespace sprout {

namespace {

constexpr int64_t kDaysOfWeek = 7;

// Appends a heading line and one numbered line per item; an item of type "A" and content "B" in
// first place gives "第 1 节   A (B)". An empty half-day adds nothing, not even its heading.
void appendHalfDay(std::string& text, const char* heading, const std::vector<std::shared_ptr<CourseContentModel>>& items)
{
    if (items.empty())
        return;
    text += "\n    ";
    text += heading;
    int64_t position = 0;
    for (const auto& item : items) {
        ++position;
        text += "\n        第 " + std::to_string(position) + " 节   ";
        // A null item still takes a number and prints empty brackets, so later items keep their
        // position.
        text += item ? item->type + " (" + item->content + ")" : std::string(" ()");
    }
}

}

const KeyTable& ClassCourseContent::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "courseContentId", "id" } };
    return table;
}

std::vector<std::shared_ptr<ClassCourse>> ClassCourse::getWholeCourseWithArray(const std::vector<std::shared_ptr<ClassCourse>>& array)
{
    std::vector<std::shared_ptr<ClassCourse>> week;
    week.reserve(kDaysOfWeek);
    for (int64_t index = 0; index < kDaysOfWeek; ++index) {
        std::string name = DateHelper::getWeekDayKeyInSegment(index).value_or(std::string());
        std::shared_ptr<ClassCourse> day;
        for (const auto& given : array) {
            if (given && given->dayOfWeek == name) {
                // The given day is shared, not copied: a change to it through the result also
                // shows in the input.
                day = given;
                break;
            }
        }
        if (!day) {
            day = std::make_shared<ClassCourse>();
            day->dayOfWeek = name;
        }
        week.push_back(std::move(day));
    }
    return week;
}

std::shared_ptr<CourseContentModel> CourseContentModel::modelWithType(std::string type, std::string content)
{
    auto model = std::make_shared<CourseContentModel>();
    model->type = std::move(type);
    model->content = std::move(content);
    return model;
}

std::shared_ptr<CourseTimeModel> CourseTimeModel::modelWithDayOfWeek(std::string dayOfWeek)
{
    auto model = std::make_shared<CourseTimeModel>();
    model->dayOfWeek = std::move(dayOfWeek);
    return model;
}

std::string CourseTimeModel::oldDataSourceScheduleOfContentWithArray(const std::vector<std::shared_ptr<CourseTimeModel>>& array)
{
    std::string text;
    for (const auto& day : array) {
        if (!day)
            continue;
        // The line break goes before a day rather than after it, so the text has no trailing
        // newline; appendHalfDay likewise starts its lines with one.
        if (!text.empty())
            text += "\n";
        text += day->dayOfWeek;
        appendHalfDay(text, "上午", day->morning);
        appendHalfDay(text, "下午", day->afternoon);
    }
    return text;
}

}
