// The growth-record fetch against the fake back end and the user database:
// the addresses built from the stored records, what a reply stores and
// returns, the local pages, and the record actions on the wire.
#include "child_record_test_support.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/profile_records.h"
#include "core/store/db_manager.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// The tests script a reply on the fake back end, call the manager, then check the returned value,
// the rows in the shared database, and the requests or events that came of it. Both suites are
// aliases of one fixture, so they start from the same manager, back end and event log. A reply has
// to be scripted before the call that uses it. After an asynchronous call, a test waits for events
// or settles before it reads a result.
constexpr int64_t kMyChild = 7;
constexpr int64_t kOtherChild = 99;

// Builds a row as the database holds it. Fields not passed in keep the model's defaults, and
// updateTime stays 0 unless a test needs it. The shared pointer can go into a list or be
// dereferenced to save a single row.
std::shared_ptr<ChildRecord> storedRecord(int64_t recordId, int64_t childId, int64_t recordTime, int64_t updateTime = 0)
{
    auto record = std::make_shared<ChildRecord>();
    record->recordId = recordId;
    record->childId = childId;
    record->recordTime = recordTime;
    record->updateTime = updateTime;
    return record;
}

// Builds a record in the server's form, where the key is "id" and not recordId. updateTime repeats
// recordTime, and every picture gets the id 1, so tests can tell pictures apart only by name.
json recordObject(int64_t id, int64_t childId, int64_t recordTime, std::vector<std::string> pictures = {})
{
    // The explicit array matters when there are no pictures: a default json value would be sent as
    // null instead of an empty list.
    json pictureObjects = json::array();
    for (const auto& picture : pictures)
        pictureObjects.push_back({ { "picture", picture }, { "id", 1 } });
    return { { "id", id },           { "childId", childId },      { "recordTime", recordTime },
             { "content", "今天" }, { "label", "画画" },        { "childRecordPictures", pictureObjects },
             { "flowers", 3 },       { "updateTime", recordTime } };
}

// Reads the rows of all children, so a record stored for the wrong child shows up too. Sorting by
// id keeps the comparisons independent of the order in which rows were saved.
RecordList<ChildRecord> storedRecords()
{
    return DBManager::sharedInstance().loadTableData<ChildRecord>({ " order by recordId asc", {} });
}

// Keeps the order of the list, so comparing the result checks the sequence as well as the
// membership.
std::vector<int64_t> idsOf(const RecordList<ChildRecord>& records)
{
    std::vector<int64_t> ids;
    for (const auto& record : records)
        ids.push_back(record->recordId);
    return ids;
}

using ChildRecordFetchTest = ChildRecordTest;

TEST_F(ChildRecordFetchTest, NewRecordsAddressCarriesTheStoredBoundsOrZeros)
{
    const std::string prefix = url("/api/rest/v3/child/record/7/profile?");
    EXPECT_EQ(manager.newChildRecordUri(kMyChild),
              prefix + "minRecordId=0&maxRecordId=0&updateTime=0&minRecordTime=0&action=all&sessionKey=" + kParentKeyEncoded);

    auto& db = DBManager::sharedInstance();
    // Each bound sits on a different row: record 10 has the latest updateTime, record 20 the
    // earliest recordTime, record 30 the highest id. Reading all values from one row would
    // therefore fail. The row of child 99 has a lower id, an earlier time and a later update than
    // the others, so it would spoil three of the bounds if it were counted.
    ASSERT_TRUE(db.saveData(RecordList<ChildRecord> { storedRecord(30, kMyChild, 5000, 9000), storedRecord(10, kMyChild, 7000, 9500),
                                                      storedRecord(20, kMyChild, 3000, 100), storedRecord(1, kOtherChild, 1, 99999) }));
    // For child 7 the ids run from 10 to 30, the latest of 9000, 9500 and 100 is 9500, and the
    // earliest of 5000, 7000 and 3000 is 3000.
    EXPECT_EQ(manager.newChildRecordUri(kMyChild),
              prefix + "minRecordId=10&maxRecordId=30&updateTime=9500&minRecordTime=3000&action=all&sessionKey=" + kParentKeyEncoded);
}

