#pragma once

// What the rewards screen tests share: a teacher signed in against the fake
// back end (the screen fixture's deterministic dispatch and virtual clock),
// the area's scenes registered once, and readers of what a person sees.

#include "app/features/school_admin/scenes.h"

#include "app/support/screen_test.h"

#include "app/common/location/area_model.h"

#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {


class RewardsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        static std::once_flag registered;
        std::call_once(registered, [] { registerSchoolAdminScenes(); });
        // The bank list and the pictures of the source tree.
        platform::Settings::shared().set("resourcesDirectory", areaListPath().parent_path().string());
        // Pages of the web host go nowhere but this machine.
        platform::Settings::shared().set("webHost", "127.0.0.1");
        signInAs({ .userId = 1001, .userType = 2, .displayName = "王丽", .schoolId = 12,
            .classes = { { 101, "小一班" }, { 102, "中二班" } }, .childClasses = {}, .sessionKey = "REWARDS-SESSION" });
        settle();
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        platform::Settings::shared().clear("resourcesDirectory");
        platform::Settings::shared().clear("webHost");
    }

    // Every alert shown since the test began, as "title|message", custom
    // alerts included.
    static std::vector<std::string> alertsShown()
    {
        std::vector<std::string> shown;
        for (const auto& alert : platform::AlertCenter::shared().history()) {
            std::string message;
            if (auto view = std::dynamic_pointer_cast<platform::UIAlertView>(alert))
                message = view->message().value_or("");
            else if (auto custom = std::dynamic_pointer_cast<platform::CustomAlertView>(alert))
                message = custom->message().value_or("");
            shown.push_back(alert->title().value_or("") + "|" + message);
        }
        return shown;
    }
    // Chooses the button of the alert on top (0 cancel, 1 the other).
    void answerAlert(long index)
    {
        ASSERT_TRUE(platform::AlertCenter::shared().topAlert()) << "no alert is shown";
        platform::AlertCenter::shared().answer(index);
        settle();
    }
    static std::string lastHud()
    {
        auto texts = hudTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    // The visible cell of a table row, after a layout pass.
    static std::shared_ptr<platform::UITableViewCell> rowAt(platform::UITableView& table, int64_t row, int64_t section = 0)
    {
        table.layoutIfNeeded();
        return table.cellForRowAtIndexPath({ section, row });
    }
};

}
