// The member lists of the class group against the fake back end: the
// addresses, the stored private-chat contacts and forward targets (a reply
// with entries is the whole list, an empty one keeps the stored list), and
// what each reply becomes.
#include "class_group_test_support.h"

#include "core/model/class_child_model.h"
#include "core/model/member_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Runs the member-list calls of the manager against a scripted back end and checks what was sent,
// what came back and what is left in the database. The helpers build JSON entries, seed stored
// contacts, and reduce records to their ids so that expectations compare plain vectors. For
// private contacts and forward targets, rows and update time belong together: the stored time goes
// out as the updateTime query of the next request, so these tests look at both after a reply. The
// other lists are checked through their addresses and the records their replies become.
class CloudManagerMembersTest : public ClassGroupTest {
protected:
    // The name is derived from the id, so contact(2, 4) is named "u2" and a test can recognise the
    // row by either. The deleted flag is written even when it is false.
    static nlohmann::json contact(int64_t userId, int64_t updateTime, bool deleted = false)
    {
        return { { "userId", userId }, { "userName", "u" + std::to_string(userId) }, { "updateTime", updateTime },
                 { "deleted", deleted } };
    }
    // The targets differ in dataId, title and updateTime; dataType is the same for them all, so no
    // test here can tell targets apart by it.
    static nlohmann::json target(int64_t dataId, int64_t updateTime)
    {
        return { { "dataId", dataId }, { "dataType", 1 }, { "title", "t" + std::to_string(dataId) },
                 { "updateTime", updateTime } };
    }

    // The stored contacts' user ids, in row order.
    std::vector<int64_t> storedContactIds()
    {
        // Loads without a condition, so deleted contacts are counted too. The tests that store
        // several rows sort the result or look at its size, and do not rely on the row order.
        std::vector<int64_t> ids;
        for (const auto& stored : db.loadTableData<ChatContactsUserModel>())
            ids.push_back(stored->userId);
        return ids;
    }
    std::vector<int64_t> storedTargetIds()
    {
        std::vector<int64_t> ids;
        for (const auto& stored : db.loadTableData<ShareContactsModel>())
            ids.push_back(stored->dataId);
        return ids;
    }
    // Seeds the stored list without a request. Rows and time are saved by two separate calls, so
    // the caller has to pass a time that fits the rows; the tests pass the highest updateTime, for
    // example 4 for contacts with 3 and 4.
    void storeContacts(const nlohmann::json& contacts, int64_t time)
    {
        // A failed ASSERT returns from this helper, not from the test, so the time below is not
        // set when the rows could not be saved.
        ASSERT_TRUE(manager.savePeerContactsMembersWithArray(
            objectArrayWithKeyValuesArray<ChatContactsUserModel>(contacts)));
        manager.setPeerContactsMembersUpdateTime(time);
    }

    // Keeps the order of the list, which lets a test compare the order of a reply as well as its
    // content.
    static std::vector<int64_t> userIds(const RecordList<ChatContactsUserModel>& contacts)
    {
        std::vector<int64_t> ids;
        for (const auto& c : contacts)
            ids.push_back(c->userId);
        return ids;
    }
};

TEST_F(CloudManagerMembersTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kSessionKey;
    // Gives the forward targets a stored time of 77. The contacts' time is left unset, which is
    // why their case expects updateTime 0.
    db.saveLongInformationItem(Time_ShareContactsModel, 77);
    // Queries are written in sending order, updateTime before sessionKey. The staff case passes
    // its own key with "/", "&" and "=" in it and expects it back as one value: sent unescaped,
    // "&x=1" would arrive as a second parameter.
    const std::vector<WireCase> cases {
        { "class chat members", [](CloudManager& m) { m.getClassGroupMembersListByClassId(5, nullptr); }, "GET",
          "/api/rest/v1/relation/chat/members/5", { { "sessionKey", key } } },
        { "teachers' group", [](CloudManager& m) { m.getTeacherGroupMembersListWithError(nullptr); }, "GET",
          "/api/rest/v1/relation/chat/teachers", { { "sessionKey", key } } },
        { "private contacts from a new database",
          [](CloudManager& m) { m.getPeerContactsMembersListWithUpdateTime(nullptr); }, "GET",
          "/api/rest/v1/relation/chat/peer_contacts", { { "updateTime", "0" }, { "sessionKey", key } } },
        { "school staff with the caller's key",
          [](CloudManager& m) { m.getSchoolClassTeacherMembers("OTHER/KEY&x=1", nullptr); }, "GET",
          "/api/rest/v1/relation/school/members", { { "sessionKey", "OTHER/KEY&x=1" } } },
        { "forward targets since the stored time", [](CloudManager& m) { m.getAppInsiderShareContacts(nullptr); },
          "GET", "/api/rest/v1/relation/share/contacts", { { "updateTime", "77" }, { "sessionKey", key } } },
        { "children to check", [](CloudManager& m) { m.getCheckSimpleChildsByClassId(7, nullptr); }, "GET",
          "/api/rest/v1/relation/class/7/children", { { "sessionKey", key } } },
        { "teacher's member view",
          [](CloudManager& m) { m.getClassInviteesApplingChildMembersByClassId(7, nullptr); }, "GET",
          "/api/rest/v1/relation/class/7/members/teacher", { { "sessionKey", key } } },
        { "parents' member view", [](CloudManager& m) { m.getClassChildMembersByClassId(7, nullptr); }, "GET",
          "/api/rest/v1/relation/class/7/members/parent", { { "sessionKey", key } } },
    };
    // One answer serves all the addresses, because the calls above drop their results and what
    // counts here is the request.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    expectWire(backend, manager, cases);
}

