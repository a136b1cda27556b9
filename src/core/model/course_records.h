#pragma once

// A class's weekly course table: seven days, each with a morning and an
// afternoon list of course items; the class's own course names; and the
// plain-text form of a week.

#include "core/model/base_model.h"
#include "core/model/class_moment_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One course item of a class.
struct ClassCourseContent {
    int64_t courseContentId = 0; // JSON key "id"
    int64_t type = 0;
    std::string content; // the course name

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ClassCourseContent, (), (courseContentId, type, content))

// One day of a class's week table.
struct ClassCourse {
    std::string dayOfWeek; // "星期一" to "星期日"
    std::vector<std::shared_ptr<ClassCourseContent>> afternoon;
    std::vector<std::shared_ptr<ClassCourseContent>> morning;

    // Exactly seven days, Monday first: for each weekday the first given day
    // of that name, else a new day without items. Days of other names and
    // later duplicates are dropped.
    static std::vector<std::shared_ptr<ClassCourse>> getWholeCourseWithArray(const std::vector<std::shared_ptr<ClassCourse>>& array);
};
BOOST_DESCRIBE_STRUCT(ClassCourse, (), (dayOfWeek, afternoon, morning))

// The body that saves a week table.
struct ClassCourseRequest {
    int64_t classId = 0;
    std::vector<std::shared_ptr<ClassCourse>> classWeekCourse;
};
BOOST_DESCRIBE_STRUCT(ClassCourseRequest, (), (classId, classWeekCourse))

// The reply with a class's week table.
struct ClassCourseDetail {
    bool copyLastWeekCourse = false;
    std::vector<std::shared_ptr<ClassCourse>> classWeekCourse;
    std::vector<std::shared_ptr<ClassMomentProfile>> weekTasks;
};
BOOST_DESCRIBE_STRUCT(ClassCourseDetail, (), (copyLastWeekCourse, classWeekCourse, weekTasks))

// One course line of the plain-text week form.
struct CourseContentModel {
    std::string content; // shown in brackets
    std::string type;    // shown first

    static std::shared_ptr<CourseContentModel> modelWithType(std::string type, std::string content);
};
BOOST_DESCRIBE_STRUCT(CourseContentModel, (), (content, type))

// One day of the plain-text week form.
struct CourseTimeModel {
    std::vector<std::shared_ptr<CourseContentModel>> afternoon;
    std::string dayOfWeek;
    std::vector<std::shared_ptr<CourseContentModel>> morning;

    static std::shared_ptr<CourseTimeModel> modelWithDayOfWeek(std::string dayOfWeek);
    // The week as one text: each day's name on its own line, then for a
    // non-empty half-day "    上午" or "    下午" and one line
    // "        第 n 节   type (content)" per item. Empty for no days.
    static std::string oldDataSourceScheduleOfContentWithArray(const std::vector<std::shared_ptr<CourseTimeModel>>& array);
};
BOOST_DESCRIBE_STRUCT(CourseTimeModel, (), (afternoon, dayOfWeek, morning))

}
