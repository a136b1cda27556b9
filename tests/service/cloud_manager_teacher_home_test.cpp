// A teacher's everyday requests against the fake back end: the addresses,
// the stored first page and today's pictures, join answers, reward beans,
// attendance by kind and its submission, and the currency announcement.
#include "class_group_test_support.h"

#include "core/model/child_records.h"
#include "core/model/class_child_model.h"
#include "core/model/school_records.h"

#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Checks a teacher's requests from both ends: the address, query and body that reach the scripted
// back end, and the results, events and stored data that come back. The class below writes each
// event as a line of text, so a test can compare a whole sequence at once. The fixture registers
// it with the manager on top of what the class group fixture sets up, where class 5 is the current
// class. Blocking calls are checked directly; asynchronous ones need settle or waitFor before
// their outcome is read.
class TeacherEvents : public EventLog {
public:
    void didReceiveCurrencyNotification(const std::string& text) override { add("notice " + text); }
    void didChangeUserCurrency(const std::string& currency, const std::string& keyName) override
    {
        add("currency " + currency + " " + keyName);
    }
    void didGetAttendanceState(const OptionalRecordList<ChildCheck>& states) override
    {
        add("attendance " + count(states));
    }
    // The added kind is what tells this event from the one above, so a test can see which of the
    // two was sent.
    void didGetAttendanceStateAttendanceType(const OptionalRecordList<ChildCheck>& states, int64_t type) override
    {
        add("attendance " + count(states) + " kind " + std::to_string(type));
    }

private:
    // Keeps a missing list apart from an empty one: no value gives "none", a list without entries
    // gives "0".
    static std::string count(const OptionalRecordList<ChildCheck>& states)
    {
        return states ? std::to_string(states->size()) : std::string("none");
    }
};

class CloudManagerTeacherHomeTest : public ClassGroupTest {
protected:
    // The base runs first, and the recorder is added to the manager it has prepared.
    void SetUp() override
    {
        ClassGroupTest::SetUp();
        manager.addDelegate(teacherEvents);
    }
    void TearDown() override
    {
        // The recorder stays registered while the base winds down and is removed afterwards.
        // Removal goes by address, so the pointer must be the one that was added.
        ClassGroupTest::TearDown();
        manager.removeDelegate(teacherEvents.get());
    }

    // The record id is derived from the child, for example 310 for child 31, so different children
    // get different records. No class id is included: the manager has to supply it.
    static nlohmann::json picture(int64_t childId, const std::string& address)
    {
        return { { "childId", childId }, { "childRecordId", childId * 10 }, { "picture", address } };
    }
    // Keeps the order of the list, which matters because a fresh reply and the stored pictures
    // come back in different orders.
    static std::vector<std::string> addresses(const RecordList<ChildRecordPicture>& pictures)
    {
        std::vector<std::string> list;
        for (const auto& p : pictures)
            list.push_back(p->picture);
        return list;
    }

    std::shared_ptr<TeacherEvents> teacherEvents = std::make_shared<TeacherEvents>();
};

TEST_F(CloudManagerTeacherHomeTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kSessionKey;
    // Each case holds a name, the call, the method, the path and the query pairs in the order they
    // are sent. Paths ending in 5 belong to calls that take no class and use the current one.
    const std::vector<WireCase> cases {
        { "first page in a new database", [](CloudManager& m) { m.getTeacherFirstPageTeacherIndexError(nullptr); },
          "GET", "/api/rest/v3/school/teacher/index", { { "updateTime", "0" }, { "sessionKey", key } } },
        { "children of a class", [](CloudManager& m) { m.getClassSimpleChildsWithClassId(7, nullptr); }, "GET",
          "/api/rest/v1/relation/class/7/children", { { "sessionKey", key } } },
        { "today's pictures of the current class", [](CloudManager& m) { m.getClassTodayChildRecords(); }, "PUT",
          "/api/rest/v2/child/record/teacher/5", { { "sessionKey", key } } },
        { "approve a join request",
          [](CloudManager& m) { (void)m.isAgreeJoinClassWithClassId(7, 31, JoinClassAnswer::Approve, nullptr); }, "PUT",
          "/api/rest/v2/class/join/7/31", { { "action", "approve" }, { "sessionKey", key } } },
        { "reject a join request",
          [](CloudManager& m) { (void)m.isAgreeJoinClassWithClassId(7, 31, JoinClassAnswer::Reject, nullptr); }, "PUT",
          "/api/rest/v2/class/join/7/31", { { "action", "reject" }, { "sessionKey", key } } },
        { "remove a child",
          [](CloudManager& m) { (void)m.isAgreeJoinClassWithClassId(7, 31, JoinClassAnswer::Remove, nullptr); }, "PUT",
          "/api/rest/v2/class/join/7/31", { { "action", "remove" }, { "sessionKey", key } } },
        { "reward history", [](CloudManager& m) { m.requestGetRewardHistoryInfoWithTime(1700000000123); }, "GET",
          "/api/rest/v2/currency/fetch",
          { { "createTime", "1700000000123" }, { "pageSize", "50" }, { "sessionKey", key } } },
        { "reward history from the start", [](CloudManager& m) { m.requestGetRewardHistoryInfoWithTime(0); }, "GET",
          "/api/rest/v2/currency/fetch", { { "createTime", "0" }, { "pageSize", "50" }, { "sessionKey", key } } },
        { "action that earns beans", [](CloudManager& m) { m.doActionWithKeyword("RECOMMEND&x=1"); }, "PUT",
          "/api/rest/v2/currency/add", { { "keyword", "RECOMMEND&x=1" }, { "sessionKey", key } } },
        { "create attendance",
          [](CloudManager& m) { (void)m.submitAttendanceResultWithChildren(nlohmann::json::array(), AttendanceSubmission::Create); },
          "PUT", "/api/rest/v2/child/check/create/5", { { "sessionKey", key } } },
        { "edit attendance",
          [](CloudManager& m) { (void)m.submitAttendanceResultWithChildren(nlohmann::json::array(), AttendanceSubmission::Edit); },
          "POST", "/api/rest/v2/child/check/edit/5", { { "sessionKey", key } } },
    };
    // The replies just let the calls complete. Their results are not examined, so one general
    // answer per method is enough for all the cases.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    expectWire(backend, manager, cases);
}

TEST_F(CloudManagerTeacherHomeTest, AttendanceGoesToTheAddressOfItsKind)
{
    // Holds what differs between the cases; the method and the query are the same for all and are
    // added when the wire cases are built.
    struct Case {
        const char* name;
        std::function<void(CloudManager&)> call;
        const char* path;
    };
    // With four arguments the last one is a class or a child, depending on the kind. With five,
    // the child comes before the class and the kind picks one: for 31 and 7, Class leads to
    // class/7 and Child to child/31. A class of 0 stands for the current class, here 5.
    const std::vector<Case> cases {
        { "class named", [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Class, 7); },
          "/api/rest/v2/child/check/query/class/7" },
        { "class 0 is the current class",
          [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Class, 0); },
          "/api/rest/v2/child/check/query/class/5" },
        { "child by the last argument",
          [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Child, 31); },
          "/api/rest/v2/child/check/query/child/31" },
        { "five arguments, class named",
          [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Class, 31, 7); },
          "/api/rest/v2/child/check/query/class/7" },
        { "five arguments, no class",
          [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Class, 31, 0); },
          "/api/rest/v2/child/check/query/class/5" },
        { "five arguments, child",
          [](CloudManager& m) { m.requestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Child, 31, 7); },
          "/api/rest/v2/child/check/query/child/31" },
    };
    backend.on("GET", "/api/rest/v2/child/check/*", ScriptedReply::json(nlohmann::json::array()));
    std::vector<WireCase> wire;
    for (const Case& c : cases)
        wire.push_back({ c.name, c.call, "GET", c.path,
                         { { "startTime", "100" }, { "endTime", "200" }, { "sessionKey", kSessionKey } } });
    expectWire(backend, manager, wire);

    // Drops the requests recorded by the cases above, so that the count of 0 speaks for the
    // unknown kind alone.
    backend.clearRequests();
    EXPECT_FALSE(manager.requestGetAttendanceStateByStartTime(100, 200, static_cast<AttendanceKind>(2), 7));
    EXPECT_EQ(backend.requestCount(), 0u) << "an unknown kind has no address";
}