TEST_F(CloudManagerMembersTest, PrivateContactsReplyReplacesTheStoredListAndAdvancesTheTime)
{
    storeContacts(nlohmann::json::array({ contact(1, 3), contact(2, 4) }), 4);
    // The highest updateTime, 9, sits in the middle and on the deleted contact. Taking the last
    // entry, or skipping deleted ones, would store 7 instead.
    backend.on("GET", "/api/rest/v1/relation/chat/peer_contacts",
               ScriptedReply::json({ contact(10, 5), contact(11, 9, true), contact(12, 7) }));

    CMErrorPtr error;
    auto contacts = manager.getPeerContactsMembersListWithUpdateTime(&error);

    // The query shows the time from before the reply: 4 goes out, and 9 is stored after the answer
    // has been read.
    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "4");
    ASSERT_TRUE(contacts);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(userIds(*contacts), (std::vector<int64_t> { 10, 11, 12 })) << "returned as received, deleted included";
    EXPECT_EQ(db.getLongInformationItem(Time_ChatContactsUser), 9);
    std::vector<int64_t> stored = storedContactIds();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<int64_t> { 10, 11, 12 })) << "the whole list, the earlier rows gone";
    // The read of saved contacts leaves out 11, whose row is stored but marked deleted.
    EXPECT_EQ(userIds(manager.getSavePeerContractsMembers()), (std::vector<int64_t> { 10, 12 }));
}

TEST_F(CloudManagerMembersTest, EmptyPrivateContactsReplyLeavesTheStoredListAsItIs)
{
    // The deleted contact holds the highest time. The stored time must stay 8, although the
    // contacts handed back reach no higher than 6.
    storeContacts(nlohmann::json::array({ contact(1, 3), contact(2, 8, true), contact(3, 6) }), 8);
    backend.on("GET", "/api/rest/v1/relation/chat/peer_contacts", ScriptedReply::json(nlohmann::json::array()));

    CMErrorPtr error;
    auto contacts = manager.getPeerContactsMembersListWithUpdateTime(&error);

    // An empty list is a successful answer, so the result is present and the error null. A reply
    // with no content gives no result at all, as the next test shows.
    ASSERT_TRUE(contacts);
    EXPECT_EQ(error, nullptr);
    std::vector<int64_t> answered = userIds(*contacts);
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<int64_t> { 1, 3 })) << "the stored contacts that are not deleted";
    // Contact 2 is missing from the answer but its row stays: three rows stored, two handed back.
    EXPECT_EQ(storedContactIds().size(), 3u);
    EXPECT_EQ(db.getLongInformationItem(Time_ChatContactsUser), 8);
}

TEST_F(CloudManagerMembersTest, FailedOrUnlistedPrivateContactsChangeNothing)
{
    storeContacts(nlohmann::json::array({ contact(1, 3) }), 3);
    // hasError is kept apart from the missing result because the two do not go together: a caller
    // that tests the error alone would take an unlisted reply for a success.
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool hasError;
    };
    // nlohmann::json reads braces around string-first pairs as an object, so { { "userId", 9 } }
    // is one object. A list holding it needs one more pair of braces.
    const std::vector<Case> cases {
        { "error status", ScriptedReply::error(500, 3001, "服务器忙"), true },
        { "an object, not a list", ScriptedReply::json({ { "userId", 9 } }), false },
        { "no content", ScriptedReply::noContent(), false },
    };
    for (const Case& c : cases) {
        // The cases share one address, so the previous reply is removed before the next is
        // scripted.
        backend.clearScript();
        backend.on("GET", "/api/rest/v1/relation/chat/peer_contacts", c.reply);
        // Declared inside the loop, so the error of the first case cannot be mistaken for one from
        // the two cases that expect none.
        CMErrorPtr error;
        EXPECT_FALSE(manager.getPeerContactsMembersListWithUpdateTime(&error)) << c.name;
        EXPECT_EQ(error != nullptr, c.hasError) << c.name;
        EXPECT_EQ(storedContactIds(), (std::vector<int64_t> { 1 })) << c.name;
        // The time must not move when no rows were stored, because it is what the next request
        // sends.
        EXPECT_EQ(db.getLongInformationItem(Time_ChatContactsUser), 3) << c.name;
    }
    // Repeats the refused request to look into the error, since the loop tests just its presence.
    // The HTTP status, the service's own status and its text arrive in separate fields.
    backend.clearScript();
    backend.on("GET", "/api/rest/v1/relation/chat/peer_contacts", ScriptedReply::error(500, 3001, "服务器忙"));
    CMErrorPtr error;
    manager.getPeerContactsMembersListWithUpdateTime(&error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->httpStatus, 500);
    EXPECT_EQ(error->serviceStatus, 3001);
    EXPECT_EQ(error->errorInfo, "服务器忙");
}

