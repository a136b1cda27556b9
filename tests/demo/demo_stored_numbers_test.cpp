// A number the demo keeps stands on another person's screen: the school's
// count of children on every viewer's card, a growth record in the family's
// list, a course on the parents' week. Each is kept only whole, within what
// the application holds it in, and one of the values that mean something;
// anything else, sent as a person or a stranger might type it into the raw
// request, is refused and the value kept before stays.
#include "demo_sessions_test_support.h"

#include "demo/demo_support.h"

#include "service/cm_error.h"
#include "service/cm_error_presentation.h"
#include "service/http_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {
namespace stored_numbers {

constexpr const char* kPrincipal = "13800000001";  // 王丽, heads school 12, teaches 101
constexpr const char* kFather = "13900000001";     // 张伟, 301's father, class 101

// Numbers as they stand in a request's JSON, none of which the members below
// may take: past 64 bits, at 2^64 - 1 (which a reader of unsigned numbers
// would wrap to -1), a fraction, a text, a truth value.
const std::vector<std::string> kNeverNumbers { "99999999999999999999", "18446744073709551615", "1.5", "\"abc\"", "false" };

std::vector<std::string> withNeverNumbers(std::vector<std::string> values)
{
    values.insert(values.end(), kNeverNumbers.begin(), kNeverNumbers.end());
    return values;
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class DemoStoredNumbersTest : public DemoSessionsTest<> {
protected:
    // Whether the application shows a reply's reason in its panel.
    static bool shownToThePerson(int32_t status, const nlohmann::json& reply)
    {
        CMError error;
        error.httpStatus = status;
        error.serviceStatus = reply.value("errorCode", int64_t { 0 });
        error.errorInfo = reply.value("moreInfo", "");
        return CMErrorPresentation::forError(error).action == CMErrorPresentation::Action::ConfirmPanel;
    }
};

// The count the principal types into the school's card: within the 32 bits
// the application keeps it in and not below none, refused in words the
// principal reads otherwise, the count kept before still on every card.
TEST_F(DemoStoredNumbersTest, TheSchoolsCountOfChildrenIsOneTheCardCanShow)
{
    const std::string principal = sessionOf(kPrincipal);
    const std::string father = sessionOf(kFather);
    auto save = [&](const std::string& childNum, nlohmann::json* reply) {
        int32_t status = 0;
        const std::string profile = R"({"telephone":"0571-1234567","address":"海湾路1号","website":"","childNum":)" + childNum + "}";
        *reply = HttpUtil::httpPostMultipart(url("/api/rest/v3/school/edit", principal), {}, { { "schoolProfile", profile } }, &status).json();
        return status;
    };
    auto shown = [&] {
        return HttpUtil::httpGet(url("/api/rest/v3/school/12/profile", father), {}).json().value("childNum", int64_t { -1 });
    };
    nlohmann::json reply;
    ASSERT_EQ(save("120", &reply), 200);
    for (const std::string& typed : withNeverNumbers({ "2147483648", "4294967297", "9223372036854775807", "-5", "-2147483648" })) {
        SCOPED_TRACE(typed);
        const int32_t status = save(typed, &reply);
        EXPECT_EQ(status, 400);
        EXPECT_EQ(reply.value("moreInfo", ""), "孩子人数应在0到2147483647之间");
        EXPECT_TRUE(shownToThePerson(status, reply)) << reply.dump();
        EXPECT_EQ(shown(), 120) << "the count kept before stays";
    }
    for (const auto& [typed, kept] : { std::pair { "0", 0 }, std::pair { "2147483647", 2147483647 } }) {
        EXPECT_EQ(save(typed, &reply), 200) << typed;
        EXPECT_EQ(shown(), kept);
    }
}

// A growth record's public switch is 0 or 1, and its time one a record can
// have: from 1970 on (the record's clock counts milliseconds from then) and
// no later than tomorrow.
TEST_F(DemoStoredNumbersTest, AGrowthRecordKeepsOnlyASwitchAndATimeItCanHave)
{
    const std::string father = sessionOf(kFather);
    const int64_t now = nowMs();
    auto create = [&](const std::string& purview, const std::string& recordTime, nlohmann::json* reply) {
        int32_t status = 0;
        const std::string body = R"({"childId":301,"content":"今天的事","recordTime":)" + recordTime + R"(,"purview":)" + purview + "}";
        HttpResult result = HttpUtil::httpPut(url("/api/rest/lumo/show/v40/create", father), {}, nlohmann::json { { kRawDataPostBody, body } }, &status);
        *reply = result.json();
        return std::make_pair(status, result.responseString().value_or(""));
    };
    struct Probe {
        std::string purview;
        std::string recordTime;
        const char* reason;
    };
    std::vector<Probe> probes;
    for (const char* purview : { "2", "-1", "4294967297", "9223372036854775807" })
        probes.push_back({ purview, std::to_string(now), "成长记的公开设置不正确" });
    for (const std::string& purview : kNeverNumbers)
        probes.push_back({ purview, std::to_string(now), "成长记的内容不正确" });
    // The year 3000 in milliseconds among them.
    for (const std::string& time : std::vector<std::string> { "-1", "-9223372036854775808", "9223372036854775807", "32503680000000", std::to_string(now + 2 * kDemoDayMs) })
        probes.push_back({ "1", time, "请选择正确时间" });
    for (const std::string& time : kNeverNumbers)
        probes.push_back({ "1", time, "成长记的内容不正确" });
    nlohmann::json reply;
    // Record ids follow one another: the record saved after the probes
    // comes right after the one saved before only when none was kept.
    const auto [firstStatus, first] = create("0", "0", &reply);
    ASSERT_EQ(firstStatus, 200) << "a record of the first day of 1970";
    for (const Probe& probe : probes) {
        SCOPED_TRACE("purview " + probe.purview + ", recordTime " + probe.recordTime);
        EXPECT_EQ(create(probe.purview, probe.recordTime, &reply).first, 400);
        EXPECT_EQ(reply.value("moreInfo", ""), probe.reason);
    }
    const auto [lastStatus, last] = create("1", std::to_string(now), &reply);
    ASSERT_EQ(lastStatus, 200);
    EXPECT_EQ(std::stoll(last), std::stoll(first) + 1) << "a refused record was kept";
}

// The items of a week's table as the editor sends them: each names a
// course of the class (its list's or one a week of it holds) and is a
// given course (1) or one its teachers added (2). An item of another kind
// is refused and the week the parents read stays as it was.
TEST_F(DemoStoredNumbersTest, AWeekTableHoldsOnlyCoursesOfTheClass)
{
    const std::string principal = sessionOf(kPrincipal);
    const std::string father = sessionOf(kFather);
    auto save = [&](const std::string& id, const std::string& type) {
        const std::string request = R"({"classId":101,"classCourseTableType":1,"classWeekCourse":[{"dayOfWeek":"星期一","morning":[{"id":)" + id
            + R"(,"content":"语言","type":)" + type + R"(}],"afternoon":[]}]})";
        int32_t status = 0;
        HttpUtil::httpPostMultipart(url("/api/rest/class/course/v41/save", principal), {}, { { "classCourseRequest", request } }, &status);
        return status;
    };
    auto week = [&] {
        const std::string weekTime = std::to_string(nowMs());
        return HttpUtil::httpGet(url("/api/rest/class/course/v41/101/detail", father, "weekTime=" + weekTime), {}).json()["classWeekCourse"];
    };
    const nlohmann::json before = week();
    ASSERT_FALSE(before.empty());
    struct Probe {
        std::string id;
        std::string type;
    };
    std::vector<Probe> probes;
    // 22010 is a course of class 102, 22001 one of 101's.
    for (const std::string& id : withNeverNumbers({ "-1", "0", "4294967297", "22010", "null" }))
        probes.push_back({ id, "1" });
    for (const std::string& type : withNeverNumbers({ "-1", "0", "3", "4294967297", "null" }))
        probes.push_back({ "22001", type });
    for (const Probe& probe : probes) {
        SCOPED_TRACE("id " + probe.id + ", type " + probe.type);
        EXPECT_EQ(save(probe.id, probe.type), 400);
        EXPECT_EQ(week(), before) << "the parents' week stays";
    }
    // A course of the class's list, and one off the list that a week of the
    // class still holds: the editor of such a week sends it again.
    EXPECT_EQ(save("22001", "1"), 200);
    int32_t status = 0;
    HttpUtil::httpDelete(url("/api/rest/class/course/v41/content/22008/delete", principal), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(save("22008", "2"), 400) << "no week holds it any more";
    const std::string request = R"({"classId":101,"classCourseTableType":1,"classWeekCourse":[{"dayOfWeek":"星期一","morning":[{"id":22009,"content":"8:30-9:00 早操","type":2}]}]})";
    HttpUtil::httpPostMultipart(url("/api/rest/class/course/v41/save", principal), {}, { { "classCourseRequest", request } }, &status);
    ASSERT_EQ(status, 200);
    HttpUtil::httpDelete(url("/api/rest/class/course/v41/content/22009/delete", principal), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(save("22009", "2"), 200) << "the week holds it";
    const nlohmann::json after = week();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["morning"][0].value("id", int64_t { 0 }), 22009);
    EXPECT_EQ(after[0]["morning"][0].value("type", int64_t { 0 }), 2);
}

// Whom a comment on a class moment answers stands under it for the whole
// class: nobody (0) or a person there is, never an id of no one.
TEST_F(DemoStoredNumbersTest, ACommentAnswersNobodyOrSomeone)
{
    const std::string father = sessionOf(kFather);
    auto comment = [&](const std::string& replyId) {
        int32_t status = 0;
        const std::string body = R"({"type":2,"content":"谢谢老师","replyId":)" + replyId + "}";
        HttpUtil::httpPut(url("/api/rest/v3/school/class/moment/101/reply/10001", father), {}, nlohmann::json { { kRawDataPostBody, body } }, &status);
        return status;
    };
    auto comments = [&] {
        return HttpUtil::httpGet(url("/api/rest/v3/school/class/moment/10001/detail", father), {}).json()["momentReplys"].size();
    };
    const size_t before = comments();
    for (const std::string& replyId : withNeverNumbers({ "-1", "4294967297", "9223372036854775807" })) {
        EXPECT_EQ(comment(replyId), 400) << replyId;
        EXPECT_EQ(comments(), before) << replyId;
    }
    EXPECT_EQ(comment("0"), 200);
    EXPECT_EQ(comment("1001"), 200) << "the teacher who wrote the notice";
    EXPECT_EQ(comments(), before + 2);
}

}
}
}
