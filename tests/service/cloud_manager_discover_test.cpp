// The discover page cache and the kindergarten searches against the fake
// back end.
#include "class_group_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/discover_records.h"
#include "core/model/school_records.h"

#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kDiscoverPath = "/api/rest/v4/discover/city/index";

class DiscoverEvents : public CloudManagerDelegate {
public:
    void didSyncDiscoverData() override { ++synced; }
    std::atomic<int> synced { 0 };
};

json page(int64_t updateTime, const std::string& title)
{
    return { { "updateTime", updateTime },
             { "gridFunctions", { { { "title", title }, { "location", "http://x/y" }, { "description", "d" } } } } };
}

class DiscoverTest : public ClassGroupTest {
protected:
    void SetUp() override
    {
        ClassGroupTest::SetUp();
        manager.addDelegate(discover);
    }
    void TearDown() override
    {
        ClassGroupTest::TearDown();
        manager.removeDelegate(discover.get());
    }

    // One fetch without a completion, as the dashboard starts it, and what
    // it announced.
    void fetchAnnounced(const json& reply)
    {
        backend.clearScript();
        backend.on("GET", kDiscoverPath, ScriptedReply::json(reply));
        manager.asyncRequestDiscoverDataWithCompletion(nullptr, 31.25, 121.5, "320100");
        settle();
    }

    std::shared_ptr<DiscoverCache> row() { return db.loadTableFirstData<DiscoverCache>(); }
    int64_t rows() { return db.getTableDataCount<DiscoverCache>(); }

    std::shared_ptr<DiscoverEvents> discover = std::make_shared<DiscoverEvents>();
};

TEST_F(DiscoverTest, WithoutARowNothingIsReadNorMarked)
{
    EXPECT_FALSE(manager.checkDiscoverReaded());
    EXPECT_EQ(manager.loadDiscoverCache(), nullptr);
    manager.resetDiscoverCache();
    settle();
    EXPECT_EQ(rows(), 0);
}

TEST_F(DiscoverTest, TheFirstPageIsCachedUnreadAndAnnouncedOnce)
{
    fetchAnnounced(page(500, "绘本馆"));

    auto request = backend.lastRequest();
    EXPECT_EQ(unsignedTarget(request.target), std::string(kDiscoverPath) +
                                                  "?cityCode=320100&lat=31.250000&lng=121.500000&sessionKey=" + kQuerySessionKey);
    EXPECT_EQ(discover->synced.load(), 1);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(manager.checkDiscoverReaded());
    auto cached = manager.loadDiscoverCache();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->updateTime, 500);
    ASSERT_EQ(cached->gridFunctions.size(), 1u);
    EXPECT_EQ(cached->gridFunctions[0]->title, "绘本馆");
    EXPECT_EQ(cached->gridFunctions[0]->desc, "d");
}

TEST_F(DiscoverTest, TheOneRowTurnsReadAndUnreadAsPagesArrive)
{
    fetchAnnounced(page(500, "first"));
    manager.resetDiscoverCache();
    settle();
    EXPECT_TRUE(manager.checkDiscoverReaded());

    // The same version: new text, the read mark kept, nothing announced.
    fetchAnnounced(page(500, "second"));
    EXPECT_TRUE(manager.checkDiscoverReaded());
    EXPECT_EQ(manager.loadDiscoverCache()->gridFunctions[0]->title, "second");
    EXPECT_EQ(discover->synced.load(), 1);

    // A newer version is unread again and announced.
    fetchAnnounced(page(600, "third"));
    EXPECT_FALSE(manager.checkDiscoverReaded());
    EXPECT_EQ(discover->synced.load(), 2);

    // A caller without the row still replaces the stored one.
    backend.on("GET", kDiscoverPath, ScriptedReply::json(page(700, "fourth")));
    ASSERT_TRUE(manager.requestGetDiscoverDataWithCoordinate(0, 0, "", nullptr));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(manager.loadDiscoverCache()->updateTime, 700);
}

TEST_F(DiscoverTest, FetchesAtOnceOnAnEmptyCacheLeaveOneRow)
{
    ScriptedReply slow = ScriptedReply::json(page(500, "slow"));
    slow.delay = 200ms;
    backend.on("GET", kDiscoverPath, slow);

    for (int run = 0; run < 3; ++run)
        manager.asyncRequestDiscoverDataWithCompletion(nullptr, 1, 2, "3");
    settle();

    EXPECT_EQ(backend.requestCount(), 3u);
    EXPECT_EQ(rows(), 1);
}

TEST_F(DiscoverTest, AFailedOrEmptyFetchLeavesTheCacheAsItWas)
{
    fetchAnnounced(page(500, "kept"));
    manager.resetDiscoverCache();
    settle();
    const std::string before = row()->dictCache;

    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const std::vector<Case> cases {
        { "failure", ScriptedReply::error(500, 1, "down") },
        { "empty dictionary", ScriptedReply::json(json::object()) },
        { "plain text", ScriptedReply::text("busy") },
        { "array", ScriptedReply::json(json::array({ 1 })) },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        backend.clearScript();
        backend.on("GET", kDiscoverPath, each.reply);
        std::optional<std::shared_ptr<DiscoverData>> handed;
        manager.asyncRequestDiscoverDataWithCompletion([&](std::shared_ptr<DiscoverData> data) { handed = data; }, 1, 2,
                                                       "1");
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return handed.has_value(); }, 10s));
        EXPECT_EQ(*handed, nullptr);
        EXPECT_EQ(row()->dictCache, before);
        EXPECT_TRUE(row()->readed);
    }
    EXPECT_EQ(discover->synced.load(), 1) << "a completion takes the place of the event";
}

