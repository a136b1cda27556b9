// The demo's counters and favourites agree with the lists they stand for:
// the Me tab's follow and fan counters with the follow and fan lists, its
// news counts with what those lists show as new (a new topic post among
// them), and a favourite with the favourite button of the post or show it
// names, in both favourites lists.
#include "demo_area_test_support.h"

#include "service/http_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace sprout {
namespace {

class DemoCountersFavouritesTest : public DemoAreaTest {
protected:
    // Sets the key and userId that the other helpers put into their requests, so it has to run
    // before them and again after each change of person. A failed ASSERT leaves this helper only,
    // not the test that called it.
    void signInAs(const std::string& phone)
    {
        ASSERT_TRUE(signIn(phone, "sprout2026")) << phone;
        key = manager.getSessionKey();
        ASSERT_FALSE(key.empty());
        userId = std::to_string(manager.currentAccount()->userProfile->userId);
    }

    // The session key goes last in the query: "a=1" becomes "?a=1&sessionKey=K", and an empty
    // query becomes "?sessionKey=K". No body is passed, so a request that needs one has to be sent
    // directly.
    nlohmann::json call(std::string_view method, const std::string& path, const std::string& query = {}, int32_t* status = nullptr)
    {
        int32_t answered = 0;
        HttpResult reply = HttpUtil::http(demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + key, method, {},
            nullptr, &answered);
        if (status)
            *status = answered;
        return reply.json();
    }

    // A reply without userDataSum gives an empty object; the callers' defaults of -1 then fail
    // their comparisons.
    nlohmann::json counters()
    {
        auto reply = call("GET", "/api/rest/v4/app/config", "action=userData&attentionTime=0&attentionSyncTime=0");
        return reply.value("userDataSum", nlohmann::json::object());
    }

    // Every row of a follow list, paged by its cursor to the end; a first
    // look (updateTime 0) counts every new item.
    nlohmann::json followList(bool fans)
    {
        nlohmann::json all = nlohmann::json::array();
        const std::string path = fans ? "/api/rest/v4/user/attention/fans/" + userId + "/" : "/api/rest/v4/user/attention/" + userId + "/";
        // Starts at 0 and takes the last row's updateTime as the next cursor. Only an empty page
        // or a reply that is no array ends the loop, so the server has to move past the cursor on
        // each page.
        for (int64_t cursor = 0;;) {
            auto page = call("GET", path, "minDataTime=" + std::to_string(cursor) + "&updateTime=0");
            if (!page.is_array() || page.empty())
                return all;
            for (const auto& row : page)
                all.push_back(row);
            cursor = page.back()["updateTime"].get<int64_t>();
        }
    }

    // Every favourite of one of the two lists, by its own id and item.
    std::set<std::pair<std::string, int64_t>> favourites(const std::string& listPath)
    {
        std::set<std::pair<std::string, int64_t>> all;
        for (int64_t below = 0;;) {
            auto page = call("GET", listPath + std::to_string(below), "userId=" + userId);
            if (!page.is_array() || page.empty())
                return all;
            for (const auto& row : page) {
                // emplace reports false for a pair already in the set, so a row repeated within a
                // page or across pages fails here although the set itself would hide it.
                EXPECT_TRUE(all.emplace(row["type"].get<std::string>(), row["favouriteId"].get<int64_t>()).second)
                    << "an item is a favourite once: " << row.dump();
                // Paging goes by the row's own id, while the set keeps type and favouriteId, which
                // name the item. The last row's id is the bound for the next page.
                below = row["id"].get<int64_t>();
            }
        }
    }

    bool detailSaysFavourite(const std::pair<std::string, int64_t>& item)
    {
        const std::string id = std::to_string(item.second);
        int32_t status = 0;
        // Every type other than TOPIC_POST is read as a show, so callers pass only items that have
        // one of these two details.
        auto detail = item.first == "TOPIC_POST" ? call("GET", "/api/rest/topic/v40/post/" + id + "/detail", {}, &status)
                                                 : call("GET", "/api/rest/lumo/show/v40/" + id + "/detail", {}, &status);
        EXPECT_EQ(status, 200) << item.first << " " << id;
        return detail.value("favourite", false);
    }

