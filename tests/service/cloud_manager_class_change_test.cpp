// Class changes, recruitment classes, school lists and the archive share key
// against the fake back end.
#include "service/cloud_manager.h"
#include "service/school_admin_test_support.h"

#include "core/model/member_records.h"
#include "core/model/reward_records.h"
#include "core/model/simple_class_model.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout {
namespace {


// Each test scripts the fake back end, calls the manager, and checks the request sent, the value
// returned and the error handed back through a pointer. The fixture adds nothing to the school
// admin one, so the session and back end come from there and only the suite name is new. Direct
// calls can be checked as soon as they return. The asynchronous twins are collected in a shared
// list of outcomes and compared once all have reported.
class CloudManagerClassChangeTest : public SchoolAdminTest { };

TEST_F(CloudManagerClassChangeTest, EachRequestGoesToItsAddress)
{
    // Every call in the table sends the session key as its whole query, so one list serves all
    // rows.
    const QueryPairs key { { "sessionKey", kAdminSessionKey } };
    RecruitClass recruit;
    // The save row captures this record by reference, so it has to live until expectWire has run
    // the calls.
    recruit.recruitClassId = 0;
    recruit.joinClassId = 5;
    const std::vector<WireCase> cases {
        // From class 3 to class 5 with child 7: the path reads 3, 7, 5.
        { "class change", [](CloudManager& m) { (void)m.changeClassWithFromClassId(3, 5, 7, nullptr); }, "POST",
          "/api/rest/v3/school/class/3/change/7/5", key },
        { "join recruitment class", [](CloudManager& m) { (void)m.joinClassWithClassId(12, 7, nullptr); }, "PUT",
          "/api/rest/v3/school/class/12/join/7/recruit", key },
        { "recruitment class", [](CloudManager& m) { m.resquestGetRecruitClassInfo(nullptr); }, "GET",
          "/api/rest/v3/school/class/recruit", key },
        { "recruitment save", [&](CloudManager& m) { m.requestPostEditRecruitClassInfo(recruit, nullptr); }, "POST",
          "/api/rest/v3/school/class/recruit/save", key },
        { "teachers", [](CloudManager& m) { m.getAllSchoolTeacherInfoWithSchoolId(31, nullptr); }, "GET",
          "/api/rest/v1/relation/school/31/teachers", key },
        { "classes", [](CloudManager& m) { m.getAllSchoolClassInfoForTeacher(nullptr); }, "GET",
          "/api/rest/v1/relation/school/classes", key },
        { "archive share key", [](CloudManager& m) { m.asyncRequestSchoolArchivesShareKeyWithSchoolId(31); }, "PUT",
          "/api/rest/v1/share/school_archived/31", key },
    };
    // One broad reply for each method gives every call an answer, so the rows check only what is
    // sent. The GET calls get a list, the POST calls an object and the PUT calls plain text.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    expectWire(backend, manager, cases);
}

TEST_F(CloudManagerClassChangeTest, RecruitmentSaveSendsBothIdsAsTextsAndReturnsTheSavedRecord)
{
    backend.on("POST", "/api/rest/v3/school/class/recruit/save",
               ScriptedReply::json({ { "recruitClassId", -1 }, { "joinClassId", 5 }, { "joinClassName", "大一班" } }));
    RecruitClass closing;
    // The constant is sent as -1, as the body below shows, while joinClassId still names a class.
    closing.recruitClassId = kCloseRecruitment;
    closing.joinClassId = 5;

    // The error starts out set, so a null afterwards proves that the successful call cleared it.
    CMErrorPtr error = std::make_shared<CMError>();
    std::shared_ptr<RecruitClass> saved = manager.requestPostEditRecruitClassInfo(closing, &error);

    nlohmann::json body = backend.lastRequest().jsonBody();
    // Comparing the whole body also catches extra fields. The ids go out as the texts "-1" and
    // "5", although the reply carries them as numbers.
    EXPECT_EQ(body, (nlohmann::json { { "recruitClassId", "-1" }, { "joinClassId", "5" } }));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->recruitClassId, -1);
    EXPECT_EQ(saved->joinClassName, "大一班");
    EXPECT_EQ(error, nullptr);
}

