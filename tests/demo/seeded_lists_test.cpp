// The demo answers what its people's screens ask: a sign-out ends the
// session, a new password on another phone signs this one out, a school's
// class-group switch stays as the school left it, the lists it seeds open
// what each row names (comments, favourites, a school's archive, a playable
// book), the recruitment class is one, and a child's messages come newest
// first.
#include "demo_area_test_support.h"

#include "service/http_util.h"

#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace sprout {
namespace {

// The helpers here send raw requests with a kept copy of the session key, beside the manager. A
// test can thus ask with a key the manager has already dropped, or look at an answer the manager
// would digest itself.
class DemoSeededListsTest : public DemoAreaTest {
protected:
    // Signs the person in and keeps the session for the raw requests.
    void signInAs(const std::string& phone)
    {
        // ASSERT needs a void function, and a failure leaves only this method: the test body
        // carries on after it.
        ASSERT_TRUE(signIn(phone, "sprout2026")) << phone;
        key = manager.getSessionKey();
        ASSERT_FALSE(key.empty());
    }

    nlohmann::json get(const std::string& path, int32_t* status = nullptr, const std::string& query = {})
    {
        int32_t answered = 0;
        // The session key closes the query, so callers pass theirs without "?" or a trailing "&":
        // "offset=10" becomes "?offset=10&sessionKey=...".
        HttpResult reply = HttpUtil::httpGet(demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + key, {},
            nullptr, &answered);
        if (status)
            *status = answered;
        return reply.json();
    }

    int32_t statusOf(const std::string& method, const std::string& path)
    {
        int32_t status = 0;
        const std::string address = demo->baseUrl() + path + "?sessionKey=" + key;
        // Any method other than "DELETE" is sent as a GET.
        if (method == "DELETE")
            (void)HttpUtil::httpDelete(address, {}, nullptr, &status);
        else
            (void)HttpUtil::httpGet(address, {}, nullptr, &status);
        return status;
    }

    // Whether the show's replies, paged to their end, hold the reply (at
    // the top or filed under another).
    bool showHolds(int64_t showId, int64_t replyId)
    {
        // The offset counts top replies only, as nested ones arrive inside their parent: after a
        // page of 10 the next request asks for offset 10, however many replies were nested. An
        // empty page or an answer that is no list ends the search with false, so a failed request
        // reads as "not held".
        for (size_t offset = 0;;) {
            auto page = get("/api/rest/lumo/show/v40/reply/" + std::to_string(showId) + "/list", nullptr, "offset=" + std::to_string(offset));
            if (!page.is_array() || page.empty())
                return false;
            for (const auto& reply : page) {
                if (reply.value("id", int64_t { 0 }) == replyId)
                    return true;
                for (const auto& nested : reply.value("replySimples", nlohmann::json::array()))
                    if (nested.value("id", int64_t { 0 }) == replyId)
                        return true;
            }
            offset += page.size();
        }
    }

    std::string key;
};

TEST_F(DemoSeededListsTest, ASignOutEndsItsSession)
{
    signInAs("13900000001");
    EXPECT_EQ(statusOf("GET", "/api/rest/v1/relation/syncdata"), 200);
    manager.logoff();
    // The copy in "key" outlives the sign-out, which is what lets the test present the old key
    // again.
    EXPECT_EQ(statusOf("GET", "/api/rest/v1/relation/syncdata"), 401) << "the key of a person who signed out is refused";
}

TEST_F(DemoSeededListsTest, APasswordChangedOnAnotherPhoneSignsThisOneOut)
{
    signInAs("13900000001");
    // A raw request plays the other phone. Signing in through the manager would replace the very
    // session that has to be ended.
    HttpResult other = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
        nlohmann::json { { "account", "13900000001" }, { "password", "sprout2026" } });
    ASSERT_TRUE(other.isDictionary());
    const std::string otherKey = other.json()["userLoginResult"].value("sessionKey", "");
    int32_t status = 0;
    // The change is made under the second session, so the one the manager holds is the one that
    // must stop working.
    HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v1/user/password?sessionKey=" + otherKey, {},
        nlohmann::json { { "account", "13900000001" }, { "newPassword", "newpass1" }, { "password", "sprout2026" }, { "userType", 1 } },
        &status);
    ASSERT_EQ(status, 200);

    // This phone's next request is refused, and it signs out as a person's
    // sign-out does (the dashboard then shows the sign-in).
    manager.asyncRequestSyncData();
    EXPECT_TRUE(recorder->waitFor("didLogoffWithSuccess"));
    EXPECT_TRUE(manager.getSessionKey().empty());
}