    std::string key;
    std::string userId;
};

// Both addresses end where the paging bound is appended, so the trailing slash is needed.
constexpr const char* kOldList = "/api/rest/v3/user/favourite/list/";
constexpr const char* kNewList = "/api/rest/v40/user/favorite/list/";

TEST_F(DemoCountersFavouritesTest, EveryPersonsCountersAreTheirListsLengths)
{
    // Something new among the follows beside the fixture's: a post of the
    // teacher whom the parents follow.
    signInAs("13800000001");
    int32_t status = 0;
    // Sent directly because this request carries a body. It comes before the loop so that the
    // followers' counts include something that the fixture did not hold.
    HttpUtil::httpPost(demo->baseUrl() + "/api/rest/topic/v40/create/topic_post?sessionKey=" + key, {},
        nlohmann::json { { "groupId", 11001 }, { "title", "新学期的第一篇" }, { "content", "欢迎大家。" } }, &status);
    ASSERT_EQ(status, 200);
    manager.logoff();

    for (const std::string phone : { "13800000001", "13800000002", "13900000001", "13900000002", "13900000003" }) {
        SCOPED_TRACE(phone);
        signInAs(phone);
        // The counters have to be read before the lists: fetching the lists marks their items as
        // seen, which would bring attentionMoment down to 0 before it could be compared.
        const auto before = counters();
        const auto follows = followList(false);
        const auto fans = followList(true);
        // A list's size is 0 or more, so the default of -1 makes a missing counter fail.
        EXPECT_EQ(before.value("myAttentionCount", -1), static_cast<int64_t>(follows.size()));
        EXPECT_EQ(before.value("myFansCount", -1), static_cast<int64_t>(fans.size()));
        int64_t newItems = 0;
        for (const auto& row : follows)
            newItems += row.value("newestMsgCount", int64_t { 0 });
        EXPECT_EQ(before.value("attentionMoment", -1), newItems) << "the follow badge counts what the first look shows as new";

        auto card = call("GET", "/api/rest/v4/user/house/new/" + userId);
        // The two defaults differ, so a counter missing from both replies does not pass as equal.
        EXPECT_EQ(card.value("myAttentionCount", -1), before.value("myAttentionCount", -2)) << "the profile card counts the same rows";
        EXPECT_EQ(card.value("myFansCount", -1), before.value("myFansCount", -2));

        // Read after both lists were fetched, which is what clears the two news counts.
        const auto after = counters();
        EXPECT_EQ(after.value("attentionMoment", -1), 0) << "nothing is new once the follows were looked at";
        EXPECT_EQ(after.value("myFansAddCount", -1), 0) << "no fan is new once the fans were looked at";
        manager.logoff();
    }
}

TEST_F(DemoCountersFavouritesTest, AFollowAndAnUnfollowMoveTheCounterAndEveryButton)
{
    signInAs("13900000001");
    // The later checks are relative to this number, so they do not depend on how many follows the
    // fixture gives this parent.
    const int64_t following = counters().value("myAttentionCount", -1);
    // 李静 (1002) wrote the post 11104; 张伟 follows her on it.
    EXPECT_TRUE(call("GET", "/api/rest/topic/v40/post/11104/detail").value("fans", false));
    int32_t status = 0;
    // The post's "fans" member is true while the reader does not follow its writer: true before
    // this join, false after it, true again after the undo. Each check takes the opposite of the
    // expected value as its default, so a missing member fails.
    call("PUT", "/api/rest/v4/user/attention/join/1002", {}, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(counters().value("myAttentionCount", -1), following + 1);
    EXPECT_FALSE(call("GET", "/api/rest/topic/v40/post/11104/detail").value("fans", true)) << "the post knows the follow";
    EXPECT_EQ(call("GET", "/api/rest/v4/user/house/new/1002").value("attentionStatus", ""), "attention");
    call("POST", "/api/rest/v4/user/attention/undo/1002", {}, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(counters().value("myAttentionCount", -1), following);
    EXPECT_TRUE(call("GET", "/api/rest/topic/v40/post/11104/detail").value("fans", false)) << "the post knows the unfollow";
}

TEST_F(DemoCountersFavouritesTest, EveryFavouriteIsOneRowThatBothListsAndItsDetailRead)
{
    for (const std::string phone : { "13800000001", "13900000001" }) {
        SCOPED_TRACE(phone);
        signInAs(phone);
        const auto held = favourites(kNewList);
        // An empty list would leave the loop below with nothing to check.
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(favourites(kOldList), held) << "both favourites lists hold the same favourites";
        for (const auto& item : held) {
            // Favourites of other types are compared between the two lists only, because the
            // helper knows no detail for them.
            if (item.first == "TOPIC_POST" || item.first == "CHILD_RECORD") {
                EXPECT_TRUE(detailSaysFavourite(item)) << item.first << " " << item.second << " shows 已收藏";
            }
        }
        manager.logoff();
    }
}

TEST_F(DemoCountersFavouritesTest, AddingTwiceKeepsOneFavouriteAndRemovingOnTheDetailEmptiesTheLists)
{
    signInAs("13800000001");
    const auto held = favourites(kNewList);
    const std::pair<std::string, int64_t> post { "TOPIC_POST", 11103 };
    const std::pair<std::string, int64_t> show { "CHILD_RECORD", 12105 };
    // Both items have to be favourites at the start, or the second adding and the removal would
    // test nothing.
    ASSERT_TRUE(held.contains(post));
    ASSERT_TRUE(held.contains(show));

    int32_t status = 0;
    call("POST", "/api/rest/topic/v40/set_favourite/11103", {}, &status);
    EXPECT_EQ(status, 200);
    call("POST", "/api/rest/lumo/show/v40/setFavourite/12105", {}, &status);
    EXPECT_EQ(status, 200);
    // The sets alone could not show a doubled row, but favourites() also fails on one while it
    // pages.
    EXPECT_EQ(favourites(kNewList), held) << "a second adding changes nothing";

    call("DELETE", "/api/rest/topic/v40/remove_favourite/11103", {}, &status);
    EXPECT_EQ(status, 200);
    call("DELETE", "/api/rest/lumo/show/v40/removeFavourite/12105", {}, &status);
    EXPECT_EQ(status, 200);
    // The expected remainder is worked out from the first reading, so every other favourite has to
    // survive the two removals.
    auto left = held;
    left.erase(post);
    left.erase(show);
    EXPECT_EQ(favourites(kNewList), left);
    EXPECT_EQ(favourites(kOldList), left);
    EXPECT_FALSE(detailSaysFavourite(post));
    EXPECT_FALSE(detailSaysFavourite(show));

    // Only the show is added back. It was removed just before, so this is a real adding and not a
    // repeat.
    call("POST", "/api/rest/lumo/show/v40/setFavourite/12105", {}, &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(detailSaysFavourite(show));
    EXPECT_TRUE(favourites(kOldList).contains(show)) << "a favourite added on the detail is listed";
}

}
}