TEST_F(CloudManagerTeacherHomeTest, AttendanceTwinsReportThroughTheirEvents)
{
    backend.on("GET", "/api/rest/v2/child/check/query/class/5",
               ScriptedReply::json({ { { "id", 1 }, { "childId", 31 }, { "type", "yes" } },
                                     { { "id", 2 }, { "childId", 32 }, { "type", "no" } } }));
    backend.on("GET", "/api/rest/v2/child/check/query/child/31", ScriptedReply::error(500, 0, "x"));

    manager.asyncRequestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Class, 0);
    // Lets the first report arrive before the second request starts, since the events are compared
    // in order.
    settle();
    manager.asyncRequestGetAttendanceStateByStartTime(100, 200, AttendanceKind::Child, 31, 0);
    settle();

    // The four-argument call reports with its kind, the five-argument one without. The failed
    // request still produces an event, with no list in it.
    EXPECT_EQ(teacherEvents->events(), (std::vector<std::string> { "attendance 2 kind 0", "attendance none" }));
}

TEST_F(CloudManagerTeacherHomeTest, SubmittedAttendanceCarriesTheEntriesAndReportsTheStatus)
{
    const nlohmann::json entries = { { { "childId", 31 }, { "type", "yes" } }, { { "childId", 32 }, { "type", "no" } } };
    // The body says "fail" but the status is a success, which shows that the text of the reply has
    // no part in the result.
    backend.on("PUT", "/api/rest/v2/child/check/create/5", ScriptedReply::text("fail"));
    backend.on("POST", "/api/rest/v2/child/check/edit/5", ScriptedReply::error(500, 0, "x"));

    EXPECT_TRUE(manager.submitAttendanceResultWithChildren(entries, AttendanceSubmission::Create))
        << "any status of 200 to 299 is a success";
    // Taken before the edit call, which would become the last request.
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.jsonBody(), entries);
    // Parsing discards whitespace, so the layout has to be checked on the raw body.
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "sent pretty-printed";

    EXPECT_FALSE(manager.submitAttendanceResultWithChildren(entries, AttendanceSubmission::Edit));

    backend.clearRequests();
    std::atomic<bool> done { false };
    // Even when nothing is sent the completion must run, on the main thread and with false, or a
    // caller waiting for it would hang. It refers to locals of the test, so the test has to wait
    // for it before returning.
    manager.asyncSubmitAttendanceResultWithChildren(entries, static_cast<AttendanceSubmission>(2), [&](bool ok, CMErrorPtr) {
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_FALSE(ok);
        done = true;
    });
    waitFor(done);
    EXPECT_EQ(backend.requestCount(), 0u) << "an unknown kind sends nothing";
}