TEST_F(DemoSeededListsTest, OpeningAChatLeavesTheOtherSchoolsClassGroupAsItWas)
{
    signInAs("13900000004");
    // Reads the row anew at each call, so the checks before and after compare the database at
    // those moments and not one loaded object.
    auto stored = [] {
        return DBManager::sharedInstance().loadTableFirstData<VipPermission>({ " where schoolId = ? and keyword = ?", { int64_t { 13 }, std::string("CLASS_GROUP") } });
    };
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->open, 1);

    // What a chat asks as it opens reads the settings and changes nothing,
    // so the synchronisation after it brings no change of the switch.
    auto settings = manager.requestGetMuteNotificationsWithError(nullptr);
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->size(), 1U);
    EXPECT_EQ(settings->front()->keyword, "CLASS_GROUP");
    manager.asyncRequestSyncData();
    // The synchronisation must have finished before the count; otherwise zero notices could just
    // mean that it had not got that far.
    ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
    EXPECT_EQ(recorder->count("didUpdateChatToolViewEnable"), 0U);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->open, 1);
}

TEST_F(DemoSeededListsTest, TheDemoSchoolKeepsEveryFeatureOpen)
{
    signInAs("13900000001");
    ASSERT_TRUE(manager.requestGetMuteNotificationsWithError(nullptr));
    // No row is the expected state for this parent, in contrast to the test above, where the table
    // holds a CLASS_GROUP row for school 13.
    EXPECT_TRUE(DBManager::sharedInstance().loadTableData<VipPermission>().empty());
}

TEST_F(DemoSeededListsTest, EveryCommentAndFavouriteOpensWhatItNames)
{
    for (const std::string phone : { "13900000001", "13800000001" }) {
        signInAs(phone);
        const std::string userId = std::to_string(manager.currentAccount()->userProfile->userId);
        // The cursor starts at 0 for the first page and then takes the id of the last row read.
        // The loop ends at an empty page, so it relies on each page starting beyond the cursor.
        for (int64_t below = 0;;) {
            auto page = get("/api/rest/v4/user/house/" + userId + "/recordreply", nullptr, "minDataId=" + std::to_string(below));
            ASSERT_TRUE(page.is_array());
            if (page.empty())
                break;
            for (const auto& row : page) {
                int32_t status = 0;
                auto show = get("/api/rest/lumo/show/v40/" + std::to_string(row["dataId"].get<int64_t>()) + "/detail", &status);
                ASSERT_EQ(status, 200) << row.dump();
                // A show is named by its content, or by its label when the content is empty; the
                // comment's row must carry the same text as its title.
                const std::string named = show.value("content", "").empty() ? show.value("label", "") : show.value("content", "");
                EXPECT_EQ(named, row["dataTitle"]) << row.dump();
                // Opening the show is not enough: the comment must also be found among its
                // replies, at the top or nested.
                const bool held = showHolds(row["dataId"].get<int64_t>(), row["id"].get<int64_t>());
                EXPECT_TRUE(held) << "the show holds the comment " << row.dump();
                below = row["id"].get<int64_t>();
            }
        }
        auto favourites = get("/api/rest/v3/user/favourite/list/0");
        ASSERT_TRUE(favourites.is_array());
        EXPECT_FALSE(favourites.empty());
        for (const auto& row : favourites) {
            // Favourites of other types are passed over; only topic posts are opened and compared.
            if (row["type"] != "TOPIC_POST")
                continue;
            int32_t status = 0;
            auto post = get("/api/rest/topic/v40/post/" + std::to_string(row["favouriteId"].get<int64_t>()) + "/detail", &status);
            ASSERT_EQ(status, 200) << row.dump();
            EXPECT_EQ(post.value("title", ""), row["title"]) << row.dump();
        }
        // Ends this person's session before the loop signs in the next one.
        manager.logoff();
    }
}

