#pragma once

// What the topic-circle screen tests share: a parent signed in, the
// deterministic dispatch mode on a virtual clock against the fake back end,
// a key window, the area's scenes, pictures that never load, and helpers to
// script the circle requests.

#include "app/features/topics/scenes.h"

#include "app/support/screen_test.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_loader.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kTopicsMe = 2001;
inline constexpr const char* kTopicsBase = "/api/rest/topic/v40";

class TopicsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.setRejectUnsigned(false);
        platform::ImageLoader::shared().clearMemory();
        platform::ImageLoader::shared().setFetch([](const std::string&) -> std::optional<platform::ImageBytes> { return std::nullopt; });
        TestAccount parent;
        parent.userId = kTopicsMe;
        parent.displayName = "张伟";
        parent.sessionKey = "TOPICS-SESSION";
        signInAs(parent);
        static bool registered = false;
        if (!registered) {
            registerTopicsScenes();
            registered = true;
        }
        settle();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        // The fetch stays a stub for the whole binary: loads still under way
        // must not reach the network either.
        platform::ImageLoader::shared().clearMemory();
    }

    // Shows the screen at the root of a navigation stack, as a tab does.
    std::shared_ptr<platform::UINavigationController> show(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = showInNavigation(screen);
        return navigation;
    }

    std::vector<RecordedRequest> requestsOf(const std::string& method, const std::string& path) const { return requestsTo(method, path); }
    int requestCount(const std::string& method, const std::string& path) const { return static_cast<int>(requestsTo(method, path).size()); }

    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static nlohmann::json circle(int64_t id, const std::string& name, bool joined, int showType = 0, bool editable = true)
    {
        return { { "id", id }, { "name", name }, { "joined", joined }, { "showType", showType }, { "editable", editable },
            { "editeable", editable }, { "website", showType == 3 ? "http://127.0.0.1:9/page" : "" } };
    }

    static nlohmann::json post(int64_t id, const std::string& title, int pictures = 0, int64_t menuId = 11, bool liked = false)
    {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < pictures; ++i)
            list.push_back("/p/" + std::to_string(id) + "_" + std::to_string(i) + ".png");
        return { { "id", id }, { "title", title }, { "content", "内容" }, { "senderId", 1001 }, { "senderName", "王丽" },
            { "menuId", menuId }, { "menuName", "育儿交流" }, { "liked", liked }, { "likeCount", 3 }, { "commentCount", 1 },
            { "pictureList", list } };
    }

    std::shared_ptr<platform::UINavigationController> navigation;
};

}
