#include "platform/foundation/dispatch.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/vendor/map_sdk.h"
#include "platform/vendor/share_clients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace sprout::platform {
namespace {

// Serves as delegate for both the map view and the search, and only stores what it is given so
// that tests can look after settling. An answer without a value is stored too, which keeps
// "answered with nothing" apart from "not answered".
struct MapTestDelegate : MAMapViewDelegate, MapSearchDelegate {
    void didUpdateUserLocation(const std::optional<CLLocationCoordinate2D>& location, bool updating) override
    {
        fixes.push_back(location);
        updated.push_back(updating);
    }
    void onReGeocodeSearchDone(const MapReGeocodeSearchRequest&, const std::optional<MapReGeocode>& answer) override
    {
        answers.push_back(answer);
    }
    std::vector<std::optional<CLLocationCoordinate2D>> fixes;
    // Filled together with fixes, so the same index in both belongs to one call.
    std::vector<bool> updated;
    std::vector<std::optional<MapReGeocode>> answers;
};

class MapSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deterministic dispatch lets a test hold queued work back until settle runs it. The two
        // resets clear what an earlier test left in the shared objects.
        setDispatchMode(DispatchMode::Deterministic);
        MapSdk::shared().reset();
        LocationServices::shared().reset();
        view->setDelegate(delegate);
        search->setDelegate(delegate);
    }
    void TearDown() override
    {
        // Settings are shared as well, so the place keys are cleared after every test here. A test
        // that sets other keys, such as the permission or the service switch, clears them itself.
        for (const char* key : { "locationLatitude", "locationLongitude", "locationProvince", "locationCity", "locationDistrict" })
            Settings::shared().clear(key);
        RunLoop::main().resetForTesting();
        setDispatchMode(DispatchMode::Threaded);
    }
    // Runs queued work until none is left, for at most five seconds. A failed ASSERT leaves only
    // this helper, so the test goes on to its own checks.
    static void settle() { ASSERT_TRUE(runUntilQuiet(std::chrono::seconds(5))); }

    // These members are built before SetUp runs, so view and search already exist when the shared
    // objects are reset and the delegate is attached.
    std::shared_ptr<MapTestDelegate> delegate = std::make_shared<MapTestDelegate>();
    std::shared_ptr<MAMapView> view = MAMapView::create();
    std::shared_ptr<MapSearchService> search = MapSearchService::create();
};

TEST_F(MapSdkTest, SettingsGiveThePositionAndTheAddress)
{
    Settings::shared().set("locationLatitude", "39.9");
    Settings::shared().set("locationLongitude", "116.4");
    Settings::shared().set("locationProvince", "北京市");
    Settings::shared().set("locationDistrict", "东城区");
    view->setShowsUserLocation(true);
    EXPECT_TRUE(delegate->fixes.empty()) << "the fix arrives on the main queue";
    settle();
    ASSERT_EQ(delegate->fixes.size(), 1u);
    EXPECT_EQ(delegate->fixes[0], (CLLocationCoordinate2D { 39.9, 116.4 }));
    EXPECT_TRUE(delegate->updated[0]);

    search->reGeocodeSearch({ { 39.9, 116.4 }, 50, true });
    settle();
    ASSERT_EQ(delegate->answers.size(), 1u);
    ASSERT_TRUE(delegate->answers[0]);
    EXPECT_EQ(delegate->answers[0]->province, "北京市");
    // No city was set. With a province present the answer still comes, and the missing part is
    // empty.
    EXPECT_EQ(delegate->answers[0]->city, "");
    EXPECT_EQ(delegate->answers[0]->district, "东城区");
}

// A run with no place in its settings answers its default place; the
// settings still win, and a reset forgets the default.
TEST_F(MapSdkTest, TheDefaultPlaceAnswersWhenTheSettingsNameNone)
{
    auto& sdk = MapSdk::shared();
    sdk.setDefaultPlace(CLLocationCoordinate2D { 31.188, 121.437 }, MapReGeocode { "上海市", "", "徐汇区", "徐家汇街道", "" });
    EXPECT_EQ(sdk.userLocation(), (CLLocationCoordinate2D { 31.188, 121.437 }));
    ASSERT_TRUE(sdk.reGeocode());
    EXPECT_EQ(sdk.reGeocode()->district, "徐汇区");

    // The default place is still set at this point, so these checks show the settings taking
    // precedence over it.
    Settings::shared().set("locationLatitude", "39.9");
    Settings::shared().set("locationLongitude", "116.4");
    Settings::shared().set("locationProvince", "北京市");
    Settings::shared().set("locationDistrict", "东城区");
    EXPECT_EQ(sdk.userLocation(), (CLLocationCoordinate2D { 39.9, 116.4 }));
    EXPECT_EQ(sdk.reGeocode()->district, "东城区");

    sdk.reset();
    // The reset forgets the default but not the settings, which would go on answering if they
    // stayed.
    for (const char* key : { "locationLatitude", "locationLongitude", "locationProvince", "locationDistrict" })
        Settings::shared().clear(key);
    EXPECT_FALSE(sdk.userLocation());
    EXPECT_FALSE(sdk.reGeocode());
}

