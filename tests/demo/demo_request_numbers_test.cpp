// Every time, id or count the demo reads from a request is read by one rule:
// decimal digits within 64 bits. A word, a number past 64 bits or an empty
// value is refused 400 with a reason, wherever it comes (the query, the
// path, a JSON body, a multipart part), and the request changes nothing; the
// same request with a number is answered.
#include "demo_sessions_test_support.h"

#include "service/http_util.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sprout {
namespace {
namespace request_numbers {

constexpr const char* kTeacher = "13800000001";  // 王丽, teaches 101 and 102, school 12
constexpr const char* kNotNumbers[] = { "abc", "12345678901234567890", "", "12abc" };

struct Endpoint {
    const char* method;
    const char* path;
    // What the request needs beside the number ("" for nothing).
    const char* query;
    // The query parameter that is a number; with none, "{n}" in the path is.
    const char* parameter;
};

void PrintTo(const Endpoint& row, std::ostream* out)
{
    *out << row.method << " " << row.path << " " << row.parameter;
}

const Endpoint kEndpoints[] = {
    { "GET", "/api/rest/v1/classgroup/menu/12/101/profile", "", "updateTime" },
    { "GET", "/api/rest/v1/classgroup/menu/12/101/profile", "", "syncTime" },
    { "GET", "/api/rest/v1/chat/fetch/update/0/profile", "", "syncTime" },
    { "GET", "/api/rest/v1/chat/fetch/update/{n}/profile", "", "" },
    { "GET", "/api/rest/v1/relation/syncdata", "", "updateTime" },
    { "GET", "/api/rest/v3/app/push/activity", "", "updateTime" },
    { "GET", "/api/rest/v4/app/config", "action=permission", "permissionTime" },
    { "GET", "/api/rest/v4/school/class/notice/12/101/list", "type=CLASS_NOTICE", "minUpdateTime" },
    { "GET", "/api/rest/class/album/351/101/list", "", "minUpdateTime" },
    { "GET", "/api/rest/class/course/v41/101/detail", "", "weekTime" },
    { "GET", "/api/rest/lumo/show/v40/fetch/301", "", "recordTime" },
    { "GET", "/api/rest/lumo/show/v40/recommend", "", "offset" },
    { "GET", "/api/rest/v4/user/attention/1001/", "", "updateTime" },
    { "GET", "/api/rest/v4/user/attention/1001/", "", "minDataTime" },
    { "GET", "/api/rest/v2/class/weeksummary/child/301/list", "", "minWeekTime" },
    { "GET", "/api/rest/v4/book/list", "", "offset" },
    { "GET", "/api/rest/v4/user/message/list/sync/new/{n}", "", "" },
};

class DemoRequestNumbersTest : public DemoSessionsTest<::testing::TestWithParam<Endpoint>> {
protected:
    int32_t statusWith(const std::string& session, const Endpoint& row, const std::string& value)
    {
        std::string path = row.path;
        std::string query = row.query;
        if (*row.parameter == '\0')
            path.replace(path.find("{n}"), 3, value);
        else
            query += (query.empty() ? "" : "&") + std::string(row.parameter) + "=" + value;
        int32_t status = 0;
        HttpUtil::http(url(path, session, query), row.method, {}, nullptr, &status);
        return status;
    }
};

TEST_P(DemoRequestNumbersTest, WhatIsNotANumberIsRefusedAndANumberIsAnswered)
{
    const Endpoint& row = GetParam();
    const std::string session = sessionOf(kTeacher);
    for (const char* value : kNotNumbers) {
        // An empty path segment is another address altogether.
        if (*row.parameter == '\0' && *value == '\0')
            continue;
        EXPECT_EQ(statusWith(session, row, value), 400) << "\"" << value << "\"";
    }
    EXPECT_EQ(statusWith(session, row, "0"), 200);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, DemoRequestNumbersTest, ::testing::ValuesIn(kEndpoints),
    [](const ::testing::TestParamInfo<Endpoint>& info) { return "endpoint" + std::to_string(info.index); });

class DemoRequestNumbersChangeNothingTest : public DemoSessionsTest<> { };

// Requests that change something: a number that is not one leaves the
// demo as it was.
TEST_F(DemoRequestNumbersChangeNothingTest, ARefusedNumberKeepsNothing)
{
    const std::string session = sessionOf(kTeacher);
    int32_t status = 0;
    for (const char* type : { "abc", "12345678901234567890" }) {
        HttpUtil::httpPut(url("/api/rest/v1/chat/send/1/101", session, std::string("type=") + type), {},
            nlohmann::json { { kRawDataPostBody, "明天春游" } }, &status);
        EXPECT_EQ(status, 400) << type;
    }
    for (const nlohmann::json& body : { nlohmann::json { { "chatMessage", 0 }, { "userMessage", "abc" } },
             nlohmann::json { { "chatMessage", 0 }, { "appPermission", 1.5 } } }) {
        HttpUtil::httpPost(url("/api/rest/v4/checkdata", session), {}, body, &status);
        EXPECT_EQ(status, 400) << body.dump();
    }
    HttpResult created = HttpUtil::httpPut(url("/api/rest/v3/school/class/moment/101/weektask/create", session), {},
        nlohmann::json { { "title", "画一画" }, { "content", "和宝宝画一棵树" } }, &status);
    ASSERT_EQ(status, 200);
    const std::string taskId = created.responseString().value_or("");
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    jpeg.resize(100, 'p');
    HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/" + taskId + "/picture/create", session), {},
        { { "picture", jpeg }, { "pictureIndex", "first" } }, &status);
    EXPECT_EQ(status, 400);
    HttpResult detail = HttpUtil::httpGet(url("/api/rest/v3/school/class/moment/" + taskId + "/detail", session));
    EXPECT_TRUE(detail.json()["momentPictures"].empty()) << detail.json().dump();

    HttpResult chat = HttpUtil::httpGet(url("/api/rest/v1/chat/fetch/update/0/profile", session));
    EXPECT_EQ(chat.json().dump().find("明天春游"), std::string::npos) << "nothing sent";
}

}
}
}