TEST_F(CloudManagerMembersTest, StoredContactOfOneUserIsFoundByItsCondition)
{
    storeContacts(nlohmann::json::array({ contact(1, 3), contact(2, 4) }), 4);
    // Two contacts are stored and one comes back, so the condition does select by user id rather
    // than load the whole table.
    auto rows = db.loadTableData<ChatContactsUserModel>(CloudManager::getConditionWithUserId(2));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->userName, "u2");
}

TEST_F(CloudManagerMembersTest, ForwardTargetsReplyReplacesTheStoredTargets)
{
    // Fills the stored list through a real reply. Its highest time, 6, is in the last entry, while
    // the second reply has its highest, 12, in the first; together they rule out taking the time
    // from a fixed position.
    backend.on("GET", "/api/rest/v1/relation/share/contacts",
               ScriptedReply::json({ { "shareEnable", true },
                                     { "shareableModels", { target(1, 4), target(2, 6) } } }));
    ASSERT_TRUE(manager.getAppInsiderShareContacts(nullptr));
    backend.clearScript();
    backend.on("GET", "/api/rest/v1/relation/share/contacts",
               ScriptedReply::json({ { "shareEnable", true }, { "shareableModels", { target(3, 12), target(4, 9) } } }));

    CMErrorPtr error;
    auto response = manager.getAppInsiderShareContacts(&error);

    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "6");
    ASSERT_TRUE(response);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(response->shareEnable);
    ASSERT_EQ(response->shareableModels.size(), 2u);
    // The response keeps the order of the reply, target 3 first. The stored rows below are sorted
    // before they are compared.
    EXPECT_EQ(response->shareableModels[0]->dataId, 3);
    std::vector<int64_t> stored = storedTargetIds();
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<int64_t> { 3, 4 }));
    EXPECT_EQ(db.getLongInformationItem(Time_ShareContactsModel), 12);
}

TEST_F(CloudManagerMembersTest, ForwardTargetsReplyWithoutTargetsAnswersTheStoredOnesAndAsksForAllNextTime)
{
    backend.on("GET", "/api/rest/v1/relation/share/contacts",
               ScriptedReply::json({ { "shareEnable", true }, { "shareableModels", { target(1, 4), target(2, 6) } } }));
    ASSERT_TRUE(manager.getAppInsiderShareContacts(nullptr));
    backend.clearScript();
    // The reply has no shareableModels key at all, and the call still succeeds with the stored
    // targets filled in.
    backend.on("GET", "/api/rest/v1/relation/share/contacts", ScriptedReply::json({ { "shareEnable", false } }));

    auto response = manager.getAppInsiderShareContacts(nullptr);

    ASSERT_TRUE(response);
    EXPECT_FALSE(response->shareEnable) << "the switch always comes from the reply";
    ASSERT_EQ(response->shareableModels.size(), 2u);
    EXPECT_EQ(response->shareableModels[0]->dataId, 2) << "newest row first";
    EXPECT_EQ(response->shareableModels[1]->dataId, 1);
    EXPECT_EQ(storedTargetIds().size(), 2u);
    // The time drops from 6 to 0 while both rows stay. This differs from the private contacts,
    // where an empty reply leaves rows and time alone.
    EXPECT_EQ(db.getLongInformationItem(Time_ShareContactsModel), 0);

    manager.getAppInsiderShareContacts(nullptr);
    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "0");
}