// A run refuses location through its settings, as a phone's privacy
// switches would; what a test sets comes first.
TEST_F(MapSdkTest, TheSettingsGiveThePermissionAndTheSwitch)
{
    auto& services = LocationServices::shared();
    const std::pair<const char*, AuthorizationStatus> cases[] = {
        { "denied", AuthorizationStatus::Denied }, { "restricted", AuthorizationStatus::Restricted },
        { "authorized", AuthorizationStatus::Authorized }, { "", AuthorizationStatus::NotDetermined },
    };
    // The status follows the setting at each call, so a new value can simply overwrite the one
    // before.
    for (const auto& [setting, status] : cases) {
        Settings::shared().set("locationAuthorization", setting);
        EXPECT_EQ(services.authorizationStatus(), status) << setting;
    }
    Settings::shared().set("locationAuthorization", "denied");
    // With a position present, the denied permission is the only thing left that can hold back the
    // fix.
    MapSdk::shared().setUserLocation(CLLocationCoordinate2D { 1, 2 });
    view->setShowsUserLocation(true);
    settle();
    EXPECT_TRUE(delegate->fixes.empty());
    // The setting still says denied here, so the status set in code is seen to win over it.
    services.setAuthorizationStatus(AuthorizationStatus::Authorized);
    EXPECT_EQ(services.authorizationStatus(), AuthorizationStatus::Authorized);
    Settings::shared().clear("locationAuthorization");

    Settings::shared().set("locationServices", "off");
    EXPECT_FALSE(services.locationServicesEnabled());
    Settings::shared().clear("locationServices");
    EXPECT_TRUE(services.locationServicesEnabled());
}

TEST_F(MapSdkTest, NoFixWithoutPositionPermissionOrWhenSwitchedOffFirst)
{
    view->setShowsUserLocation(true);
    settle();
    EXPECT_TRUE(delegate->fixes.empty());
    // Switched off after each attempt, so that the next one starts from off.
    view->setShowsUserLocation(false);

    MapSdk::shared().setUserLocation(CLLocationCoordinate2D { 1, 2 });
    for (auto status : { AuthorizationStatus::Denied, AuthorizationStatus::Restricted }) {
        LocationServices::shared().setAuthorizationStatus(status);
        view->setShowsUserLocation(true);
        settle();
        view->setShowsUserLocation(false);
    }
    // Permission is granted again so that only the service switch stands in the way of this
    // attempt.
    LocationServices::shared().setAuthorizationStatus(AuthorizationStatus::Authorized);
    LocationServices::shared().setLocationServicesEnabled(false);
    view->setShowsUserLocation(true);
    settle();
    view->setShowsUserLocation(false);
    EXPECT_TRUE(delegate->fixes.empty());

    LocationServices::shared().setLocationServicesEnabled(true);
    // Position, permission and service are all in place now. Switching off before the queue runs
    // must drop the fix that was on its way.
    view->setShowsUserLocation(true);
    view->setShowsUserLocation(false);
    settle();
    EXPECT_TRUE(delegate->fixes.empty());

    search->reGeocodeSearch({});
    settle();
    // The search does call back when it has nothing to give; the answer is there but holds no
    // value.
    ASSERT_EQ(delegate->answers.size(), 1u);
    EXPECT_FALSE(delegate->answers[0]) << "no province configured: no result";
}

TEST(ShareClientsTest, NotInstalledClientsRefuseAndEverythingIsRecorded)
{
    auto& clients = ShareClients::shared();
    // The clients are shared, so installed flags and requests from earlier use are dropped first.
    clients.reset();
    WeChatSendRequest weChatText;
    weChatText.bText = true;
    QQSendRequest qqText;
    qqText.isText = true;
    WeiboSendRequest weiboText;
    weiboText.isText = true;
    EXPECT_FALSE(clients.sendWeChat(weChatText));
    EXPECT_EQ(clients.sendQQ(qqText), ShareClients::kQQSendFailed);
    EXPECT_FALSE(clients.sendWeibo(weiboText));
    clients.setInstalled(ShareClients::Client::WeChat, true);
    // QQ's flag also decides for Qzone, which is the same request with toQzone set; only the name
    // in the log differs.
    clients.setInstalled(ShareClients::Client::QQ, true);
    WeChatSendRequest moments;
    moments.scene = 1;
    QQSendRequest qzone;
    qzone.toQzone = true;
    EXPECT_TRUE(clients.sendWeChat(moments));
    EXPECT_EQ(clients.sendQQ(qzone), ShareClients::kQQSendOk);
    // All five sends are listed in order, the three refused ones included. The last two set no
    // text flag and are logged as web and news.
    EXPECT_EQ(clients.callLog().lines(),
              (std::vector<std::string> { "WeChat send scene 0 text", "QQ send text", "Weibo send text", "WeChat send scene 1 web",
                                          "Qzone send news" }));
    // One refused and one accepted request: both are kept.
    EXPECT_EQ(clients.weChatRequests().size(), 2u);
    clients.reset();
    EXPECT_TRUE(clients.weChatRequests().empty());
    // The reset also forgot that WeChat was installed, so the request accepted above is now
    // refused.
    EXPECT_FALSE(clients.sendWeChat(moments));
}

}
}