TEST_F(ChildRecordFetchTest, OldRecordsAddressStartsAtTheOldestStoredRecordElseTheCallersTime)
{
    const std::string prefix = url("/api/rest/v3/child/record/fetch/7?recordTime=");
    EXPECT_EQ(manager.oldChildRecordUri(kMyChild, 123456), prefix + "123456&sessionKey=" + kParentKeyEncoded);
    ASSERT_TRUE(DBManager::sharedInstance().saveData(*storedRecord(30, kMyChild, 5000)));
    // Once a record is stored, its time 5000 replaces the caller's 123456, which counts only while
    // the child has no rows.
    EXPECT_EQ(manager.oldChildRecordUri(kMyChild, 123456), prefix + "5000&sessionKey=" + kParentKeyEncoded);
}

TEST_F(ChildRecordFetchTest, ObjectReplyStoresSyncTimesCountersAndRecordsAndDropsDeletedOnes)
{
    auto& db = DBManager::sharedInstance();
    // This row exists only so that the deletion in the reply has something to remove.
    ASSERT_TRUE(db.saveData(*storedRecord(100, kMyChild, 1000)));
    // The script names the path alone, although the address fetched below also carries a query.
    // The deleted entry stands between two live ones, which shows that the records after it are
    // still handled.
    backend.on("GET", "/api/rest/v3/child/record/7/profile",
               ScriptedReply::json({ { "recordSyncTime", 1700000000123 },
                                     { "recordSumSyncTime", 1700000000456 },
                                     { "childRecordSum", { { "childId", kMyChild }, { "flowerCount", 12 }, { "visitorCount", 4 } } },
                                     { "childRecords",
                                       json::array({ recordObject(101, kMyChild, 2000, { "a.jpg", "b.jpg", "c.jpg" }),
                                                     { { "id", 100 }, { "childId", kMyChild }, { "deleted", true } },
                                                     recordObject(102, kMyChild, 3000) }) } }));

    // The last argument is false here with the new-records address; the test below passes true
    // with the old-records address.
    auto records = manager._requestGetChildRecord(kMyChild, manager.newChildRecordUri(kMyChild), false);

    ASSERT_TRUE(records);
    EXPECT_EQ(idsOf(*records), (std::vector<int64_t> { 101, 102 })) << "reply order, deleted record left out";
    EXPECT_EQ((*records)[0]->pictureList(), (std::vector<std::string> { "a.jpg", "b.jpg", "c.jpg" }));
    // The pictures are kept as JSON text. A record without any must hold an empty array, since an
    // empty text would not parse.
    EXPECT_EQ(json::parse((*records)[1]->childRecordPictures), json::array());
    EXPECT_EQ(idsOf(storedRecords()), (std::vector<int64_t> { 101, 102 }));
    EXPECT_EQ(storedRecords()[0]->label, "画画");
    // The two times differ only in their last digits, 123 and 456, so storing them under each
    // other's type would be noticed.
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ChildRecordData, kMyChild), 1700000000123);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ChildRecordSumData, kMyChild), 1700000000456);
    auto summary = db.loadTableFirstData<ChildRecordSummary>({ " where childId = ?", { kMyChild } });
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->flowerCount, 12);
    EXPECT_EQ(summary->visitorCount, 4);
}

