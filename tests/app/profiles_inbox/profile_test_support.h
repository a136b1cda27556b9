/*
 * Gives each test a fresh signed-in session and small builders for the JSON that a scripted
 * backend can return. SetUp runs the base fixture first, then empties the stored UserDataSum rows,
 * signs in and makes sure the scenes are registered. The builders are static and touch no fixture
 * state, so their results can be nested: the output of pictures or post can be passed into house
 * as one of its lists.
 */
#pragma once

// What the profile card's screen tests share beyond ScreenTest: the card's
// scenes registered once, a signed-in user, and house-profile and follow-list
// replies built from a few values.

#include "app/features/profiles_inbox/scenes.h"

#include "app/support/screen_test.h"

#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sprout {

// The paths below repeat these two ids as literals, so a changed id must be changed there too.
inline constexpr int64_t kProfileMe = 500;
inline constexpr int64_t kProfileOther = 31;
inline constexpr const char* kProfileHouseOther = "/api/rest/v4/user/house/new/31";
inline constexpr const char* kProfileHouseMe = "/api/rest/v4/user/house/new/500";
inline constexpr const char* kProfileJoin = "/api/rest/v4/user/attention/join/31";
inline constexpr const char* kProfileUndo = "/api/rest/v4/user/attention/undo/31";

class ProfileScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.setRejectUnsigned(false);
        (void)DBManager::sharedInstance().cleanTableData<UserDataSum>();
        signInAs();
        // Registries refuse a second registration: once per test process.
        static const bool registered = [] {
            registerProfileCardScenes();
            return true;
        }();
        (void)registered;
    }

    // Ids count from 1 but file names from 0: pictures(2) gives id 1 with p0.jpg and id 2 with
    // p1.jpg. A count of 0 gives an empty array, not null.
    static nlohmann::json pictures(int count)
    {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({ { "id", i + 1 }, { "picture", "/files/p" + std::to_string(i) + ".jpg" } });
        return list;
    }

    // The image names start with t where those of pictures start with p, so a test can tell which
    // list a picture came from.
    static nlohmann::json post(int64_t id, const std::string& title, const std::string& content, int pictureCount = 0)
    {
        nlohmann::json images = nlohmann::json::array();
        for (int i = 0; i < pictureCount; ++i)
            images.push_back({ { "id", i + 1 }, { "picture", "/files/t" + std::to_string(i) + ".jpg" } });
        return { { "id", id }, { "title", title }, { "content", content }, { "createTime", 1700000000000 },
            { "updateTime", 1700000000000 }, { "commentCount", 4 }, { "senderName", "王丽" }, { "imageTextList", images } };
    }

    // A house profile of the user with its counters and lists.
    static nlohmann::json house(int64_t userId, const nlohmann::json& albums, const nlohmann::json& children, const nlohmann::json& posts,
        const nlohmann::json& status = "noAttention", bool chat = true)
    {
        nlohmann::json reply = { { "userProfile", { { "id", userId }, { "displayName", "王丽" }, { "picture", "/files/me.jpg" } } },
            { "myAttentionCount", 12 }, { "myFansCount", 123456 }, { "levelCount", 7 }, { "topicPostCount", 9 },
            { "teacherAlbum", albums }, { "houseChildItems", children }, { "topicPosts", posts }, { "chatEnable", chat } };
        // Passing null leaves the key out altogether, which differs from sending it with a null
        // value.
        if (!status.is_null())
            reply["attentionStatus"] = status;
        return reply;
    }

    // Times fall by 1000 per entry, so the list runs from newest to oldest, and only the first
    // entry carries news. For example friends(100, 3, 5000, 2) gives ids 100, 101 and 102 with
    // times 5000, 4000 and 3000 and counts 2, 0 and 0.
    static nlohmann::json friends(int64_t firstId, int count, int64_t newest, int64_t news = 0)
    {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({ { "attentionUserId", firstId + i }, { "attentionUserName", "朋友" + std::to_string(firstId + i) },
                { "attentionUserPicture", "" }, { "attentionTitle", "家长" }, { "updateTime", newest - i * 1000 },
                { "newestMsgCount", i == 0 ? news : 0 } });
        return list;
    }

    // SetUp empties this table, so a test that needs stored sums has to call this itself, after
    // SetUp has run.
    static void storeDataSum(int64_t updateTime, int64_t moments, int64_t newFans)
    {
        UserDataSum sum;
        sum.updateTime = updateTime;
        sum.attentionMoment = moments;
        sum.myFansAddCount = newFans;
        (void)DBManager::sharedInstance().saveData(sum);
    }
};

}