TEST_F(CloudManagerClassChangeTest, FlagsFollowTheStatusAndFailuresCarryTheServiceText)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool success;
        std::string errorText;  // checked when the call failed
    };
    // The flag is decided by the status: a 200 whose body says success is false still counts as
    // true, and so does a 204 without a body. The plain text of the 500 reply does not become the
    // error text, which stays empty.
    const std::vector<Case> cases {
        { "200 reporting failure", ScriptedReply::json({ { "success", false } }), true, "" },
        { "204", ScriptedReply::noContent(), true, "" },
        { "refused", ScriptedReply::error(400, 7004, "班级已满"), false, "班级已满" },
        { "server error", ScriptedReply::text("boom", 500), false, "" },
    };
    using Flag = std::function<bool(CloudManager&, CMErrorPtr*)>;
    // The method stands beside each call because it is also needed to script the reply. Wrapping
    // both calls in one function type lets every case run against each of them, eight runs in all.
    const std::vector<std::pair<std::string, Flag>> flags {
        { "POST", [](CloudManager& m, CMErrorPtr* e) { return m.changeClassWithFromClassId(3, 5, 7, e); } },
        { "PUT", [](CloudManager& m, CMErrorPtr* e) { return m.joinClassWithClassId(12, 7, e); } },
    };
    for (const Case& c : cases) {
        for (const auto& [method, flag] : flags) {
            // Without this, a reply scripted in an earlier round could answer the next call.
            backend.clearScript();
            backend.on(method, "/api/rest/v3/school/class/*", c.reply);
            // A fresh error for each round means that a null can come only from the call itself
            // and not from the round before.
            CMErrorPtr error = std::make_shared<CMError>();

            EXPECT_EQ(flag(manager, &error), c.success) << c.name << " " << method;
            // The error must be null exactly when the call succeeds. Both directions matter, since
            // a caller may test either the flag or the error.
            ASSERT_EQ(error == nullptr, c.success) << c.name << " " << method;
            if (error) {
                EXPECT_EQ(error->errorInfo, c.errorText) << c.name << " " << method;
            }
        }
    }
}

TEST_F(CloudManagerClassChangeTest, ListsNeedAnArray)
{
    // The extra pair of braces makes this a list holding one object, which is the shape the call
    // accepts.
    backend.on("GET", "/api/rest/v1/relation/school/31/teachers",
               ScriptedReply::json({ { { "userId", 40 }, { "userName", "王老师" }, { "schoolMaster", true } } }));
    // With one level of braces fewer, the same kind of data becomes a single object, the shape
    // that has to be turned down.
    backend.on("GET", "/api/rest/v1/relation/school/32/teachers", ScriptedReply::json({ { "userId", 40 } }));
    backend.on("GET", "/api/rest/v1/relation/school/classes",
               ScriptedReply::json({ { { "classId", 3 }, { "className", "小一班" }, { "schoolId", 31 } } }));

    CMErrorPtr error;
    auto teachers = manager.getAllSchoolTeacherInfoWithSchoolId(31, &error);
    ASSERT_TRUE(teachers && teachers->size() == 1);
    EXPECT_EQ(teachers->front()->userName, "王老师");
    EXPECT_TRUE(teachers->front()->schoolMaster);

    // The result is missing, not empty. With the null error below, a caller has to check the list
    // itself, because the error alone does not reveal this case.
    EXPECT_FALSE(manager.getAllSchoolTeacherInfoWithSchoolId(32, &error).has_value());
    EXPECT_EQ(error, nullptr) << "a dictionary where a list belongs is no error";

    auto classes = manager.getAllSchoolClassInfoForTeacher(&error);
    ASSERT_TRUE(classes && classes->size() == 1);
    EXPECT_EQ(classes->front()->className, "小一班");

    // The wildcard would cover the address of the earlier class list, so the old script is removed
    // to make sure that the 403 is served.
    backend.clearScript();
    backend.on("GET", "/api/rest/v1/relation/*", ScriptedReply::error(403, 7002, "无权限"));
    EXPECT_FALSE(manager.getAllSchoolClassInfoForTeacher(&error).has_value());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->httpStatus, 403);
    EXPECT_EQ(error->serviceStatus, 7002);
    EXPECT_EQ(error->errorInfo, "无权限");
}