TEST_F(ChildRecordFetchTest, ReplyWithoutRecordsOrNotJsonStoresZeroSyncTimesAndReturnsNothing)
{
    // Neither reply has a recordSumSyncTime, and that is the time checked below. The
    // recordSyncTime of 5 in the first one must not end up in its place.
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const std::vector<Case> cases {
        { "object without records", ScriptedReply::json({ { "recordSyncTime", 5 } }) },
        { "plain text", ScriptedReply::text("fine") },
    };
    auto& db = DBManager::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding 777 gives the fetch a value to overwrite. Without it, a 0 read back could not be
        // told from a time that was never stored.
        db.saveCachedListSyncTimeWithKey(Cached_Type_ChildRecordSumData, kMyChild, 777);
        backend.clearScript();
        backend.on("GET", "/api/rest/v3/child/record/fetch/7", c.reply);
        auto records = manager._requestGetChildRecord(kMyChild, manager.oldChildRecordUri(kMyChild, 0), true);
        // The list is present but empty, which callers can tell apart from the missing list that a
        // failed request gives.
        ASSERT_TRUE(records);
        EXPECT_TRUE(records->empty());
        EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ChildRecordSumData, kMyChild), 0);
        // The database is not emptied between the cases, so by the second round this time has been
        // saved four times and must still fill a single row.
        EXPECT_EQ(db.getTableDataCount<CachedListDataModel>({ "type = ? and dataId = ?", { Cached_Type_ChildRecordSumData, kMyChild } }),
                  1)
            << "one row per type and child";
    }
}

TEST_F(ChildRecordFetchTest, FailedFetchStoresNothing)
{
    backend.on("GET", "/api/rest/v3/child/record/7/profile", ScriptedReply::error(500, 1, "down"));
    EXPECT_FALSE(manager._requestGetChildRecord(kMyChild, manager.newChildRecordUri(kMyChild), false));
    // Not even a zero time is written, unlike after a successful reply without records, so a
    // failed fetch leaves the earlier times as they were.
    EXPECT_EQ(DBManager::sharedInstance().getTableDataCount<CachedListDataModel>(), 0);
    EXPECT_TRUE(storedRecords().empty());
}

TEST_F(ChildRecordFetchTest, RecordsOfAnotherChildAreReturnedNotStoredButDeletionsStillApply)
{
    auto& db = DBManager::sharedInstance();
    ASSERT_TRUE(db.saveData(*storedRecord(500, kMyChild, 1000)));
    // The reply is a bare array here instead of an object with childRecords. The deletion names no
    // child, so it has to be applied by id alone, and it removes a row of child 7 during a fetch
    // for child 99.
    backend.on("GET", "/api/rest/v3/child/record/99/profile",
               ScriptedReply::json(json::array({ recordObject(601, kOtherChild, 10), { { "id", 500 }, { "deleted", true } } })));

    auto records = manager._requestGetChildRecord(kOtherChild, manager.newChildRecordUri(kOtherChild), false);

    ASSERT_TRUE(records);
    EXPECT_EQ(idsOf(*records), (std::vector<int64_t> { 601 }));
    EXPECT_TRUE(storedRecords().empty()) << "the other child's record is not kept and the deleted one is gone";
}

TEST_F(ChildRecordFetchTest, LocalPagesRunNewestFirstInFiftiesUntilEmpty)
{
    RecordList<ChildRecord> records;
    // Record i gets the time i * 1000, so the order by time is also the order by id, and the
    // expected page edges can be read as ids.
    for (int64_t i = 1; i <= 60; ++i)
        records.push_back(storedRecord(i, kMyChild, i * 1000));
    // This record is newer than the other sixty and would head the first page if the child were
    // not part of the condition.
    records.push_back(storedRecord(999, kOtherChild, 999999));
    ASSERT_TRUE(DBManager::sharedInstance().saveData(records));
    // loadChildRecord takes no child id, so the account's child has to be set before the call.
    manager.currentAccount()->setChildModel(ClassChildModel::getClassChildModelWithChildId(kMyChild));

    auto first = manager.loadChildRecord();
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(first.front()->recordId, 60);
    // Fifty records counted down from 60 end at 11.
    EXPECT_EQ(first.back()->recordId, 11);
    EXPECT_EQ(idsOf(manager.loadChildRecordWithChildId(kMyChild)), idsOf(first));

    // The time of the last record shown is the cursor, and it is exclusive: from 11000 the next
    // page starts at record 10. An inclusive cursor would return record 11 twice.
    auto second = manager.loadMoreChildRecord(first.back()->recordTime);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second.front()->recordId, 10);
    // The second page ends at record 1 with time 1000. Nothing is older, so the empty list marks
    // the end of the pages.
    EXPECT_TRUE(manager.loadMoreChildRecord(second.back()->recordTime).empty());
}

