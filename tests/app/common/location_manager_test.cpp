/*
 * Drives the two location wrappers against simulated location services, map, alerts and user
 * defaults. In LumoLocationManager a city request turns on the map view's tracking; the fix is
 * then stored, reverse geocoded and turned into an address and an area code in the defaults.
 * LocationManager reports fixes or errors through its coordinate block and explains a refused
 * permission once. The singletons, the defaults and the open alerts are shared by the process, so
 * the fixtures reset them around each test, and results are read only after settle() has let the
 * queued work run.
 */
#include "app/common/location/city_code_model.h"
#include "app/common/location/location_manager.h"
#include "app/common/location/lumo_location_manager.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/device.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/application.h"
#include "platform/vendor/map_sdk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace sprout {
namespace {

// Latitude comes first, then longitude.
constexpr CLLocationCoordinate2D kLocationNanjing { 32.0415, 118.7781 };

class LocationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests need queued work to wait until settle() runs it; with threads, a check made
        // right after a request would race with the fix. TearDown switches back.
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        platform::MapSdk::shared().reset();
        platform::LocationServices::shared().reset();
        platform::UIApplication::sharedApplication().reset();
        platform::AlertCenter::shared().clearHistory();
        LumoLocationManager::resetForTesting();
        // The keys are removed, not set to zero, because several tests check that a value was
        // never stored.
        for (const char* key : { kLocation_Longitude, kLocation_Latitude, kLocation_Address, kLocation_CityCode,
                                 LumoLocationManager::kLocationServicesEnabled })
            defaults.removeObjectForKey(key);
        // The usual scene is a known position with a full address; tests for failures replace one
        // of the two with std::nullopt.
        platform::MapSdk::shared().setUserLocation(kLocationNanjing);
        platform::MapSdk::shared().setReGeocode(MapReGeocode { "江苏省", "南京市", "玄武区", "玄武门街道", "省政府" });
    }

    void TearDown() override
    {
        // Closes the open alerts from the top down until none is left, so the next test doesn't
        // count them.
        while (auto alert = platform::AlertCenter::shared().topAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        LumoLocationManager::resetForTesting();
        // Clears the main loop while the deterministic mode still holds, before threads are
        // allowed again.
        platform::RunLoop::main().resetForTesting();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
    }

    // ASSERT_TRUE needs a void function and returns only from it, so after a timeout the failure
    // is recorded but the calling test goes on.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(5))); }

    // Stores a place in Shanghai, far from the simulated fix in Nanjing, so that any overwriting
    // shows in the values.
    void storeEarlierLocation()
    {
        defaults.setFloat(kLocation_Longitude, 121.5f);
        defaults.setFloat(kLocation_Latitude, 31.2f);
        defaults.setString(kLocation_Address, "上海市徐汇区");
        CityCodeModel { "310104", "上海市徐汇区", "徐汇区" }.archiveToUserDefaults();
    }

    void expectEarlierLocationKept()
    {
        // The coordinates were stored as floats, so they are compared as floats.
        EXPECT_FLOAT_EQ(defaults.floatForKey(kLocation_Longitude), 121.5f);
        EXPECT_FLOAT_EQ(defaults.floatForKey(kLocation_Latitude), 31.2f);
        EXPECT_EQ(defaults.stringForKey(kLocation_Address), "上海市徐汇区");
        EXPECT_EQ(CityCodeModel::unarchiveFromUserDefaults()->cityCode, "310104");
    }

    // Counts open alerts only; one that has been answered no longer adds to it.
    static size_t alertCount() { return platform::AlertCenter::shared().visibleAlerts().size(); }

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
};

TEST_F(LocationManagerTest, CityRequestStoresFixAddressAndAreaCode)
{
    auto manager = LumoLocationManager::sharedManager();
    manager->getCityCodeInfo();
    // The request has returned but no fix has been handled yet, so tracking is still on; after
    // settle() it is off.
    EXPECT_TRUE(manager->mapView()->showsUserLocation());
    settle();

    // The defaults hold a float while the constant is a double, so the expected value is narrowed
    // in the same way.
    EXPECT_FLOAT_EQ(defaults.floatForKey(kLocation_Latitude), static_cast<float>(kLocationNanjing.latitude));
    EXPECT_FLOAT_EQ(defaults.floatForKey(kLocation_Longitude), static_cast<float>(kLocationNanjing.longitude));
    // The stored address joins all five parts of the geocode, while the city name below joins only
    // province, city and district.
    EXPECT_EQ(defaults.stringForKey(kLocation_Address), "江苏省南京市玄武区玄武门街道省政府");
    auto city = CityCodeModel::unarchiveFromUserDefaults();
    ASSERT_TRUE(city);
    // The code comes from looking up the three geocoded names in the area list.
    EXPECT_EQ(*city, (CityCodeModel { "320102", "江苏省南京市玄武区", "玄武区" }));
    // One fix per request, the request done and no prompt for an allowed
    // application.
    EXPECT_FALSE(manager->mapView()->showsUserLocation());
    EXPECT_FALSE(manager->isNeedReGeocodeSearchReq());
    EXPECT_FALSE(manager->isNeedGetCityInfo());
    EXPECT_EQ(alertCount(), 0u);
    // The manager itself keeps the fix in full precision, so here an exact comparison holds.
    EXPECT_EQ(manager->locationCoordinate2D(), kLocationNanjing);
    auto calls = platform::MapSdk::shared().callLog().lines();
    // The log prints coordinates with six decimals, so 32.0415 reads 32.041500. Searching for the
    // line lets other map calls stand beside it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "reGeocode:32.041500,118.778100 radius 50"), calls.end());
}