TEST_F(DiscoverTest, TheStoredLocationAndCityAreAsked)
{
    auto& defaults = platform::UserDefaults::standard();
    const std::string archived = json { { "cityCode", "320100" }, { "cityName", "江苏省南京市玄武区" } }.dump();
    defaults.setFloat("kLocation_Latitude", 31.25f);
    defaults.setFloat("kLocation_Longitude", 121.5f);
    defaults.setData("kLocation_CityCode", std::vector<std::uint8_t>(archived.begin(), archived.end()));
    backend.on("GET", kDiscoverPath, ScriptedReply::json(page(1, "x")));

    manager.asyncRequestDiscoverDataWithCompletion(nullptr);
    settle();
    EXPECT_EQ(unsignedTarget(backend.lastRequest().target), std::string(kDiscoverPath) +
                                                                "?cityCode=320100&lat=31.250000&lng=121.500000&sessionKey=" +
                                                                kQuerySessionKey);

    // Without a known place the page is asked at zero with no city.
    for (const char* key : { "kLocation_Latitude", "kLocation_Longitude", "kLocation_CityCode" })
        defaults.removeObjectForKey(key);
    manager.asyncRequestDiscoverDataWithCompletion(nullptr);
    settle();
    EXPECT_EQ(unsignedTarget(backend.lastRequest().target),
              std::string(kDiscoverPath) + "?cityCode=&lat=0.000000&lng=0.000000&sessionKey=" + kQuerySessionKey);
}

struct SearchCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* path;
    std::vector<std::pair<std::string, std::string>> query; // decoded, without sign
};

TEST_F(DiscoverTest, EachSearchAsksItsAddressWithItsQueryInOrder)
{
    const std::string key = kSessionKey;
    const std::vector<SearchCase> cases {
        { "keyword", [](CloudManager& m) { m.requestGetKindergartenWithCityAndKeyWord("320100", "阳光", 20); },
          "/api/rest/school/351/search/keyword",
          { { "city", "320100" }, { "keyword", "阳光" }, { "offset", "20" }, { "sessionKey", key } } },
        { "keyword with blanks around", [](CloudManager& m) { m.requestGetKindergartenWithCityAndKeyWord("", " \t阳光 幼儿园\t ", 0); },
          "/api/rest/school/351/search/keyword",
          { { "city", "" }, { "keyword", "阳光 幼儿园" }, { "offset", "0" }, { "sessionKey", key } } },
        { "keyword of blanks", [](CloudManager& m) { m.requestGetKindergartenWithCityAndKeyWord("1", "   ", 0); },
          "/api/rest/school/351/search/keyword",
          { { "city", "1" }, { "keyword", "" }, { "offset", "0" }, { "sessionKey", key } } },
        { "keyword holding query characters", [](CloudManager& m) { m.requestGetKindergartenWithCityAndKeyWord("a&b", "x=1&offset=9", 3); },
          "/api/rest/school/351/search/keyword",
          { { "city", "a&b" }, { "keyword", "x=1&offset=9" }, { "offset", "3" }, { "sessionKey", key } } },
        { "position", [](CloudManager& m) { m.requestGetKindergartenWithCityAndLocation("320100", 31.25, 121.5); },
          "/api/rest/school/351/search/position",
          { { "latitude", "31.250000" }, { "longitude", "121.500000" }, { "city", "320100" }, { "sessionKey", key } } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        backend.clearRequests();
        each.call(manager);
        auto request = backend.lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, each.path);
        auto query = request.query;
        std::erase_if(query, [](const auto& pair) { return pair.first == "sign"; });
        EXPECT_EQ(query, each.query);
        EXPECT_EQ(request.rawQuery.find("%25"), std::string::npos) << "encoded once";
    }
}

TEST_F(DiscoverTest, ASearchGivesTheListOnlyForAnArray)
{
    backend.on("GET", "/api/rest/school/351/search/keyword",
               ScriptedReply::json({ { { "id", 77 }, { "shortName", "阳光" }, { "distance", "1.2km" } } }));
    backend.on("GET", "/api/rest/school/351/search/position", ScriptedReply::json({ { "id", 77 } }));

    std::optional<OptionalRecordList<SchoolSearchData>> found;
    manager.asyncRequestGetKindergartenWithCityAndKeyWord("", "阳光", 0,
                                                          [&](OptionalRecordList<SchoolSearchData> list, CMErrorPtr) { found = list; });
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return found.has_value(); }, 10s));
    ASSERT_TRUE(*found);
    ASSERT_EQ((*found)->size(), 1u);
    EXPECT_EQ((*found)->at(0)->schoolId, 77);
    EXPECT_EQ((*found)->at(0)->distance, "1.2km");

    EXPECT_EQ(manager.requestGetKindergartenWithCityAndLocation("", 1, 2), std::nullopt);
}

}
}