TEST_F(ChildRecordFetchTest, OldRecordsEventCarriesTheRecordsOrNothingOnFailure)
{
    backend.on("GET", "/api/rest/v3/child/record/fetch/7", ScriptedReply::json(json::array({ recordObject(1, kMyChild, 5) })));
    backend.on("GET", "/api/rest/v3/child/record/fetch/8", ScriptedReply::error(404, 0, ""));
    manager.asyncRequestGetOldChildRecord(kMyChild, 99);
    // Waiting here before the second call fixes the order of the two events. The count is a
    // running total, which is why the next wait asks for 2.
    ASSERT_TRUE(events->waitForEvents(1));
    manager.asyncRequestGetOldChildRecord(8, 99);
    ASSERT_TRUE(events->waitForEvents(2));
    EXPECT_EQ(events->events(), (std::vector<std::string> { "old 1", "old nil" }));
    // Nothing was stored when the first address was built, so the caller's 99 is sent. The record
    // with time 5 arrives only with the reply.
    EXPECT_EQ(backend.requests()[0].queryValue("recordTime"), "99");
}

TEST_F(ChildRecordFetchTest, PushedChangeIsRelayedWithoutARequest)
{
    manager.asyncUpdateChildRecordWithChildId(kMyChild);
    ASSERT_TRUE(events->waitForEvents(1));
    EXPECT_EQ(events->events(), (std::vector<std::string> { "new 7" }));
    // The event has already come by now, so a count of zero shows that it was raised from the
    // child id alone.
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(ChildRecordFetchTest, FamilyPicturesAreAnnouncedOnlyWhenThereAreSome)
{
    backend.on("GET", "/api/rest/v2/child/record/myfamily/7",
               ScriptedReply::json(json::array({ { { "childId", 7 }, { "childRecordId", 3 }, { "picture", "p.jpg" } } })));
    backend.on("GET", "/api/rest/v2/child/record/myfamily/8", ScriptedReply::json(json::array()));
    backend.on("GET", "/api/rest/v2/child/record/myfamily/9", ScriptedReply::json({ { "picture", "p.jpg" } }));

    // The direct calls return their result and raise no event; otherwise the list at the end would
    // hold more than one entry.
    auto pictures = manager.RequestGetFamilyChildRecordWithChildId(kMyChild);
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->size(), 1u);
    EXPECT_EQ((*pictures)[0]->picture, "p.jpg");
    EXPECT_FALSE(manager.RequestGetFamilyChildRecordWithChildId(9)) << "an object reply is no list";

    manager.asyncRequestGetFamilyChildRecordWithChildId(8);
    manager.asyncRequestGetFamilyChildRecordWithChildId(9);
    // Lets the empty list and the object reply be handled first, so an event wrongly raised for
    // either would already be in the log.
    settle();
    manager.asyncRequestGetFamilyChildRecordWithChildId(kMyChild);
    ASSERT_TRUE(events->waitForEvents(1));
    // Gives a late, unwanted event time to arrive before the whole log is compared.
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "family 1" }));
}

// --- Record actions, labels and class children ------------------------------

using ChildRecordActionTest = ChildRecordTest;