TEST_F(LocationManagerTest, DeniedLocationPromptsAndKeepsStoredValues)
{
    storeEarlierLocation();
    // Has to be set before the request, which checks the permission when it is made.
    platform::LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    LumoLocationManager::sharedManager()->getCityCodeInfo();
    settle();

    expectEarlierLocationKept();
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请开启定位:设置 > 隐私 > 位置 > 定位服务 下 露莫应用");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "不再提示", "去设置" }));

    // Answers by the title of the button, which also runs what the manager attached to it.
    ASSERT_TRUE(platform::AlertCenter::shared().answer("去设置"));
    auto opened = platform::UIApplication::sharedApplication().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "prefs:root=LOCATION_SERVICES");
    // Going to the settings doesn't count as asking for silence, so the mark stays unset.
    EXPECT_FALSE(defaults.boolForKey(LumoLocationManager::kLocationServicesEnabled));
}

TEST_F(LocationManagerTest, NeverPromptAgainSilencesOnlyTheCityRequest)
{
    // Here the services are off as a whole, the other way to be refused besides a denied status.
    platform::LocationServices::shared().setLocationServicesEnabled(false);
    auto manager = LumoLocationManager::sharedManager();
    manager->getCityCodeInfo();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("不再提示"));
    // The mark is stored as the string "YES", not as a boolean.
    EXPECT_EQ(defaults.stringForKey(LumoLocationManager::kLocationServicesEnabled), "YES");

    manager->getCityCodeInfo();
    // The services are still off, so it is the stored mark that keeps this second request quiet.
    EXPECT_EQ(alertCount(), 0u);

    // The explicit check prompts in spite of the mark, and its first button only acknowledges
    // instead of silencing.
    EXPECT_FALSE(LumoLocationManager::checkUserAuthorizationLocationWithPrompt());
    auto alert = platform::AlertCenter::shared().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "我知道了", "去设置" }));
    // "我知道了" stores nothing.
    defaults.removeObjectForKey(LumoLocationManager::kLocationServicesEnabled);
    // The mark was removed just before, so finding none afterwards shows that this answer wrote
    // nothing.
    ASSERT_TRUE(platform::AlertCenter::shared().answer("我知道了"));
    EXPECT_FALSE(defaults.objectForKey(LumoLocationManager::kLocationServicesEnabled));
}

TEST_F(LocationManagerTest, AuthorizationCheckByServicesAndStatus)
{
    struct Case {
        bool enabled;
        AuthorizationStatus status;
        bool allowed;
    };
    // Locating is refused if the services are off or the status is Denied. NotDetermined and
    // Restricted pass, and in the last row the switched-off services outweigh an authorized
    // status.
    const Case cases[] = {
        { true, AuthorizationStatus::NotDetermined, true },
        { true, AuthorizationStatus::Restricted, true },
        { true, AuthorizationStatus::Authorized, true },
        { true, AuthorizationStatus::Denied, false },
        { false, AuthorizationStatus::Authorized, false },
    };
    for (const auto& c : cases) {
        platform::LocationServices::shared().setLocationServicesEnabled(c.enabled);
        platform::LocationServices::shared().setAuthorizationStatus(c.status);
        EXPECT_EQ(LumoLocationManager::checkUserAuthorizationLocationWith(), c.allowed) << static_cast<int>(c.status);
    }
}

