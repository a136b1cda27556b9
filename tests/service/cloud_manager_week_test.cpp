// Week summaries and course tables against the fake back end.
#include "class_group_test_support.h"

#include "core/model/class_moment_records.h"
#include "core/model/course_records.h"
#include "core/model/week_summary_records.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using nlohmann::json;

// A week's date with a fraction of a second.
const Date kWeek = Date(std::chrono::milliseconds(1772409600123));
// The same moment as kWeek in milliseconds, as the query has to carry it. The closing 123 shows
// that the fraction survives; a cut to whole seconds would end in 000.
constexpr const char* kWeekText = "1772409600123";

class WeekTest : public ClassGroupTest { };

// The content is itself JSON held in a string, so a summary is parsed a second time out of its
// moment.
json summaryMoment(int64_t summaryId, const std::string& content)
{
    return { { "id", summaryId }, { "content", content } };
}

TEST_F(WeekTest, SummariesOfAWeekComeFromTheirMomentsAndSkipUnreadableOnes)
{
    backend.on("GET", "/api/rest/v3/school/class/moment/5/weeksummary",
               ScriptedReply::json(json::array({ summaryMoment(1, R"({"id":71,"childId":3,"weekTime":5})"),
                                                 summaryMoment(2, "not json"),
                                                 summaryMoment(3, R"({"id":72,"childId":4})") })));
    OptionalRecordList<WeekSummary> summaries;
    // With true the current class 5 decides the address and the 99 is ignored; with false, further
    // down, the same argument is the child's id.
    manager.asyncRequestGetSummaryWithWeekTime(kWeek, true, 99, [&](OptionalRecordList<WeekSummary> got, CMErrorPtr) { summaries = std::move(got); });
    settle();
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.path, "/api/rest/v3/school/class/moment/5/weeksummary") << "the current class, not the child";
    EXPECT_EQ(request.queryValue("weekTime"), kWeekText);
    ASSERT_TRUE(summaries.has_value());
    ASSERT_EQ(summaries->size(), 2u);
    // 71 is the id inside the content, not the moment's own id 1.
    EXPECT_EQ((*summaries)[0]->summaryId, 71);
    // The second entry comes from the third moment, since the unreadable one between them is
    // dropped without failing the list.
    EXPECT_EQ((*summaries)[1]->childId, 4);

    // An object in place of the array gives an empty list, which callers can tell from the missing
    // list after a failed request.
    backend.on("GET", "/api/rest/v3/school/class/moment/child/3/weeksummary", ScriptedReply::json(json::object()));
    auto empty = manager.requestGetSummaryWithWeekTime(kWeek, false, 3);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    // With the script gone the same address is answered by 404.
    backend.clearScript();
    EXPECT_FALSE(manager.requestGetSummaryWithWeekTime(kWeek, false, 3).has_value()) << "404";
}