TEST_F(CloudManagerTeacherHomeTest, FirstPageIsStoredAndAnEmptyReplyKeepsIt)
{
    // The updateTime does not fit in 32 bits, so storing or sending it through a narrower integer
    // would change the value.
    backend.on("GET", "/api/rest/v3/school/teacher/index",
               ScriptedReply::json({ { "updateTime", 1700000000555 },
                                     { "readingUrl", "http://r/a" },
                                     { "loopPictures", { { { "picture", "/p/1.jpg" } } } } }));
    CMErrorPtr error;
    auto page = manager.getTeacherFirstPageTeacherIndexError(&error);
    ASSERT_TRUE(page);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(page->readingUrl, "http://r/a");
    EXPECT_EQ(page->loopPictures.size(), 1u);
    EXPECT_EQ(db.getLongInformationItem(KEY_TEACHERFIRSTPAGE_UPDATETIME), 1700000000555);
    std::string cached = db.getInformationItem(KEY_TEACHERFIRSTPAHE_CACHE, "");
    EXPECT_EQ(nlohmann::json::parse(cached)["readingUrl"], "http://r/a");
    EXPECT_NE(cached.find('\n'), std::string::npos) << "kept pretty-printed";

    // An empty object and a reply without content are treated alike: no page and no error. The
    // stored time and page must stay, and the stored time is what goes out as updateTime.
    for (ScriptedReply empty : { ScriptedReply::json(nlohmann::json::object()), ScriptedReply::noContent() }) {
        // Without clearing, the reply scripted earlier for this address would still be in place.
        backend.clearScript();
        backend.on("GET", "/api/rest/v3/school/teacher/index", empty);
        EXPECT_EQ(manager.getTeacherFirstPageTeacherIndexError(&error), nullptr);
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "1700000000555");
        EXPECT_EQ(db.getLongInformationItem(KEY_TEACHERFIRSTPAGE_UPDATETIME), 1700000000555);
        EXPECT_EQ(db.getInformationItem(KEY_TEACHERFIRSTPAHE_CACHE, ""), cached);
    }

    // A failure also returns no page, so the error is what tells it from "nothing new". The stored
    // page survives this case too.
    backend.clearScript();
    backend.on("GET", "/api/rest/v3/school/teacher/index", ScriptedReply::error(500, 2001, "忙"));
    EXPECT_EQ(manager.getTeacherFirstPageTeacherIndexError(&error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "忙");
    EXPECT_EQ(db.getInformationItem(KEY_TEACHERFIRSTPAHE_CACHE, ""), cached);
}

TEST_F(CloudManagerTeacherHomeTest, TodaysPicturesAreKeptPerClassAndAnsweredWhenTheServerHasNone)
{
    const std::string path = "/api/rest/v2/child/record/teacher/5";
    backend.on("PUT", path, ScriptedReply::json({ picture(31, "/a.jpg"), picture(32, "/b.jpg") }));
    auto fresh = manager.getClassTodayChildRecords();
    EXPECT_EQ(addresses(fresh), (std::vector<std::string> { "/a.jpg", "/b.jpg" }));
    // The replies carry no class, so the 5 comes from the class that was current when the request
    // was made.
    for (const auto& p : fresh)
        EXPECT_EQ(p->classId, 5);

    // Another class's pictures are not touched by this class's replies.
    manager.changeCurrentClass(7);
    backend.on("PUT", "/api/rest/v2/child/record/teacher/7", ScriptedReply::json(nlohmann::json::array({ picture(40, "/c.jpg") })));
    EXPECT_EQ(addresses(manager.getClassTodayChildRecords()), (std::vector<std::string> { "/c.jpg" }));
    manager.changeCurrentClass(5);

    backend.clearScript();
    backend.on("PUT", path, ScriptedReply::error(500, 0, "x"));
    // The reply listed /a.jpg first. Read back from storage the order is reversed, so callers
    // cannot rely on both paths giving the same order.
    EXPECT_EQ(addresses(manager.getClassTodayChildRecords()), (std::vector<std::string> { "/b.jpg", "/a.jpg" }))
        << "a failure answers the stored pictures, newest first";

    backend.clearScript();
    // An empty list is a valid answer, not a failure, so the stored pictures of the class are not
    // offered in its place.
    backend.on("PUT", path, ScriptedReply::json(nlohmann::json::array()));
    EXPECT_TRUE(manager.getClassTodayChildRecords().empty()) << "the server says there are none today";

    std::atomic<bool> done { false };
    // Class 5 has just been answered with an empty list. Class 7 still gets its /c.jpg from
    // storage when its request fails, which shows that the pictures are kept apart by class.
    manager.changeCurrentClass(7);
    backend.on("PUT", "/api/rest/v2/child/record/teacher/7", ScriptedReply::error(500, 0, "x"));
    manager.asyncGetClassTodayChildRecordsWithCompletion([&](RecordList<ChildRecordPicture> pictures) {
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_EQ(addresses(pictures), (std::vector<std::string> { "/c.jpg" }));
        done = true;
    });
    waitFor(done);
}

