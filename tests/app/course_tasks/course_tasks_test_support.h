/*
 * Gives the tests of this area one way to set the stage, and ids that paths and payloads share. A
 * test scripts its replies on the backend with the JSON builders, then push() puts the screen on a
 * fresh stack and settles, so the first load has run by the time it returns. SetUp pins the clock
 * and signs in a teacher; a test that needs a parent or another day changes that before it opens
 * the screen.
 */
#pragma once

// What the schedule tests add to the shared screen fixture: the area's
// screens, a pinned "now" in the tests' time zone, a teacher or a parent of
// 小一班 (101), replies for the week, task and course requests, and a
// navigation stack to push screens on.

#include "app/features/course_tasks/scenes.h"

#include "app/support/screen_test.h"
#include "core/helpers/local_time.h"

#include "restapi/gen/models_classes.h"

#include "core/helpers/date_helper.h"
#include "core/model/account_info.h"

#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace sprout {

inline constexpr int64_t kCourseMe = 600;
inline constexpr int64_t kCourseClass = 101;
// The 101 here and in kContentsPath is kCourseClass written out. Change them together, or the
// scripted replies no longer match what the screens ask for.
inline constexpr const char* kWeekPath = "/api/rest/class/course/v41/101/detail";
inline constexpr const char* kSavePath = "/api/rest/class/course/v41/save";
inline constexpr const char* kContentsPath = "/api/rest/class/course/351/101/contents";
inline constexpr const char* kTaskPath = "/api/rest/v3/school/class/moment/77/detail";
inline constexpr const char* kReplyPath = "/api/rest/v3/school/class/moment/reply/77";

// Noon by default, which keeps a plain date twelve hours away from either midnight.
inline Date courseLocalDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return helpers_test::localDate(year, month, day, hour, minute, second);
}

inline int64_t courseMs(Date date)
{
    return static_cast<int64_t>(DateHelper::changeTime(date));
}

inline std::shared_ptr<GenClassCourseContentDTO> testCourse(const std::string& content, int64_t id = 1, int32_t type = 1)
{
    auto item = std::make_shared<GenClassCourseContentDTO>();
    item->sid = id;
    item->content = content;
    item->type = type;
    return item;
}

// A task as the week reply lists it, with n pictures.
inline nlohmann::json courseTaskJson(int64_t id, const std::string& title, size_t pictures, int64_t replies = 0)
{
    nlohmann::json list = nlohmann::json::array();
    // Picture ids restart at 500 for each task, so two tasks in one week share them.
    for (size_t i = 0; i < pictures; ++i)
        list.push_back({ { "id", 500 + i }, { "picture", "/demo/pictures/p" + std::to_string(i) + ".png" } });
    return { { "id", id }, { "title", title }, { "content", "和宝宝一起完成" }, { "replyCount", replies }, { "updateTime", 0 },
        { "momentPictures", list } };
}

inline nlohmann::json courseWeekJson(int tableType, nlohmann::json tasks = nlohmann::json::array(), nlohmann::json days = nlohmann::json::array(),
    const std::string& picture = "")
{
    return { { "classCourseTableType", tableType }, { "pictureUrl", picture }, { "classWeekCourse", days }, { "weekTasks", tasks } };
}

class CourseScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Tuesday 15 December 2026, noon.
        setToday(courseLocalDate(2026, 12, 15));
        signIn(2);
        settle();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        // The clock is set through a static call and would outlive the fixture, so the pinned day
        // has to be taken out before the next test.
        DateHelper::setNowFunction({});
    }

    static void setToday(Date today)
    {
        // Captured by value: time stands still until a test calls setToday again.
        DateHelper::setNowFunction([today] { return today; });
    }

    // userType 1 parent, 2 teacher of 小一班.
    void signIn(int64_t userType)
    {
        TestAccount who;
        who.userId = kCourseMe;
        who.userType = userType;
        who.displayName = userType == 2 ? "王老师" : "张爸爸";
        who.schoolId = 12;
        who.classes = { { kCourseClass, "小一班" } };
        if (userType == 1)
            who.childClasses = { kCourseClass };
        signInAs(who);
    }

    template<typename Screen = platform::UIViewController>
    std::shared_ptr<Screen> push(const std::shared_ptr<platform::UIViewController>& screen)
    {
        // A plain root goes in first, so the screen under test has something below it to be popped
        // to.
        navigation = showInNavigation(std::make_shared<platform::UIViewController>());
        navigation->pushViewController(screen, false);
        settle();
        // Null when the screen is of another type, hence the ASSERT_TRUE on the result in many
        // tests.
        return std::dynamic_pointer_cast<Screen>(screen);
    }

    std::shared_ptr<platform::UIViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }
    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }
    bool hudShown(const std::string& text) const
    {
        const auto texts = hudTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::shared_ptr<platform::UINavigationController> navigation;
};

}