TEST_F(CloudManagerClassChangeTest, ShareKeyIsThePlainTextAnswerOrNothing)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<std::string> key;
    };
    // The JSON case carries the same key text as the first one and still gives nothing, so the
    // kind of reply decides and no field is searched for. The call has no error to hand back,
    // which makes a refused request and an unusable reply look alike.
    const std::vector<Case> cases {
        { "text", ScriptedReply::text("Ab3xY"), "Ab3xY" },
        { "json", ScriptedReply::json({ { "key", "Ab3xY" } }), std::nullopt },
        { "failed", ScriptedReply::error(500, 1, "x"), std::nullopt },
        { "dropped", ScriptedReply::dropped(), std::nullopt },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        backend.on("PUT", "/api/rest/v1/share/school_archived/31", c.reply);
        // Despite its name, this call returns the key directly, so there is nothing to wait for.
        EXPECT_EQ(manager.asyncRequestSchoolArchivesShareKeyWithSchoolId(31), c.key) << c.name;
    }
}

TEST_F(CloudManagerClassChangeTest, TwinsHandBackOnTheMainQueue)
{
    backend.on("GET", "/api/rest/v3/school/class/recruit",
               ScriptedReply::json({ { "recruitClassId", 12 }, { "joinClassId", 5 } }));
    backend.on("POST", "/api/rest/v3/school/class/recruit/save", ScriptedReply::error(400, 7001, "请先选择班级"));
    backend.on("POST", "/api/rest/v3/school/class/3/change/7/5", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/v3/school/class/12/join/7/recruit", ScriptedReply::error(409, 7009, "已加入"));
    backend.on("GET", "/api/rest/v1/relation/school/31/teachers", ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", "/api/rest/v1/relation/school/classes", ScriptedReply::json(nlohmann::json::array()));

    // The completions below reach this object by reference, so it must outlive them. The wait at
    // the end of the test holds it in place until all six have reported.
    MainQueueOutcomes outcomes;
    auto note = [&](std::string outcome) { outcomes.note(std::move(outcome)); };
    // A missing record is written as 0, so "recruit 12" shows that the record arrived, and the
    // absent suffix shows that no error came with it.
    manager.asyncRequestGetRecruitClassInfo([&](std::shared_ptr<RecruitClass> recruit, CMErrorPtr error) {
        note("recruit " + std::to_string(recruit ? recruit->recruitClassId : 0) + (error ? " error" : ""));
    });
    RecruitClass opening;
    opening.joinClassId = 5;
    // A refused save must pass no record together with the server's text, which gives "save none"
    // followed by that text.
    manager.asyncRequestPostEditRecruitClassInfo(opening, [&](std::shared_ptr<RecruitClass> recruit, CMErrorPtr error) {
        note(std::string("save ") + (recruit ? "record" : "none") + " " + (error ? error->errorInfo : ""));
    });
    manager.asyncChangeClassWithFromClassId(3, 5, 7, [&](bool flag, CMErrorPtr error) {
        note(std::string("change ") + (flag ? "yes" : "no") + (error ? " error" : ""));
    });
    manager.asyncJoinClassWithClassId(12, 7, [&](bool flag, CMErrorPtr error) {
        note(std::string("join ") + (flag ? "yes" : "no") + " " + (error ? error->errorInfo : ""));
    });
    // A missing list is written as 99, so "teachers 0" can only mean a list that is present and
    // empty. The classes below use the same marker.
    manager.asyncGetAllSchoolTeacherInfoWithSchoolId(31, [&](OptionalRecordList<SchoolTeacherModel> list, CMErrorPtr) {
        note("teachers " + std::to_string(list ? list->size() : 99));
    });
    manager.asyncGetAllSchoolClassInfoForTeacher([&](OptionalRecordList<SimpleClassModel> list, CMErrorPtr) {
        note("classes " + std::to_string(list ? list->size() : 99));
    });
    // The six calls may finish in any order, so the outcomes are sorted before the comparison, and
    // the expected texts are listed alphabetically to match.
    EXPECT_EQ(outcomes.waitForSorted(6), (std::vector<std::string> { "change yes", "classes 0", "join no 已加入", "recruit 12",
                                                    "save none 请先选择班级", "teachers 0" }));
}

}
}
