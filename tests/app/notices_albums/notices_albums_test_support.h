#pragma once

// What the notices screen tests share: a signed-in account in one class of
// a school, the deterministic dispatch mode on a virtual clock against the
// fake back end, a key window in a navigation stack, pictures made up by
// address (no network), and readers of what a person sees.

#include "app/features/notices_albums/class_notice_detail_cell.h"
#include "app/features/notices_albums/scenes.h"

#include "app/support/screen_test.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/helpers/my_helper.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kNoticesMe = 600;
inline constexpr int64_t kNoticesSchool = 900;
inline constexpr int64_t kNoticesClass = 5;

// A notice as the server lists it.
inline nlohmann::json noticeJson(int64_t id, int64_t updateTime, const std::string& title, const std::string& content = "",
    const std::string& cover = "", int64_t classId = kNoticesClass)
{
    return { { "id", id }, { "classId", classId }, { "title", title }, { "content", content }, { "cover", cover },
        { "updateTime", updateTime }, { "replyCount", 2 }, { "senderId", 700 }, { "senderName", "王老师" } };
}

inline nlohmann::json replyJson(int64_t id, int64_t senderId, const std::string& senderName, const std::string& content,
    int64_t replyId = 0, const std::string& replyName = "")
{
    return { { "id", id }, { "senderId", senderId }, { "senderName", senderName }, { "content", content }, { "type", 2 },
        { "replyId", replyId }, { "replyName", replyName }, { "userType", senderId == 700 ? 2 : 1 }, { "updateTime", 1'000 } };
}

// A name of 40 letters, far wider than a reply row's first line.
inline constexpr const char* kFortyLetterName = "Bartholomew Maximilian Montgomery Wright";

// A reply row's first line reads name, "回复：" and the answered member's
// name at their own widths while they fit, and ends 5 before the time:
// whatever does not fit is cut (drawn ending in "…").
inline void expectFirstLineEndsBeforeTheTime(ClassNoticeDetailCell& cell)
{
    cell.layoutIfNeeded();
    const auto measured = [](const std::string& text) { return MyHelper::textFrameWithString(text, 1000, 13).width; };
    const auto& name = *cell.nameLabel();
    const double timeLeft = cell.timeLabel()->frame().minX();
    SCOPED_TRACE(name.text());
    EXPECT_EQ(name.frame().minX(), 50);
    EXPECT_GT(timeLeft, 50);
    const bool answers = !cell.replyLabel()->isHidden();
    double lineEnd = name.frame().maxX();
    double wanted = 50 + measured(name.text());
    if (answers) {
        EXPECT_EQ(cell.replyLabel()->frame().minX(), name.frame().maxX() + 5);
        EXPECT_EQ(cell.replyUserLabel()->frame().minX(), cell.replyLabel()->frame().maxX());
        lineEnd = cell.replyUserLabel()->frame().maxX();
        wanted += 5 + measured("回复：") + measured(cell.replyUserLabel()->text());
    }
    EXPECT_LE(lineEnd, timeLeft - 5 + 1e-9) << "the first line stops before the time";
    if (wanted <= timeLeft - 5) {
        EXPECT_DOUBLE_EQ(name.frame().width(), measured(name.text())) << "a line that fits keeps its widths";
    } else {
        EXPECT_DOUBLE_EQ(lineEnd, timeLeft - 5) << "a line that does not fit is cut where the time begins";
        EXPECT_LT(name.frame().width() + (answers ? cell.replyUserLabel()->frame().width() : 0),
                  measured(name.text()) + (answers ? measured(cell.replyUserLabel()->text()) : 0));
    }
}

class NoticesScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        platform::UIScreen::mainScreen().reset();
        platform::ImageLoader::shared().clearMemory();
        // "http://pictures.test/WxH/..." is a W x H picture; anything else
        // cannot be fetched.
        platform::ImageLoader::shared().setFetch([](const std::string& url) -> std::optional<platform::ImageBytes> {
            int width = 0;
            int height = 0;
            if (std::sscanf(url.c_str(), "http://pictures.test/%dx%d/", &width, &height) != 2)
                return std::nullopt;
            auto bytes = platform::encodePng(platform::Image::filled(width, height, platform::PixelFormat::Rgb8,
                platform::PixelColor::fromComponents(0.5, 0.5, 0.5)));
            if (!bytes)
                return std::nullopt;
            return std::move(bytes).value();
        });
        signInAs(1);
        // Once per process: the registries refuse a second registration.
        static const bool registered = (registerNoticesAlbumsScenes(), true);
        (void)registered;
        settle();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        // The next test's window is made with the screen's size before its
        // SetUp runs: a test that set a larger screen must not leave it.
        platform::UIScreen::mainScreen().reset();
        platform::ImageLoader::shared().setFetch(platform::ImageLoader::fetchWithCurl);
        platform::ImageLoader::shared().clearMemory();
    }

    // Signs in as a parent (1) with a child in the class, a teacher (2) or
    // the principal (2, master).
    void signInAs(int64_t userType, bool schoolMaster = false)
    {
        TestAccount who;
        who.userId = kNoticesMe;
        who.userType = userType;
        who.schoolId = kNoticesSchool;
        who.classes = { { kNoticesClass, "大一班" } };
        who.childClasses = { kNoticesClass };
        auto account = ScreenTest::signInAs(who);
        account->userProfile->schoolMaster = schoolMaster;
        account->userProfile->schoolId = kNoticesSchool;
    }

    // Shows the screen at the bottom of a navigation stack.
    std::shared_ptr<platform::UINavigationController> showInStack(const platform::UIViewControllerPtr& screen)
    {
        navigation = showInNavigation(screen);
        return navigation;
    }

    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<platform::UINavigationController> navigation;
};

}