TEST_F(ChildRecordActionTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    // The expected queries hold the key in plain form, whereas the address tests above compare the
    // encoded one.
    const std::string key = kParentKey;
    ClassChildModel child;
    child.childId = 5;
    // Each row gives a name, the call, the method, the path and the query pairs in their order.
    // For likes and comments the arguments 7, 31, 900, 2 put child and record in the path, then
    // send type=2 ahead of minDataId=900. The asynchronous calls stand in the same table because
    // they must send the same requests as their direct forms.
    expectRequests(backend, {
        { "share key", [](CloudManager& m) { m.requestSharePublicKey(31); }, "PUT", "/api/rest/v1/share/baby_show/31/0",
          { { "sessionKey", key } } },
        { "delete", [](CloudManager& m) { (void)m.deleteChildRecordByRecordId(31); }, "DELETE", "/api/rest/v2/child/record/delete/31",
          { { "sessionKey", key } } },
        { "visibility", [](CloudManager& m) { m.changeChildRecordStatusByRecordId(31); }, "POST",
          "/api/rest/v2/child/record/edit/purview/31", { { "sessionKey", key } } },
        { "likes and comments", [](CloudManager& m) { m.getSupportOrCommentListWithChildId(7, 31, 900, 2, nullptr); }, "GET",
          "/api/rest/v3/child/record/7/31/messages", { { "type", "2" }, { "minDataId", "900" }, { "sessionKey", key } } },
        { "labels", [](CloudManager& m) { m.getRecordLabel(); }, "GET", "/api/rest/v3/child/record/label", { { "sessionKey", key } } },
        { "child detail", [](CloudManager& m) { m.getChildDetailModelByChildId(7, nullptr); }, "GET", "/api/rest/v1/relation/child/7",
          { { "sessionKey", key } } },
        { "create class child", [child](CloudManager& m) { m.putCreateClassChildWithChildModel(child, nullptr); }, "PUT",
          "/api/rest/v1/relation/child/create", { { "sessionKey", key } } },
        { "update class child", [child](CloudManager& m) { m.postUpdateClassChildWithChildModel(child, nullptr); }, "POST",
          "/api/rest/v1/relation/child/update", { { "sessionKey", key } } },
        { "async share key", [](CloudManager& m) { m.asyncRequestSharePublicKey(32, {}); }, "PUT",
          "/api/rest/v1/share/baby_show/32/0", { { "sessionKey", key } } },
        { "async visibility", [](CloudManager& m) { m.asyncChangeChildRecordStatusByRecordId(32); }, "POST",
          "/api/rest/v2/child/record/edit/purview/32", { { "sessionKey", key } } },
    });
}