TEST_F(LocationManagerTest, CallbackWithoutUpdateKeepsAGoodLocation)
{
    auto manager = LumoLocationManager::sharedManager();
    // Nothing stored yet: readers get the zero defaults.
    manager->didUpdateUserLocation(std::nullopt, false);
    // floatForKey gives 0 for a missing key too, so this line is what proves that a zero was
    // really stored.
    ASSERT_TRUE(defaults.objectForKey(kLocation_Longitude));
    EXPECT_EQ(defaults.floatForKey(kLocation_Longitude), 0.0f);
    EXPECT_EQ(defaults.floatForKey(kLocation_Latitude), 0.0f);
    EXPECT_EQ(defaults.stringForKey(kLocation_Address), "");

    storeEarlierLocation();
    // The position is valid, but the second argument says it is no update, so the Shanghai values
    // must survive.
    manager->didUpdateUserLocation(kLocationNanjing, false);
    settle();
    expectEarlierLocationKept();
}

TEST_F(LocationManagerTest, GeocodeWithoutResultKeepsAddressAndCode)
{
    storeEarlierLocation();
    // The position stays available; only the translation into an address fails.
    platform::MapSdk::shared().setReGeocode(std::nullopt);
    auto manager = LumoLocationManager::sharedManager();
    manager->getCityCodeInfo();
    settle();
    // The fix itself is stored; address and area code stay.
    EXPECT_FLOAT_EQ(defaults.floatForKey(kLocation_Latitude), static_cast<float>(kLocationNanjing.latitude));
    EXPECT_EQ(defaults.stringForKey(kLocation_Address), "上海市徐汇区");
    EXPECT_EQ(CityCodeModel::unarchiveFromUserDefaults()->cityCode, "310104");
    // The request is over even without an address. Without any fix it stays open, as
    // NoPositionMeansNoFix shows.
    EXPECT_FALSE(manager->isNeedGetCityInfo());
}

TEST_F(LocationManagerTest, PlainLocationRequestAnswersItsBlockOnly)
{
    int calls = 0;
    std::string address;
    double latitude = 0;
    // The block writes to the locals above by reference, so it has to run in settle() while they
    // still exist.
    LumoLocationManager::sharedManager()->getCurrentLocationInfo([&](const std::string& text, double lat, double) {
        ++calls;
        address = text;
        latitude = lat;
    });
    settle();
    EXPECT_EQ(calls, 1);
    // The block gets only the last two parts of the geocode, without province, city and district,
    // unlike the address stored by a city request.
    EXPECT_EQ(address, "玄武门街道省政府");
    EXPECT_DOUBLE_EQ(latitude, kLocationNanjing.latitude);
    // Not a city request: no fix or area code stored.
    EXPECT_FALSE(defaults.objectForKey(kLocation_Latitude));
    EXPECT_FALSE(CityCodeModel::unarchiveFromUserDefaults());
}

TEST_F(LocationManagerTest, NoPositionMeansNoFix)
{
    platform::MapSdk::shared().setUserLocation(std::nullopt);
    auto manager = LumoLocationManager::sharedManager();
    manager->getCityCodeInfo();
    settle();
    // No fix arrived to complete the request, so it is still waiting.
    EXPECT_TRUE(manager->isNeedGetCityInfo());
    EXPECT_FALSE(defaults.objectForKey(kLocation_Latitude));
}

// The plain wrapper's prompt: a refused permission, as the system reports
// it to a new wrapper or later, is explained once per installation.
class LocationPromptTest : public LocationManagerTest {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so it calls it explicitly, and first: the
        // wrapper and its mark are then reset on top of a prepared platform.
        LocationManagerTest::SetUp();
        LocationManager::resetForTesting();
        defaults.removeObjectForKey(LocationManager::kLocationPromptKey);
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the wrapper is reset before the base closes the
        // alerts and leaves the deterministic mode.
        LocationManager::resetForTesting();
        LocationManagerTest::TearDown();
    }
};

TEST_F(LocationPromptTest, ARefusedPermissionIsExplainedOncePerInstallation)
{
    // Restricted counts as refused here, whereas the authorization check of LumoLocationManager
    // lets it pass.
    for (auto status : { AuthorizationStatus::Denied, AuthorizationStatus::Restricted }) {
        SCOPED_TRACE(static_cast<int>(status));
        // Removing the mark and the instance makes each pass behave like a new installation.
        defaults.removeObjectForKey(LocationManager::kLocationPromptKey);
        LocationManager::resetForTesting();
        // Set before the instance is made, because a new wrapper learns the status at once; the
        // alert is there without a settle().
        platform::LocationServices::shared().setAuthorizationStatus(status);
        auto manager = LocationManager::sharedInstance();
        auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
        ASSERT_TRUE(alert) << "the permission reaches a new wrapper at once";
        EXPECT_EQ(alert->title(), std::nullopt) << "an alert without title";
        EXPECT_EQ(alert->message(), "露莫无权访问您的位置，您将无法正常使用“附近”的功能。请到“设置->露莫->位置”中启用访问。");
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "我知道了", "去设置" }));
        // The mark is already stored while the alert is open, so it doesn't depend on which button
        // is pressed.
        EXPECT_EQ(defaults.stringForKey(LocationManager::kLocationPromptKey), "提示过了");
        ASSERT_TRUE(platform::AlertCenter::shared().answer("去设置"));
        auto opened = platform::UIApplication::sharedApplication().openedURLs();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), "prefs:root=com.corvil.sprout") << "the application's own page of the settings";

        // Told once: a later refusal says nothing.
        manager->didChangeAuthorizationStatus(status);
        // A direct call obeys the same mark as the status callback, so neither opens an alert.
        LocationManager::prompt();
        EXPECT_EQ(alertCount(), 0u);
    }
}

