#pragma once

// What the growth-record screen tests share: a parent signed in with two
// children on the screen-test base (fake back end, virtual clock, key
// window), a navigation stack, the area's scenes, and helpers to script the
// show resource and read what a person sees.

#include "app/features/growth_record/scenes.h"

#include "app/common/records/child_record_opener.h"
#include "app/support/screen_test.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/store/db_manager.h"

#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/view_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kRecordMe = 700;
inline constexpr int64_t kRecordChild = 81;
inline constexpr int64_t kRecordOtherChild = 82;
inline constexpr int64_t kRecordStrangerChild = 99;
inline constexpr const char* kShowApi = "/api/rest/lumo/show/v40/";

class GrowthRecordScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.setRejectUnsigned(false);
        signInAs({ .userId = kRecordMe, .userType = 0, .displayName = "张爸爸", .classes = {}, .sessionKey = "RECORD-SESSION",
            .gender = 1,
            .children = { { kRecordChild, "小明", 1640995200000 }, { kRecordOtherChild, "小红", 1640995200000 } } });

        // Pictures and files come from the fake too, never from outside.
        platform::Settings::shared().set("imageHostBase", backend.baseUrl());
        platform::Settings::shared().set("fileHostBase", backend.baseUrl());
        registerGrowthRecordScenes();
        navigation = showInNavigation(std::make_shared<platform::UIViewController>());
        platform::ProgressHUD::clearShownHUDs();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        // Other areas' tests in this process open these names as placeholders.
        platform::StoryboardRegistry::shared().unregisterScene(kChildRecordStoryboard, kChildRecordScene);
        platform::StoryboardRegistry::shared().unregisterScene(kChildRecordStoryboard, "BabyShowParent");
        ScreenRegistry::shared().unregisterScreen(kRecordPublisherClassName);
        ScreenRegistry::shared().unregisterScreen(kImagePlayerClassName);
        platform::Settings::shared().clear("imageHostBase");
        platform::Settings::shared().clear("fileHostBase");
    }

    // A server record of the child, `daysAgo` days before now, with pictures.
    static nlohmann::json record(int64_t id, int64_t childId, double daysAgo, const std::string& content, int pictures = 0)
    {
        auto list = nlohmann::json::array();
        for (int i = 0; i < pictures; ++i)
            list.push_back({ { "picture", "/p/" + std::to_string(id) + "-" + std::to_string(i) + ".png" } });
        // Whole days go back by the calendar; a fraction moves the record
        // earlier within its day, never past that day's midnight, so which
        // day a record falls on does not depend on the hour the test runs.
        const double wholeDays = std::floor(daysAgo);
        const double day = DateHelper::now() - wholeDays * 86400000.0;
        const auto seconds = static_cast<std::time_t>(day / 1000);
        std::tm local {};
        ::localtime_r(&seconds, &local);
        const double sinceMidnight = ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0;
        const double recordTime = day - (daysAgo - wholeDays) * sinceMidnight;
        return { { "id", id }, { "childId", childId }, { "content", content }, { "recorderType", 1 }, { "recorderId", kRecordMe },
            { "recordTime", static_cast<int64_t>(recordTime) }, { "purview", 0 }, { "flowers", 3 },
            { "childRecordPictures", list } };
    }

    void scriptHouse(int64_t childId, const std::string& name = "小明")
    {
        backend.on("GET", "/api/rest/lumo/show/v40/showHouse",
            ScriptedReply::json({ { "childProfile", { { "displayName", name }, { "picture", "/p/avatar.png" }, { "birthday", 1640995200000 },
                                                        { "recordCover", "" } } },
                { "visitorCount", 4 }, { "flowerCount", 9 }, { "replyCount", 2 } }));
        (void)childId;
    }

    void scriptPages(int64_t childId, std::vector<nlohmann::json> pages)
    {
        for (auto& page : pages)
            backend.on("GET", std::string(kShowApi) + "fetch/" + std::to_string(childId), ScriptedReply::json(page));
    }

    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }

    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<platform::UINavigationController> navigation;
};

}