TEST_F(CloudManagerMembersTest, FailedForwardTargetsRequestKeepsTheTime)
{
    // A time other than 0 is needed here, otherwise a reset to 0, as after a reply without
    // targets, would go unnoticed.
    db.saveLongInformationItem(Time_ShareContactsModel, 31);
    backend.on("GET", "/api/rest/v1/relation/share/contacts", ScriptedReply::error(503, 0, "稍后再试"));
    CMErrorPtr error;
    EXPECT_EQ(manager.getAppInsiderShareContacts(&error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "稍后再试");
    EXPECT_EQ(db.getLongInformationItem(Time_ShareContactsModel), 31);
}

TEST_F(CloudManagerMembersTest, RepliesBecomeTheirRecords)
{
    // The braces matter: members is a list with one object in it, while config is a single object.
    backend.on("GET", "/api/rest/v1/relation/chat/members/5",
               ScriptedReply::json({ { "members", { { { "userId", 8 }, { "userName", "王老师" }, { "userType", 2 } } } },
                                     { "config", { { "keyword", "CLASS_5" }, { "value", "1" } } } }));
    backend.on("GET", "/api/rest/v1/relation/school/members",
               ScriptedReply::json({ { "summary", "3 个班" },
                                     { "schoolClasses", { { { "classId", 5 }, { "className", "大一班" } } } } }));
    backend.on("GET", "/api/rest/v1/relation/class/5/members/teacher",
               ScriptedReply::json({ { "invitees", { { { "id", 41 }, { "inviteePhone", "13800000000" } } } },
                                     { "applingMembers", { { { "id", 61 }, { "displayName", "小明" } } } },
                                     { "childMembers", { { { "id", 62 } }, { { "id", 63 } } } } }));
    backend.on("GET", "/api/rest/v1/relation/class/5/members/parent",
               ScriptedReply::json({ { { "id", 62 }, { "father", { { "userId", 90 }, { "userName", "爸爸" } } } } }));
    backend.on("GET", "/api/rest/v1/relation/class/5/children", ScriptedReply::json({ { "id", 62 } }));

    auto chat = manager.getClassGroupMembersListByClassId(5, nullptr);
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat->members.size(), 1u);
    EXPECT_EQ(chat->members[0]->userName, "王老师");
    ASSERT_TRUE(chat->config);
    EXPECT_EQ(chat->config->keyword, "CLASS_5");

    auto staff = manager.getSchoolClassTeacherMembers("K", nullptr);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->summary, "3 个班");
    ASSERT_EQ(staff->schoolClasses.size(), 1u);
    EXPECT_EQ(staff->schoolClasses[0]->className, "大一班");

    auto members = manager.getClassInviteesApplingChildMembersByClassId(5, nullptr);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->invitees.size(), 1u);
    // The JSON key "id" lands in a field that depends on the record: inviteId for an invitee,
    // childId for an applying member.
    EXPECT_EQ(members->invitees[0]->inviteId, 41);
    ASSERT_EQ(members->applingMembers.size(), 1u);
    EXPECT_EQ(members->applingMembers[0]->childId, 61);
    EXPECT_EQ(members->childMembers.size(), 2u);

    auto children = manager.getClassChildMembersByClassId(5, nullptr);
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 1u);
    ASSERT_TRUE((*children)[0]->father);
    EXPECT_EQ((*children)[0]->father->userName, "爸爸");
    // A parent missing from the reply becomes a null pointer, so father and mother have to be
    // tested before use.
    EXPECT_EQ((*children)[0]->mother, nullptr);

    CMErrorPtr error;
    EXPECT_FALSE(manager.getCheckSimpleChildsByClassId(5, &error)) << "an object is no list";
    EXPECT_EQ(error, nullptr);
}

TEST_F(CloudManagerMembersTest, TwinsPostTheResultAndTheErrorToTheMainQueue)
{
    backend.on("GET", "/api/rest/v1/relation/class/5/children",
               ScriptedReply::json({ { { "id", 62 }, { "displayName", "小红" } } }));
    backend.on("GET", "/api/rest/v1/relation/chat/teachers", ScriptedReply::error(404, 2010, "没有教师群"));

    // The callback captures this flag by reference and sets it as its last step, after its checks.
    // Waiting for it keeps the locals alive while the callback runs.
    std::atomic<bool> listed { false };
    manager.asyncGetCheckSimpleChildsByClassId(5, [&](OptionalRecordList<SimpleChildModel> children, CMErrorPtr error) {
        EXPECT_TRUE(platform::isMainThread());
        ASSERT_TRUE(children);
        ASSERT_EQ(children->size(), 1u);
        EXPECT_EQ((*children)[0]->displayName, "小红");
        EXPECT_EQ(error, nullptr);
        listed = true;
    });
    waitFor(listed);

    std::atomic<bool> failed { false };
    // This twin reports a failure as a null pointer plus the error, where the list twin above
    // hands over an optional list.
    manager.asyncGetTeacherGroupMembersList([&](std::shared_ptr<ChatMemberResponse> members, CMErrorPtr error) {
        EXPECT_EQ(members, nullptr);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorInfo, "没有教师群");
        failed = true;
    });
    waitFor(failed);
}

}
}