// No screen asks for the wrapper: the registry makes it by its class name,
// and the refused permission reaches it there, once per installation.
TEST_F(LocationPromptTest, TheRegistryMakesTheWrapperByItsClassName)
{
    platform::LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    LocationManager::registerScreen();
    auto page = ScreenRegistry::shared().instantiate("LocationManager");
    // The first instance is still held here, so two wrappers learn of the refusal, yet only one
    // alert is expected below.
    auto again = ScreenRegistry::shared().instantiate("LocationManager");
    // Unregistered before the assertions, so that a failing one can't leave the class registered
    // for later tests.
    ScreenRegistry::shared().unregisterScreen("LocationManager");
    ASSERT_TRUE(page);
    EXPECT_TRUE(again);
    ASSERT_EQ(alertCount(), 1u);
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "露莫无权访问您的位置，您将无法正常使用“附近”的功能。请到“设置->露莫->位置”中启用访问。");
}

TEST_F(LocationPromptTest, AnAllowedOrUnaskedPermissionShowsNothingAndLocatingReportsTheFix)
{
    auto manager = LocationManager::sharedInstance();
    EXPECT_EQ(alertCount(), 0u) << "not asked yet";
    std::vector<std::pair<std::optional<std::string>, CLLocationCoordinate2D>> reports;
    manager->coordinate = [&](const std::optional<std::string>& error, const CLLocationCoordinate2D& at) { reports.emplace_back(error, at); };
    platform::LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Authorized);
    // This callback is what starts locating: the test makes no explicit start call, yet one fix is
    // reported, without an error.
    manager->didChangeAuthorizationStatus(AuthorizationStatus::Authorized);
    settle();
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(defaults.objectForKey(LocationManager::kLocationPromptKey));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].first);
    EXPECT_EQ(reports[0].second, kLocationNanjing);
    EXPECT_TRUE(manager->checkUseAuthorizationLocation());

    // Stops locating while the vector that the block writes to is still alive.
    manager->stopUpdateLocation();
}

// A refused permission by the system's version: from 8 on the permission is
// asked for again; before, locating is tried (and fails) and the check
// prompts.
TEST_F(LocationPromptTest, ARefusedPermissionIsAskedForAgainOrPromptedByTheSystemsVersion)
{
    // The three counts are the totals after one start and one check under a refused permission.
    struct Case {
        const char* version;
        int requests;
        size_t failures;
        size_t alerts;
    };
    // On 9.3 the permission is requested twice, with no error and no alert; on 7.1 it is never
    // requested, one error is reported and one alert opens.
    for (const Case c : { Case { "9.3", 2, 0, 0 }, Case { "7.1", 0, 1, 1 } }) {
        SCOPED_TRACE(c.version);
        platform::Device::current().setForTesting(platform::DeviceFact::SystemVersion, c.version);
        // Puts the permission back to unasked before the wrapper is made. Had it been refused
        // already, creating the wrapper would prompt and disturb the counts.
        platform::LocationServices::shared().reset();
        auto manager = LocationManager::sharedInstance();
        defaults.removeObjectForKey(LocationManager::kLocationPromptKey);
        platform::LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
        std::vector<std::optional<std::string>> failures;
        manager->coordinate = [&](const std::optional<std::string>& error, const CLLocationCoordinate2D&) {
            // Only errors are collected; a report without one is a fix and is ignored.
            if (error)
                failures.push_back(error);
        };
        manager->startUpdateLacation();
        settle();
        EXPECT_FALSE(manager->checkUseAuthorizationLocation());
        EXPECT_EQ(manager->authorizationRequests(), c.requests);
        EXPECT_EQ(failures.size(), c.failures);
        EXPECT_EQ(alertCount(), c.alerts);
        manager->stopUpdateLocation();
        // An alert left open would be counted in the next pass.
        while (auto alert = platform::AlertCenter::shared().topAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        LocationManager::resetForTesting();
    }
    // The fixture doesn't restore the device's version, so the test does it itself.
    platform::Device::current().resetForTesting();
}

}
}