TEST_F(DemoSeededListsTest, EveryRowOfASchoolsArchiveOpensForAParentOfAnotherClass)
{
    signInAs("13900000001");
    size_t rows = 0;
    for (int64_t below = 0;;) {
        auto page = get("/api/rest/v3/school/12/archives", nullptr, "minDataId=" + std::to_string(below));
        ASSERT_TRUE(page.is_array());
        if (page.empty())
            break;
        for (const auto& row : page) {
            const std::string id = std::to_string(row["id"].get<int64_t>());
            const bool notice = row["type"] == "CLASS_NOTICE";
            int32_t status = 0;
            // The row's type picks the address: a notice opens as a class moment, any other row as
            // an album entry. Only a notice has its title compared.
            auto detail = get(notice ? "/api/rest/v3/school/class/moment/" + id + "/detail" : "/api/rest/class/album/351/" + id + "/detail", &status);
            EXPECT_EQ(status, 200) << row.dump();
            if (notice) {
                EXPECT_EQ(detail.value("title", ""), row["title"]) << row.dump();
            }
            below = row["id"].get<int64_t>();
            ++rows;
        }
    }
    // The total over all pages also catches paging that repeats or drops rows, which the checks on
    // single rows would let through.
    EXPECT_EQ(rows, 24U);
    // The same address answers 200 for the archive's notices in the loop, so it is the archive
    // that opens a notice to this parent, not the route.
    EXPECT_EQ(statusOf("GET", "/api/rest/v3/school/class/moment/23030/detail"), 404) << "a notice of 中二班 outside the archive stays its class's";
}

TEST_F(DemoSeededListsTest, ABookOfferedForPlayingHasItsPlayInformation)
{
    signInAs("13900000001");
    struct Case {
        int64_t bookId;
        int32_t status;
        bool canPlay;
    };
    // A book can exist and still not be playable: 16002 answers 200 with false, while 16003 has no
    // play information and its flag is not looked at.
    for (const Case& book : { Case { 16001, 200, true }, Case { 16002, 200, false }, Case { 801, 200, true }, Case { 16003, 404, false } }) {
        int32_t status = 0;
        auto info = get("/api/rest/v4/book/" + std::to_string(book.bookId) + "/playinfo", &status);
        EXPECT_EQ(status, book.status) << book.bookId;
        if (status == 200) {
            // The default is the opposite of what is expected, so a missing field fails: for 16001
            // it would read false against true.
            EXPECT_EQ(info.value("audioCanPlay", !book.canPlay), book.canPlay) << book.bookId;
        }
    }
    auto detail = get("/api/rest/v4/book/16001/detailed");
    EXPECT_EQ(detail.value("publisher", ""), "明天出版社");
}

TEST_F(DemoSeededListsTest, TheRecruitmentClassIsOneAndStays)
{
    signInAs("13800000001");
    auto members = get("/api/rest/v1/relation/school/members");
    bool listed = false;
    for (const auto& cls : members.value("schoolClasses", nlohmann::json::array()))
        if (cls.value("classId", int64_t { 0 }) == 23100) {
            listed = true;
            EXPECT_EQ(cls.value("classType", int64_t { 0 }), 7);
        }
    EXPECT_TRUE(listed);
    // The refusal alone does not prove that the class is still there, so the list is fetched again
    // afterwards.
    EXPECT_EQ(statusOf("DELETE", "/api/rest/v3/school/class/23100/delete"), 400);
    members = get("/api/rest/v1/relation/school/members");
    EXPECT_TRUE(std::any_of(members["schoolClasses"].begin(), members["schoolClasses"].end(),
        [](const nlohmann::json& cls) { return cls.value("classId", int64_t { 0 }) == 23100; }));
}

TEST_F(DemoSeededListsTest, AChildsMessagesComeNewestFirstPageAfterPage)
{
    signInAs("13900000001");
    for (int type : { 1, 2, 3 }) {
        auto all = get("/api/rest/lumo/show/v40/301/0/messages", nullptr, "type=" + std::to_string(type) + "&minDataId=0");
        ASSERT_TRUE(all.is_array());
        // Two rows are the least that give the order something to compare and leave a row for the
        // page after the first.
        ASSERT_GE(all.size(), 2U) << type;
        // Rows with equal times may stand in either order.
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_GE(all[i - 1]["updateTime"].get<int64_t>(), all[i]["updateTime"].get<int64_t>()) << type << " " << all.dump();
        // The next page starts after the row its cursor names.
        auto rest = get("/api/rest/lumo/show/v40/301/0/messages", nullptr,
            "type=" + std::to_string(type) + "&minDataId=" + std::to_string(all[0]["id"].get<int64_t>()));
        // With the first row as cursor, the rest must be the same list without it: of 5 rows 4
        // remain, and rest[0] is all[1]. Stopping on a different size keeps all[i + 1] within
        // bounds. The count holds as long as the list fits on one page, so seeding many more
        // messages could upset it.
        ASSERT_EQ(rest.size(), all.size() - 1) << type;
        for (size_t i = 0; i < rest.size(); ++i)
            EXPECT_EQ(rest[i]["id"], all[i + 1]["id"]) << type;
    }
}

}
}