TEST_F(ChildRecordActionTest, ClassChildIsSentAsItsJsonFormAndTheServersCopyReturned)
{
    backend.on("PUT", "/api/rest/v1/relation/child/create", ScriptedReply::json({ { "id", 77 }, { "displayName", "小明" } }));
    ClassChildModel child;
    child.displayName = "小明";
    child.classId = 11;
    CMErrorPtr error;
    auto created = manager.putCreateClassChildWithChildModel(child, &error);
    ASSERT_TRUE(created);
    // The id 77 occurs only in the reply, so this proves that the result is read from the server's
    // answer and is not the child passed in.
    EXPECT_EQ(created->childId, 77);
    EXPECT_FALSE(error);
    json body = backend.lastRequest().jsonBody();
    EXPECT_EQ(body.value("displayName", ""), "小明");
    EXPECT_EQ(body.value("classId", 0), 11);

    backend.on("POST", "/api/rest/v1/relation/child/update", ScriptedReply::error(400, 2001, "不可以"));
    // The same error variable was null after the successful create, so the values checked next can
    // come only from this call.
    EXPECT_FALSE(manager.postUpdateClassChildWithChildModel(child, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->httpStatus, 400);
    EXPECT_EQ(error->serviceStatus, 2001);
    EXPECT_EQ(error->errorInfo, "不可以");
}

TEST_F(ChildRecordActionTest, LabelsAreStoredAsTheyComeAndKeptWhenTheRequestFails)
{
    auto& db = DBManager::sharedInstance();
    // Two replies for one address are used up in the order they were added: the first request gets
    // the labels, the second the failure.
    backend.on("GET", "/api/rest/v3/child/record/label", ScriptedReply::text("画画,唱歌,跳舞"));
    backend.on("GET", "/api/rest/v3/child/record/label", ScriptedReply::error(500, 0, ""));

    EXPECT_EQ(manager.getRecordLabel(), "画画,唱歌,跳舞");
    EXPECT_EQ(db.getInformationItem(KEY_TOPIC_STRING), "画画,唱歌,跳舞");

    // The start value differs from both possible outcomes, so finding nothing afterwards proves
    // that the completion assigned it.
    std::optional<std::string> second = "unset";
    bool called = false;
    manager.asyncGetRecordLabelCompletion([&](std::optional<std::string> labels, CMErrorPtr error) {
        second = labels;
        // The completion receives no error even though the server answered 500. The missing labels
        // are the only sign of the failure.
        called = !error;
    });
    settle();
    EXPECT_TRUE(called);
    EXPECT_EQ(second, std::nullopt);
    EXPECT_EQ(db.getInformationItem(KEY_TOPIC_STRING), "画画,唱歌,跳舞");
}

TEST_F(ChildRecordActionTest, OnlyATextReplyIsPassedOnAsTheStatus)
{
    backend.on("POST", "/api/rest/v2/child/record/edit/purview/31", ScriptedReply::json({ { "purview", 1 } }));
    backend.on("POST", "/api/rest/v2/child/record/edit/purview/32", ScriptedReply::text("1"));
    // A JSON reply gives no status even though the request succeeded, so callers can't take a
    // missing value as proof of failure.
    EXPECT_EQ(manager.changeChildRecordStatusByRecordId(31), std::nullopt);
    EXPECT_EQ(manager.changeChildRecordStatusByRecordId(32), "1");
    manager.asyncChangeChildRecordStatusByRecordId(31);
    ASSERT_TRUE(events->waitForEvents(1));
    // The event has no way to show a missing status, so the asynchronous form reports it as an
    // empty text beside the record id.
    EXPECT_EQ(events->events(), (std::vector<std::string> { "status '' 31" }));
}

TEST_F(ChildRecordActionTest, DeleteSucceedsForEvery2xxStatus)
{
    struct Case {
        ScriptedReply reply;
        bool deleted;
    };
    // The 204 case has no body, which shows that the result follows the status and not the content
    // of the reply.
    const std::vector<Case> cases { { ScriptedReply::text("ok"), true },
                                    { ScriptedReply::noContent(), true },
                                    { ScriptedReply::error(404, 0, ""), false } };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        backend.clearScript();
        backend.on("DELETE", "/api/rest/v2/child/record/delete/31", cases[i].reply);
        EXPECT_EQ(manager.deleteChildRecordByRecordId(31), cases[i].deleted);
    }
}

TEST_F(ChildRecordActionTest, MessageListIsMappedOrFailsWithTheServersError)
{
    backend.on("GET", "/api/rest/v3/child/record/7/31/messages",
               ScriptedReply::json(json::array({ { { "id", 5 }, { "userName", "妈妈" }, { "visitType", 1 } } })));
    OptionalRecordList<ChildRecordMessageList> list;
    // Starting from an old error makes the later null check meaningful: the completion must have
    // passed null on success.
    CMErrorPtr error = CMError::errorWithHttpStatus(1, 1, "stale");
    manager.asyncGetSupportOrCommentListWithChildId(7, 31, 0, 1, [&](auto result, CMErrorPtr e) {
        list = result;
        error = e;
    });
    // The completion writes to local variables by reference, so it has to run before they are read
    // and before the test returns.
    settle();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->userName, "妈妈");
    EXPECT_FALSE(error);

    // Removes the successful reply first, so that the 403 is the one served for the same address.
    backend.clearScript();
    backend.on("GET", "/api/rest/v3/child/record/7/31/messages", ScriptedReply::error(403, 7001, "没有权限"));
    EXPECT_FALSE(manager.getSupportOrCommentListWithChildId(7, 31, 0, 1, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "没有权限");
}

}
}