TEST_F(CloudManagerTeacherHomeTest, JoinAnswerReportsTheOutcome)
{
    // The text is arbitrary, as the outcome follows from the status. Child 32 gets a refusal at
    // its own address for the asynchronous call further down.
    backend.on("PUT", "/api/rest/v2/class/join/7/31", ScriptedReply::text("whatever"));
    backend.on("PUT", "/api/rest/v2/class/join/7/32", ScriptedReply::error(403, 2021, "无权操作"));

    CMErrorPtr error;
    EXPECT_TRUE(manager.isAgreeJoinClassWithClassId(7, 31, JoinClassAnswer::Approve, &error));
    EXPECT_EQ(error, nullptr);

    backend.clearRequests();
    // The value 3 matches none of the answers used above, so there is no action to put in the
    // query and the call returns false before sending.
    EXPECT_FALSE(manager.isAgreeJoinClassWithClassId(7, 31, static_cast<JoinClassAnswer>(3), &error));
    EXPECT_EQ(backend.requestCount(), 0u) << "an answer without an action sends nothing";

    std::atomic<bool> done { false };
    manager.asyncIsAgreeJoinClassWithClassId(7, 32, JoinClassAnswer::Reject, [&](bool ok, CMErrorPtr failure) {
        EXPECT_FALSE(ok);
        // The error must be present before its fields are read. It carries the HTTP status and the
        // server's own message, so a caller can show the reason.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->httpStatus, 403);
        EXPECT_EQ(failure->errorInfo, "无权操作");
        done = true;
    });
    waitFor(done);
}

TEST_F(CloudManagerTeacherHomeTest, RewardHistoryIsHandedBackWhileTheTaskWaits)
{
    backend.on("GET", "/api/rest/v2/currency/fetch",
               ScriptedReply::json({ { { "keyName", "RECOMMEND" }, { "currency", 5 }, { "createTime", 99 } } }));
    std::atomic<bool> done { false };
    manager.asyncRequestGetRewardHistoryInfoWithTime(0, [&](OptionalRecordList<UserCurrency> entries, CMErrorPtr) {
        EXPECT_TRUE(platform::isMainThread());
        // The list is optional: it must hold a value before its size can be read, because a failed
        // fetch is told apart from an empty history.
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 1u);
        EXPECT_EQ((*entries)[0]->keyName, "RECOMMEND");
        EXPECT_EQ((*entries)[0]->currency, 5);
        done = true;
    });
    waitFor(done);

    backend.clearScript();
    // The reply succeeds and is valid JSON but has the wrong shape. The result is then no list at
    // all, not a list with one entry.
    backend.on("GET", "/api/rest/v2/currency/fetch", ScriptedReply::json({ { "keyName", "x" } }));
    EXPECT_FALSE(manager.requestGetRewardHistoryInfoWithTime(99)) << "an object is no list";
}

TEST_F(CloudManagerTeacherHomeTest, CurrencyAnnouncementNoticeOnlyWithAKeyName)
{
    // Without a key name the text is dropped and just the currency event is sent. Its name part is
    // empty, which leaves the trailing space in "currency 120 ".
    manager.updateUserCurrency("120", std::nullopt, "不会显示");
    settle();
    // With a key name the notice comes first and the new amount after it, and the comparison below
    // fixes that order.
    manager.updateUserCurrency("125", std::string("RECOMMEND"), "推荐成功，获得5个豆");
    settle();

    EXPECT_EQ(teacherEvents->events(), (std::vector<std::string> { "currency 120 ", "notice 推荐成功，获得5个豆",
                                                                   "currency 125 RECOMMEND" }));
    // The announcement works from its arguments alone and sends nothing to the server.
    EXPECT_EQ(backend.requestCount(), 0u);
}

}
}
