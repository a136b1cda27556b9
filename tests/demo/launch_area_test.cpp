// The demo serves a signed-in start's promotion to the family it runs for,
// once per installation, and its launch advert, whose picture the start
// keeps for the next one.
#include "demo_area_test_support.h"

#include "service/http_util.h"
#include "service/service_address.h"

#include "core/model/sync_records.h"
#include "core/model/user_tables.h"

#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sprout {
namespace {

using DemoLaunchAreaTest = DemoAreaTest;

// Signs in with a different account from the next test's, which does receive the promotion, so
// null here comes from the family and not from an earlier answer.
TEST_F(DemoLaunchAreaTest, ThePromotionComesOnlyToItsFamily)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    EXPECT_EQ(manager.requestGetAppPush(), nullptr);
}

TEST_F(DemoLaunchAreaTest, ThePromotionComesOnceAndItsClickIsAnsweredOnlyForAPromotionThatExists)
{
    ASSERT_TRUE(signIn("13900000004", "sprout2026"));
    auto promotion = manager.requestGetAppPush();
    ASSERT_TRUE(promotion);
    EXPECT_EQ(promotion->type, "POST");
    EXPECT_EQ(promotion->data, "11102");
    EXPECT_EQ(promotion->picture, "/demo/pictures/promotion.png");
    // The order matters: the first request leaves the update time that makes this one come back
    // empty.
    EXPECT_EQ(manager.requestGetAppPush(), nullptr) << "the update time the first answer left holds it back";

    // The first id is the one just served and the second belongs to no promotion, so the click
    // must be looked up to give 200 and then 404.
    for (auto [activityId, expected] : { std::pair<int64_t, int32_t> { promotion->activityId, 200 }, { 99999, 404 } }) {
        // Zero matches neither expected code, so a status left unset fails the check.
        int32_t status = 0;
        (void)HttpUtil::httpPut(ServiceAddress(manager.uriAppPushActivity()).id(activityId).path("/click").withSessionKey().str(),
                                {}, nullptr, &status);
        EXPECT_EQ(status, expected) << activityId;
    }
}

TEST_F(DemoLaunchAreaTest, TheAdvertIsStoredSwitchedOnWithItsPicture)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    manager.asyncGetLaunchADImageMsg();
    // The fetch is asynchronous; the stored advert can be read only after its work has run, for
    // which up to 20 seconds are allowed.
    ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
    auto advert = LaunchAdResponse::getLaunchADResponse();
    ASSERT_TRUE(advert);
    EXPECT_TRUE(LaunchAdResponse::launchADImageIsOpened());
    EXPECT_TRUE(advert->url.starts_with("corvil_native_call:"));
    EXPECT_TRUE(LaunchAdResponse::loadLaunchADImage().has_value()) << "the picture is kept for the next start";
}

}
}