TEST_F(WeekTest, SummaryRequestsAskTheirAddressesAndReportErrorsWithoutText)
{
    backend.on("GET", "/api/rest/v2/class/weeksummary/child/3/list", ScriptedReply::json(json::array({ { { "id", 8 }, { "weekTime", 400 } } })));
    // The call for this address takes no class id; the 5 comes from the current class.
    backend.on("GET", "/api/rest/v2/class/weeksummary/5/list", ScriptedReply::json(json::array({ { { "childId", 3 }, { "status", 2 } } })));
    backend.on("GET", "/api/rest/v2/class/weeksummary/child/3/detail", ScriptedReply::error(500, 7001, "服务忙"));

    OptionalRecordList<WeekSummary> page;
    manager.asyncRequestGetSummaryListWithChildId(0, 3, [&](OptionalRecordList<WeekSummary> got, CMErrorPtr) { page = std::move(got); });
    settle();
    // A start of 0 is still sent as a value rather than left out.
    EXPECT_EQ(backend.lastRequest().queryValue("minWeekTime"), "0");
    ASSERT_TRUE(page.has_value());
    // The weekTime of a received summary is the start of the next request: 400 from the reply
    // above returns as minWeekTime.
    manager.requestGetSummaryListWithChildId((*page)[0]->weekTime, 3, nullptr);
    EXPECT_EQ(backend.lastRequest().queryValue("minWeekTime"), "400");

    CMErrorPtr error;
    auto status = manager.requestGetChildSummaryStatusByClassId(kWeek, &error);
    EXPECT_EQ(backend.lastRequest().queryValue("weekTime"), kWeekText);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ((*status)[0]->status, 2);

    EXPECT_EQ(manager.requestGetChildSummaryDetailByChildId(kWeek, 3, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->httpStatus, 500);
    EXPECT_EQ(error->serviceStatus, 7001);
    // The two status numbers reach the caller, but the text of the service's answer does not.
    EXPECT_EQ(error->errorInfo, "");
}

TEST_F(WeekTest, CourseRequestsOnTheWire)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* method;
        std::string path;
        // No value means that the request must not carry a weekTime at all.
        std::optional<std::string> weekTime;
    };
    // No replies are scripted, since only the outgoing requests matter here and the results are
    // ignored. The last row passes no class id and so depends on the current class.
    const std::vector<Case> cases {
        { "save", [&] { (void)manager.saveClassCourseReq(ClassCourseRequest { 5, {} }, nullptr); }, "POST", "/api/rest/class/course/351/save", std::nullopt },
        { "copy", [&] { manager.copyClassCourseWithClassId(5, nullptr); }, "GET", "/api/rest/class/course/351/copy/5/lastweeek", std::nullopt },
        { "detail", [&] { manager.requestGetClassCourseWithClassId(5, kWeek, nullptr); }, "GET", "/api/rest/class/course/351/5/detail", kWeekText },
        { "contents", [&] { manager.getClassCourseContentsWithClassId(5, nullptr); }, "GET", "/api/rest/class/course/351/5/contents", std::nullopt },
        { "create", [&] { manager.createClassCourseContentWithClassId(5, "美术", nullptr); }, "PUT", "/api/rest/class/course/351/content/create", std::nullopt },
        { "delete", [&] { (void)manager.deleteClassCourseContentWithContentId(12, nullptr); }, "DELETE", "/api/rest/class/course/351/content/12/delete", std::nullopt },
        { "moment", [&] { manager.requestGetClassCourseWithWeekTime(kWeek); }, "GET", "/api/rest/v3/school/class/moment/5/course", kWeekText },
    };
    for (const auto& c : cases) {
        c.call();
        // Has to be read straight after the call, before the next row replaces it as the last
        // request.
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.queryValue("weekTime"), c.weekTime) << c.name;
        EXPECT_EQ(request.queryValue("sessionKey"), kSessionKey) << c.name;
    }
    // The requests were not cleared between rows, so the indexes follow the table: 0 is "save" and
    // 4 is "create". A row inserted before them shifts these numbers.
    auto requests = backend.requests();
    EXPECT_EQ(requests[0].jsonBody().value("classId", 0), 5);
    EXPECT_EQ(requests[4].jsonBody(), (json { { "classId", 5 }, { "content", "美术" } }));
}

TEST_F(WeekTest, CourseResultsFromOkTextsAndRecords)
{
    // Only the text "ok" counts as deleted; "done" is a successful answer and still gives false.
    backend.on("DELETE", "/api/rest/class/course/351/content/1/delete", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/class/course/351/content/2/delete", ScriptedReply::text("done"));
    backend.on("PUT", "/api/rest/class/course/351/content/create", ScriptedReply::json({ { "id", 31 }, { "content", "美术" } }));
    backend.on("GET", "/api/rest/class/course/351/5/contents", ScriptedReply::json(json::object()));

    bool deleted = false;
    manager.asyncDeleteClassCourseContentWithContentId(1, [&](bool ok, CMErrorPtr) { deleted = ok; });
    settle();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(manager.deleteClassCourseContentWithContentId(2, nullptr));

    // A recognisable object, so the comparison below can tell an untouched error from a cleared or
    // replaced one.
    auto untouched = std::make_shared<CMError>();
    CMErrorPtr error = untouched;
    EXPECT_FALSE(manager.deleteClassCourseContentWithContentId(3, &error)) << "404";
    EXPECT_EQ(error, untouched) << "a failure leaves the error as it was";

    std::shared_ptr<ClassCourseContent> created;
    manager.asyncCreateClassCourseContentWithClassId(5, "美术", [&](std::shared_ptr<ClassCourseContent> item, CMErrorPtr e) {
        created = std::move(item);
        EXPECT_EQ(e, nullptr);
    });
    settle();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->courseContentId, 31);
    // Here an object instead of an array gives no list at all, unlike the week's summaries. The
    // error, still the untouched object on entry, is cleared because the request itself succeeded.
    EXPECT_FALSE(manager.getClassCourseContentsWithClassId(5, &error).has_value()) << "not an array";
    EXPECT_EQ(error, nullptr);
}

}
}
