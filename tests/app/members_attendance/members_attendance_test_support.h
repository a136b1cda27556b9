#pragma once

// What the class members, contact book, attendance and recipe tests add to
// the shared screen fixture: the area's scenes, a pinned date, an account
// whose children are the demo's (张小明 301, 张小红 302, ...) in 小一班, and
// a navigation stack to push screens on.

#include "app/features/members_attendance/scenes.h"

#include "app/support/screen_test.h"
#include "core/helpers/local_time.h"

#include "core/helpers/date_helper.h"
#include "core/model/account_info.h"
#include "core/model/class_child_model.h"

#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"

#include <memory>
#include <string>

namespace sprout {

inline constexpr int64_t kMembersMe = 600;
inline constexpr int64_t kMembersSchool = 12;
inline constexpr int64_t kMembersClass = 101;
inline constexpr int64_t kMembersOtherClass = 102;

// A local date and time (the tests run in Asia/Shanghai).
inline Date membersLocalDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return helpers_test::localDate(year, month, day, hour, minute, second);
}

inline int64_t membersMs(Date date)
{
    return static_cast<int64_t>(DateHelper::changeTime(date));
}

class MembersScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Tuesday 15 December 2026, noon.
        setToday(membersLocalDate(2026, 12, 15));
        signInWithChildren(1);
        registerMembersAttendanceScenes();
        settle();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        DateHelper::setNowFunction({});
    }

    static void setToday(Date today)
    {
        DateHelper::setNowFunction([today] { return today; });
    }

    // userType 1 parent, 2 teacher; the children in the class from 301 on.
    void signInWithChildren(int64_t userType, int childCount = 2)
    {
        TestAccount who;
        who.userId = kMembersMe;
        who.userType = userType;
        who.displayName = userType == 2 ? "王老师" : "张爸爸";
        who.schoolId = kMembersSchool;
        who.classes = { { kMembersClass, "小一班" }, { kMembersOtherClass, "中二班" } };
        auto account = signInAs(who);
        const char* names[] = { "张小明", "张小红", "张小刚", "张小丽", "张小东", "张小西" };
        for (int i = 0; i < childCount; ++i) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = 301 + i;
            child->displayName = names[i % 6];
            child->classId = kMembersClass;
            account->children.push_back(child);
        }
    }

    // Puts the screen in a navigation stack as the window's root, over a
    // plain first screen, so it can go back.
    template<typename Screen = platform::UIViewController>
    std::shared_ptr<Screen> push(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = showInNavigation(std::make_shared<platform::UIViewController>());
        navigation->pushViewController(screen, false);
        settle();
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
