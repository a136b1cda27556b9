// What a real server refuses, the demo refuses too, and a refused request
// leaves the school exactly as it was: a blank name or title, a text past
// its screen's limit, a number no child or record has, a list past its
// bound. A request that comes again (a resend after a lost answer) is the
// one kept, never a second copy, while the same words said anew are kept
// anew. The school is kept in a file a second connection reads, so each
// refusal is checked against every table.
#include "demo_sessions_test_support.h"

#include "demo/demo_support.h"

#include "service/cm_error.h"
#include "service/cm_error_presentation.h"
#include "service/http_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sprout {
namespace {
namespace refusals {

constexpr const char* kPrincipal = "13800000001";  // 王丽, heads school 12, teaches 101 and 102
constexpr const char* kParent = "13900000001";     // 张伟, 301's father, class 101
constexpr const char* kOtherParent = "13900000002"; // 刘芳, 302's mother, class 101
constexpr const char* kBlank = " \t\xE3\x80\x80\xC2\xA0";  // spaces, a tab, the ideographic and no-break spaces
// Characters that show nothing, one of each kind: direction marks and
// embeddings, the Hangul fillers, the blank Braille pattern, a grapheme
// joiner, the soft hyphen, the Mongolian vowel separator, a tag space and an
// invisible operator.
constexpr const char* kInvisible = "\u200E\u200F\u202A\u202C\u3164\uFFA0\u2800\u034F\u00AD\u180E\U000E0020\u2062";

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Refusal {
    const char* family;
    const char* what;
    const char* account;
    const char* method;
    const char* path;
    nlohmann::json body;
    // A part of the "moreInfo" the person reads.
    const char* reason;
    int32_t status = 400;
};

void PrintTo(const Refusal& row, std::ostream* out)
{
    *out << row.family << ": " << row.what;
}

std::string longText(size_t units)
{
    std::string text;
    for (size_t i = 0; i < units; ++i)
        text += "字";
    return text;
}

const Refusal kRefusals[] = {
    // Names and titles of nothing but white space.
    { "blank", "a class renamed to spaces", kPrincipal, "POST", "/api/rest/v3/school/class/101/edit",
        { { "className", kBlank }, { "type", 2 }, { "status", 0 } }, "班级名称不能为空" },
    { "blank", "a new class named with spaces", kPrincipal, "PUT", "/api/rest/school/class/single/create/v410",
        { { "className", kBlank }, { "classType", "MIDDLE" } }, "班级名称" },
    { "blank", "a display name of spaces", kParent, "PUT", "/api/rest/v1/user/displayname", { { kRawDataPostBody, kBlank } },
        "名字不能为空" },
    { "blank", "a child named with spaces", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", kBlank }, { "birthday", 1500000000000 }, { "gender", 1 } }, "名字不能为空" },
    { "blank", "a parent invited under spaces", kPrincipal, "PUT", "/api/rest/v4/teacher/invite/add/101/single",
        { { "inviteePhone", "13712345678" }, { "inviteeUserName", kBlank } }, "请输入家长的名字" },
    { "blank", "a teacher added under spaces", kPrincipal, "PUT", "/api/rest/v3/school/teacher/create",
        nlohmann::json::array({ { { "name", kBlank }, { "phone", "13712345679" }, { "classId", 101 } } }), "老师姓名不能为空" },
    { "blank", "a course of spaces", kPrincipal, "PUT", "/api/rest/class/course/v41/content/create",
        { { "classId", 101 }, { "content", kBlank } }, "添加的课程不能为空" },
    { "blank", "a task titled with spaces", kPrincipal, "PUT", "/api/rest/v3/school/class/moment/101/weektask/create",
        { { "title", kBlank }, { "content", "和宝宝画一棵树" } }, "亲子任务需要标题" },
    { "blank", "a topic post titled with spaces", kParent, "POST", "/api/rest/topic/v40/create/topic_post",
        { { "groupId", 1 }, { "title", kBlank }, { "content", "大家好" } }, "话题需要标题" },
    { "blank", "a registration under spaces", "", "POST", "/api/rest/v4/user/register",
        { { "account", "13712345670" }, { "password", "secret123" }, { "verificationCode", "000000" }, { "displayName", kBlank } },
        "请输入您的名字" },
    // The texts of messages of the ideographic spaces a Chinese keyboard
    // types.
    { "blank", "a chat text of ideographic spaces", kParent, "PUT", "/api/rest/v1/chat/send/1/101",
        { { kRawDataPostBody, "\u3000 \u3000" } }, "消息内容不能为空", 400 },
    { "blank", "a notice reply of ideographic spaces", kParent, "PUT", "/api/rest/v3/school/class/moment/101/reply/10001",
        { { "type", 2 }, { "replyId", 0 }, { "content", "\u3000\u3000" } }, "评论不能为空", 400 },
    { "blank", "a notice deleted for a reason of ideographic spaces", kPrincipal, "POST", "/api/rest/v3/school/class/moment/delete/10001",
        { { "reason", "\u3000\u3000\u3000\u3000" } }, "删除原因不能为空", 400 },
    // Texts past the limit their screen gives them.
    { "too long", "a topic post title of 51", kParent, "POST", "/api/rest/topic/v40/create/topic_post",
        { { "groupId", 1 }, { "title", longText(51) }, { "content", "大家好" } }, "字数超过50限制", 400 },
    { "too long", "a task title of 51", kPrincipal, "PUT", "/api/rest/v3/school/class/moment/101/weektask/create",
        { { "title", longText(51) }, { "content", "和宝宝画一棵树" } }, "字数超过50限制", 400 },
    { "too long", "a course of 11", kPrincipal, "PUT", "/api/rest/class/course/v41/content/create",
        { { "classId", 101 }, { "content", longText(11) } }, "最多输入10个字" },
    // Names past the longest the demo keeps, counted in characters (a
    // Chinese one is three bytes), refused in words that say so.
    { "too long", "a class renamed to 101 characters", kPrincipal, "POST", "/api/rest/v3/school/class/101/edit",
        { { "className", longText(101) }, { "type", 2 }, { "status", 0 } }, "班级名称不能超过100个字" },
    { "too long", "a new class of 101 characters", kPrincipal, "PUT", "/api/rest/school/class/single/create/v410",
        { { "className", longText(101) }, { "classType", "MIDDLE" } }, "班级名称不能超过100个字" },
    { "too long", "a display name of 101 characters", kParent, "PUT", "/api/rest/v1/user/displayname",
        { { kRawDataPostBody, longText(101) } }, "名字不能超过100个字" },
    { "too long", "a child named with 101 characters", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", longText(101) }, { "birthday", 1500000000000 }, { "gender", 1 } }, "名字不能超过100个字" },
    { "too long", "a parent invited under 101 characters", kPrincipal, "PUT", "/api/rest/v4/teacher/invite/add/101/single",
        { { "inviteePhone", "13712345678" }, { "inviteeUserName", longText(101) } }, "家长的名字不能超过100个字" },
    { "too long", "a teacher added under 101 characters", kPrincipal, "PUT", "/api/rest/v3/school/teacher/create",
        nlohmann::json::array({ { { "name", longText(101) }, { "phone", "13712345679" }, { "classId", 101 } } }), "老师姓名不能超过100个字" },
    { "too long", "a registration under 101 characters", "", "POST", "/api/rest/v4/user/register",
        { { "account", "13712345670" }, { "password", "secret123" }, { "verificationCode", "000000" }, { "displayName", longText(101) } },
        "名字不能超过100个字" },
    // Spaces at the ends do not make a name long: they are not kept.
    { "too long", "a class name of 101 characters inside spaces", kPrincipal, "POST", "/api/rest/v3/school/class/101/edit",
        { { "className", std::string(kBlank) + longText(101) + kBlank }, { "type", 2 }, { "status", 0 } }, "班级名称不能超过100个字" },
    // Names of two lines: every place shows a name on one line, which
    // would show the first alone.
    { "line break", "a display name of two lines", kParent, "PUT", "/api/rest/v1/user/displayname",
        { { kRawDataPostBody, "王丽老师\u2028Sunflower 🌻" } }, "名字不能换行" },
    { "line break", "a child named on two lines", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", "小新\r\n明明" }, { "birthday", 1500000000000 }, { "gender", 1 } }, "名字不能换行" },
    { "line break", "a teacher added under two lines", kPrincipal, "PUT", "/api/rest/v3/school/teacher/create",
        nlohmann::json::array({ { { "name", "王老师\n丽" }, { "phone", "13712345679" }, { "classId", 101 } } }), "老师姓名不能换行" },
    { "line break", "a registration under two lines", "", "POST", "/api/rest/v4/user/register",
        { { "account", "13712345670" }, { "password", "secret123" }, { "verificationCode", "000000" }, { "displayName", "موعدنا\rSee you" } },
        "名字不能换行" },
    { "line break", "a class renamed to two lines", kPrincipal, "POST", "/api/rest/v3/school/class/101/edit",
        { { "className", "小一班\u2029Sunflower" }, { "type", 2 }, { "status", 0 } }, "班级名称不能换行" },
    // Numbers no child or record has.
    { "out of range", "a child born the day after tomorrow", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", "小新" }, { "birthday", nowMs() + 2 * kDemoDayMs }, { "gender", 1 } }, "生日不正确" },
    { "out of range", "a child born in 1800", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", "小新" }, { "birthday", -5364662400000 }, { "gender", 1 } }, "生日不正确" },
    { "out of range", "a child of sex 2", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", "小新" }, { "birthday", 1500000000000 }, { "gender", 2 } }, "性别不正确" },
    { "out of range", "seven interests", kParent, "PUT", "/api/rest/v1/relation/child/create",
        { { "displayName", "小新" }, { "birthday", 1500000000000 }, { "gender", 1 }, { "interesting", "画画,唱歌,跳舞,看书,足球,游泳,下棋" } },
        "六个兴趣" },
    { "out of range", "seven interests set apart", kParent, "POST", "/api/rest/v1/child/interesting",
        { { "id", 301 }, { "interesting", "画画,唱歌,跳舞,看书,足球,游泳,下棋" } }, "六个兴趣" },
    { "out of range", "a record of the day after tomorrow", kParent, "PUT", "/api/rest/lumo/show/v40/create",
        { { "childId", 301 }, { "recordTime", nowMs() + 2 * kDemoDayMs }, { "purview", 0 }, { "content", "明天的事" } }, "请选择正确时间" },
    { "out of range", "a record public in a third way", kParent, "PUT", "/api/rest/lumo/show/v40/create",
        { { "childId", 301 }, { "recordTime", nowMs() }, { "purview", 2 }, { "content", "今天的事" } }, "公开" },
    { "out of range", "a record under a label nobody offers", kParent, "PUT", "/api/rest/lumo/show/v40/create",
        { { "childId", 301 }, { "recordTime", nowMs() }, { "purview", 1 }, { "label", "广告" }, { "content", "今天的事" } }, "标签" },
    { "out of range", "a report of a record there is not", kParent, "PUT", "/api/rest/v4/report/BABYSHOW/999999", nlohmann::json::object(),
        "没有这条成长记", 404 },
};

// The school kept in a file of a fresh folder, so a second connection reads
// what every request left.
class DemoRefusalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::filesystem::temp_directory_path() / ("sprout_refusals_" + std::to_string(::getpid()) + "_" + std::to_string(nowMs()));
        std::filesystem::create_directories(m_home);
        std::string error;
        demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(m_home));
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
        demo->server().setRecording(false);
        ASSERT_EQ(sqlite3_open_v2(DemoBackend::keptFileIn(m_home).c_str(), &m_reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    void TearDown() override
    {
        demoMoveClock(0);
        sqlite3_close(m_reader);
        demo.reset();
        platform::Settings::shared().reset();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    std::string sessionOf(const char* account)
    {
        HttpResult reply = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", account }, { "password", kDemoSessionsPassword } });
        return reply.isDictionary() ? reply.json()["userLoginResult"].value("sessionKey", "") : std::string();
    }
    std::string url(const std::string& path, const std::string& session, const std::string& query = {}) const
    {
        return demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + session;
    }
    HttpResult send(const std::string& method, const std::string& address, const nlohmann::json& body, int32_t* status)
    {
        if (method == "PUT")
            return HttpUtil::httpPut(address, {}, body, status);
        return HttpUtil::httpPost(address, {}, body, status);
    }

    // Every row of every table, as one text: what a refused request must
    // leave as it found.
    std::string everything()
    {
        std::string all;
        std::vector<std::string> tables;
        sqlite3_stmt* names = nullptr;
        sqlite3_prepare_v2(m_reader, "select name from sqlite_master where type = 'table' order by name", -1, &names, nullptr);
        while (sqlite3_step(names) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
        sqlite3_finalize(names);
        for (const auto& table : tables) {
            all += "\n[" + table + "]";
            sqlite3_stmt* rows = nullptr;
            sqlite3_prepare_v2(m_reader, ("select * from \"" + table + "\"").c_str(), -1, &rows, nullptr);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                all += "\n";
                for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                    const unsigned char* value = sqlite3_column_text(rows, i);
                    all += (value ? reinterpret_cast<const char*>(value) : "null") + std::string("|");
                }
            }
            sqlite3_finalize(rows);
        }
        return all;
    }
    int64_t count(const std::string& sql)
    {
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(m_reader, sql.c_str(), -1, &row, nullptr);
        const int64_t value = sqlite3_step(row) == SQLITE_ROW ? sqlite3_column_int64(row, 0) : -1;
        sqlite3_finalize(row);
        return value;
    }

    std::unique_ptr<DemoBackend> demo;

private:
    std::filesystem::path m_home;
    sqlite3* m_reader { nullptr };
};

class DemoRefusalTableTest : public DemoRefusalsTest, public ::testing::WithParamInterface<Refusal> { };

TEST_P(DemoRefusalTableTest, IsRefusedWithItsReasonAndChangesNothing)
{
    const Refusal& row = GetParam();
    const std::string session = *row.account ? sessionOf(row.account) : std::string();
    const std::string before = everything();
    int32_t status = 0;
    HttpResult reply = send(row.method, url(row.path, session), row.body, &status);
    EXPECT_EQ(status, row.status) << reply.responseString().value_or("");
    EXPECT_NE(reply.json().value("moreInfo", "").find(row.reason), std::string::npos) << reply.json().dump();
    CMError error;
    error.httpStatus = status;
    error.serviceStatus = reply.json().value("errorCode", int64_t { 0 });
    error.errorInfo = reply.json().value("moreInfo", "");
    // Each is told in the demo's words, a request no screen sends as well.
    const auto presented = CMErrorPresentation::forError(error);
    EXPECT_EQ(presented.action, CMErrorPresentation::Action::ConfirmPanel) << reply.json().dump();
    EXPECT_EQ(presented.detail, error.errorInfo);
    EXPECT_EQ(everything(), before) << "a refused request changed the school";
}

// The body with every text that is `from` made `to`; `changed` tells
// whether there was one.
nlohmann::json withText(nlohmann::json body, const std::string& from, const std::string& to, bool& changed)
{
    if (body.is_string() && body.get<std::string>() == from) {
        changed = true;
        return to;
    }
    if (body.is_structured())
        for (auto& value : body)
            value = withText(value, from, to, changed);
    return body;
}

// The table, and each name or title of white space in it once more of
// characters that show nothing instead: as blank, and refused in the same
// words.
std::vector<Refusal> refusalsWithInvisibleNames()
{
    std::vector<Refusal> rows(std::begin(kRefusals), std::end(kRefusals));
    for (const Refusal& row : kRefusals) {
        bool changed = false;
        Refusal invisible = row;
        invisible.body = withText(row.body, kBlank, kInvisible, changed);
        invisible.family = "nothing to see in place of spaces";
        if (changed)
            rows.push_back(std::move(invisible));
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Refusals, DemoRefusalTableTest, ::testing::ValuesIn(refusalsWithInvisibleNames()),
    [](const ::testing::TestParamInfo<Refusal>& info) { return "case" + std::to_string(info.index); });

// A mobile number is eleven ASCII digits: "137" and eight Arabic-Indic
// digits are digits to Unicode, not to an operator. Each request that
// names a number is refused as a wrong number is, and keeps nothing.
TEST_F(DemoRefusalsTest, NumbersOfOtherScriptsDigitsAreNoMobileNumbers)
{
    const std::string arabicIndic = "137\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668";
    const std::string principal = sessionOf(kPrincipal);
    const std::string parent = sessionOf(kParent);
    const std::string before = everything();
    struct Case {
        const char* what;
        std::string method;
        std::string address;
        nlohmann::json body;
    };
    const Case cases[] = {
        { "a code asked for it", "POST", url("/api/rest/v1/verificationCode", "", "action=register"), { { "phone", arabicIndic } } },
        { "a registration", "POST", url("/api/rest/v4/user/register", ""),
            { { "account", arabicIndic }, { "password", "secret123" }, { "verificationCode", "000000" }, { "displayName", "小新" } } },
        { "a parent invited", "PUT", url("/api/rest/v4/teacher/invite/add/101/single", principal),
            { { "inviteePhone", arabicIndic }, { "inviteeUserName", "孙丽" } } },
        { "a teacher added", "PUT", url("/api/rest/v3/school/teacher/create", principal),
            nlohmann::json::array({ { { "name", "赵老师" }, { "phone", arabicIndic }, { "classId", 101 } } }) },
        { "a family member invited", "GET",
            url("/api/rest/v1/family/edit/137%D9%A1%D9%A2%D9%A3%D9%A4%D9%A5%D9%A6%D9%A7%D9%A8", parent), nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        HttpResult reply = c.method == "GET" ? HttpUtil::httpGet(c.address, {}, nullptr, &status) : send(c.method, c.address, c.body, &status);
        EXPECT_EQ(status, 400) << reply.responseString().value_or("");
        EXPECT_NE(reply.json().value("moreInfo", "").find("手机号"), std::string::npos) << reply.json().dump();
    }
    EXPECT_EQ(everything(), before) << "a refused number changed the school";
}

// A name is kept without the white space at its ends (and a title so too),
// whichever way it comes in; the spaces inside it stay. A name of the
// longest length passes, however many bytes its characters take.
TEST_F(DemoRefusalsTest, NamesAreKeptTrimmedAndCountedInCharacters)
{
    const std::string principal = sessionOf(kPrincipal);
    const std::string parent = sessionOf(kParent);
    const std::string spaces = " \xE3\x80\x80\t";
    struct Kept {
        const char* what;
        const std::string& session;
        const char* method;
        const char* path;
        nlohmann::json body;
        // Counts 1 once the request kept the name as it should be.
        std::string check;
    };
    const Kept cases[] = {
        { "a class renamed", principal, "POST", "/api/rest/v3/school/class/101/edit",
            { { "className", spaces + "阳光小一班向日葵快乐成长班级" + spaces }, { "type", 2 }, { "status", 0 } },
            "select count(*) from classes where id = 101 and className = '阳光小一班向日葵快乐成长班级'" },
        { "a new class", principal, "PUT", "/api/rest/school/class/single/create/v410",
            { { "className", spaces + "向日葵 班" + spaces }, { "classType", "MIDDLE" } },
            "select count(*) from classes where className = '向日葵 班'" },
        { "a class of the longest name", principal, "POST", "/api/rest/v3/school/class/102/edit",
            { { "className", longText(kDemoLongestName) }, { "type", 2 }, { "status", 0 } },
            "select count(*) from classes where id = 102 and length(className) = " + std::to_string(kDemoLongestName) },
        { "a display name", parent, "PUT", "/api/rest/v1/user/displayname", { { kRawDataPostBody, spaces + "张 伟" + spaces } },
            "select count(*) from users where account = '13900000001' and displayName = '张 伟'" },
        { "a child", parent, "PUT", "/api/rest/v1/relation/child/create",
            { { "displayName", spaces + "小新" + spaces }, { "birthday", 1500000000000 }, { "gender", 1 } },
            "select count(*) from children where displayName = '小新'" },
        { "an invited parent", principal, "PUT", "/api/rest/v4/teacher/invite/add/101/single",
            { { "inviteePhone", "13712345678" }, { "inviteeUserName", spaces + "李雷" + spaces } },
            "select count(*) from parent_invitations where phone = '13712345678' and name = '李雷'" },
        { "an added teacher", principal, "PUT", "/api/rest/v3/school/teacher/create",
            nlohmann::json::array({ { { "name", spaces + "韩梅梅" + spaces }, { "phone", "13712345679" }, { "classId", 101 } } }),
            "select count(*) from users where account = '13712345679' and displayName = '韩梅梅'" },
        { "a course", principal, "PUT", "/api/rest/class/course/v41/content/create",
            { { "classId", 101 }, { "content", spaces + "绘本阅读" + spaces } },
            "select count(*) from course_tasks_contents where classId = 101 and content = '绘本阅读'" },
        { "a topic post's title", parent, "POST", "/api/rest/topic/v40/create/topic_post",
            { { "groupId", 11001 }, { "title", spaces + "周末去哪儿" + spaces }, { "content", "大家好" } },
            "select count(*) from topics_posts where title = '周末去哪儿'" },
    };
    for (const auto& kept : cases) {
        SCOPED_TRACE(kept.what);
        int32_t status = 0;
        HttpResult reply = send(kept.method, url(kept.path, kept.session), kept.body, &status);
        EXPECT_EQ(status, 200) << reply.responseString().value_or("");
        EXPECT_EQ(count(kept.check), 1);
    }
}

// The names the fixture and a person give in the ordinary way still pass:
// a name with spaces inside, a long class name (the form gives none a
// limit), six interests, a birthday of today.
TEST_F(DemoRefusalsTest, SoundValuesNextToTheRefusedOnesAreKept)
{
    const std::string principal = sessionOf(kPrincipal);
    const std::string parent = sessionOf(kParent);
    int32_t status = 0;
    send("POST", url("/api/rest/v3/school/class/101/edit", principal),
        { { "className", "向日葵班（2024届）大班一班 " + longText(30) }, { "type", 2 }, { "status", 0 } }, &status);
    EXPECT_EQ(status, 200);
    send("PUT", url("/api/rest/v1/user/displayname", parent), { { kRawDataPostBody, " 张 伟 " } }, &status);
    EXPECT_EQ(status, 200);
    send("PUT", url("/api/rest/v1/relation/child/create", parent),
        { { "displayName", "小新" }, { "birthday", nowMs() }, { "gender", 0 }, { "interesting", "画画,唱歌,跳舞,看书,足球,游泳" } }, &status);
    EXPECT_EQ(status, 200);
    send("PUT", url("/api/rest/lumo/show/v40/create", parent),
        { { "childId", 301 }, { "recordTime", nowMs() }, { "purview", 1 }, { "label", "亲子时光" }, { "content", "今天的事" } }, &status);
    EXPECT_EQ(status, 200);
}

// A chat message sent again with the same bytes, while it is still the
// conversation's newest, is the message kept: the resend after a lost
// answer gets it back and nobody sees it twice. Said again after anyone
// else spoke, or after the resend window, the same words are a new message.
TEST_F(DemoRefusalsTest, AChatResendIsTheMessageKeptAndTheSameWordsAnewAreNew)
{
    const std::string parent = sessionOf(kParent);
    const std::string other = sessionOf(kOtherParent);
    const std::string send101 = url("/api/rest/v1/chat/send/1/101", parent, "type=1");
    const auto messages = [&] { return count("select count(*) from chat_messages where content = '明天几点到园？'"); };
    int32_t status = 0;
    const int64_t first = HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "明天几点到园？" } }, &status).json().value("id", int64_t { 0 });
    ASSERT_EQ(status, 200);
    const int64_t resent = HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "明天几点到园？" } }, &status).json().value("id", int64_t { 0 });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(resent, first);
    EXPECT_EQ(messages(), 1);

    // Other words, or another conversation, are never taken for it.
    HttpUtil::httpPut(url("/api/rest/v1/chat/send/3/2002", parent, "type=1"), {}, { { kRawDataPostBody, "明天几点到园？" } }, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(messages(), 2);

    HttpUtil::httpPut(url("/api/rest/v1/chat/send/1/101", other, "type=1"), {}, { { kRawDataPostBody, "八点半" } }, &status);
    ASSERT_EQ(status, 200);
    const int64_t again = HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "明天几点到园？" } }, &status).json().value("id", int64_t { 0 });
    EXPECT_EQ(status, 200);
    EXPECT_NE(again, first);
    EXPECT_EQ(messages(), 3);

    demoMoveClock(kDemoResendWindowMs + 1000);
    HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "明天几点到园？" } }, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(messages(), 4) << "past the window the same words are said anew";

    // A withdrawn message is not there to be resent.
    const int64_t withdrawn = HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "发错了" } }, &status).json().value("id", int64_t { 0 });
    HttpUtil::httpPost(url("/api/rest/v1/chat/revoke/" + std::to_string(withdrawn), parent), {}, nlohmann::json::object(), &status);
    ASSERT_EQ(status, 200);
    EXPECT_NE(HttpUtil::httpPut(send101, {}, { { kRawDataPostBody, "发错了" } }, &status).json().value("id", int64_t { 0 }), withdrawn);
}

// What comes again is kept once: feedback and a question to the desk sent
// again, a course added twice, an item reported or shared again, a record
// visited again, a promotion clicked again.
TEST_F(DemoRefusalsTest, WhatComesAgainIsKeptOnce)
{
    const std::string parent = sessionOf(kParent);
    const std::string principal = sessionOf(kPrincipal);
    int32_t status = 0;
    for (int i = 0; i < 2; ++i) {
        send("POST", url("/api/rest/v2/user/feedback", parent), { { "content", "希望能加夜间模式" } }, &status);
        EXPECT_EQ(status, 200);
    }
    EXPECT_EQ(count("select count(*) from me_settings_feedback where content = '希望能加夜间模式'"), 1);

    std::vector<int64_t> desk;
    for (int i = 0; i < 2; ++i)
        desk.push_back(HttpUtil::httpPutMultipart(url("/api/rest/v4/user/feedback/send", parent), {},
            { { "feedbackModel", nlohmann::json { { "content", "怎么修改孩子的生日？" }, { "type", 1 } }.dump() } }, &status)
                           .json()
                           .value("id", int64_t { 0 }));
    EXPECT_EQ(desk[0], desk[1]);
    EXPECT_EQ(count("select count(*) from me_settings_service_messages where content = '怎么修改孩子的生日？'"), 1);
    EXPECT_EQ(count("select count(*) from me_settings_service_messages where userId = 2001 and senderId <> 2001 and sendTime > 0 "
                    "and id > (select min(id) from me_settings_service_messages where content = '怎么修改孩子的生日？')"),
        1)
        << "the desk answers once";

    std::vector<int64_t> courses;
    for (int i = 0; i < 2; ++i)
        courses.push_back(send("PUT", url("/api/rest/class/course/v41/content/create", principal), { { "classId", 101 }, { "content", "茶艺" } }, &status)
                              .json()
                              .value("id", int64_t { 0 }));
    EXPECT_EQ(courses[0], courses[1]);
    EXPECT_EQ(count("select count(*) from course_tasks_contents where content = '茶艺'"), 1);

    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        send("PUT", url("/api/rest/v4/report/BABYSHOW/15002", parent), nlohmann::json::object(), &status);
        EXPECT_EQ(status, 200);
        send("POST", url("/api/rest/v2/child/show/visitor/15002", principal), nlohmann::json::object(), &status);
        EXPECT_EQ(status, 200);
        keys.push_back(send("PUT", url("/api/rest/v1/share/baby_show/15002/302", parent), nlohmann::json::object(), &status)
                           .responseString()
                           .value_or(""));
        EXPECT_EQ(status, 200);
    }
    EXPECT_EQ(count("select count(*) from growth_record_reports where itemId = 15002"), 1);
    EXPECT_EQ(count("select count(*) from growth_record_visits where recordId = 15002 and userId = 1001"), 1);
    EXPECT_EQ(keys[0], keys[2]);
    EXPECT_EQ(count("select count(*) from show_feed_share_keys where recordId = 15002"), 1);
}

// Lists and tables a person's acts would grow without end stop at their
// bound: a page asks for at most the demo's largest, a day's feedback, the
// courses a class keeps, the invitations it keeps open, a child's invitation
// to the lending desk; the desk's conversation keeps its newest messages.
TEST_F(DemoRefusalsTest, ListsAndTablesStopAtTheirBound)
{
    RecordedRequest asked;
    for (const auto& [given, expected] : std::vector<std::pair<std::string, std::optional<int64_t>>> {
             { "50", 50 }, { "100", 100 }, { "100000", kDemoLargestPage }, { "0", std::nullopt }, { "-5", std::nullopt }, { "many", std::nullopt } }) {
        asked.query = { { "pageSize", given } };
        EXPECT_EQ(demoPageSize(asked, "pageSize", 50), expected) << given;
    }
    asked.query.clear();
    EXPECT_EQ(demoPageSize(asked, "pageSize", 50), 50);

    const std::string parent = sessionOf(kParent);
    const std::string principal = sessionOf(kPrincipal);
    int32_t status = 0;
    HttpUtil::httpGet(url("/api/rest/v2/child/show/fetch/visitor/15001/0", parent, "childId=301&pageSize=0"), {}, nullptr, &status);
    EXPECT_EQ(status, 400);

    for (int i = 0; i < 20; ++i) {
        send("POST", url("/api/rest/v2/user/feedback", parent), { { "content", "第" + std::to_string(i) + "条" } }, &status);
        ASSERT_EQ(status, 200) << i;
    }
    HttpResult refused = send("POST", url("/api/rest/v2/user/feedback", parent), { { "content", "还有一条" } }, &status);
    EXPECT_EQ(status, 400);
    EXPECT_NE(refused.json().value("moreInfo", "").find("明天"), std::string::npos);
    demoMoveClock(kDemoDayMs + 1000);
    send("POST", url("/api/rest/v2/user/feedback", parent), { { "content", "还有一条" } }, &status);
    EXPECT_EQ(status, 200) << "a new day, new room";
    demoMoveClock(0);

    const int64_t courses = count("select count(*) from course_tasks_contents where classId = 102");
    for (int64_t i = courses; i < 100; ++i) {
        send("PUT", url("/api/rest/class/course/v41/content/create", principal), { { "classId", 102 }, { "content", "课" + std::to_string(i) } }, &status);
        ASSERT_EQ(status, 200) << i;
    }
    send("PUT", url("/api/rest/class/course/v41/content/create", principal), { { "classId", 102 }, { "content", "又一门课" } }, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(count("select count(*) from course_tasks_contents where classId = 102"), 100);

    const auto invitees = [](int first) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = first; i < first + 200; ++i)
            list.push_back({ { "inviteePhone", "137" + std::to_string(10000000 + i) }, { "inviteeUserName", "家长" + std::to_string(i) } });
        return list;
    };
    const std::string inviteList = url("/api/rest/v4/teacher/invite/add/102/list", principal);
    const int64_t open = count("select count(*) from parent_invitations where classId = 102");
    send("PUT", inviteList, invitees(0), &status);
    EXPECT_EQ(status, 200);
    send("PUT", inviteList, invitees(200), &status);
    EXPECT_EQ(status, 200);
    send("PUT", inviteList, invitees(400), &status);
    EXPECT_EQ(status, 400) << "past the class's open invitations";
    EXPECT_EQ(count("select count(*) from parent_invitations where classId = 102"), open + 400);

    // A child's invitation to the lending desk is open for a week: a repeat
    // meanwhile is answered as sent and tells the family nothing new.
    const std::string invite = url("/api/rest/v4/book/invite/302", principal);
    const int64_t before = count("select count(*) from inbox_messages where userId = 2002");
    send("PUT", invite, nlohmann::json::object(), &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(count("select count(*) from inbox_messages where userId = 2002"), before + 1);
    for (int repeat = 0; repeat < 3; ++repeat) {
        send("PUT", invite, nlohmann::json::object(), &status);
        EXPECT_EQ(status, 200) << "answered as sent";
    }
    demoMoveClock(6 * kDemoDayMs);
    send("PUT", invite, nlohmann::json::object(), &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(count("select count(*) from inbox_messages where userId = 2002"), before + 1) << "the family is not told twice";
    // Once she has fetched it, a week on, she may be reminded once.
    const int64_t newest = count("select max(id) from inbox_messages where userId = 2002");
    HttpUtil::httpGet(url("/api/rest/v4/user/message/list/sync/new/" + std::to_string(newest - 1), sessionOf(kOtherParent)), {}, nullptr, &status);
    EXPECT_EQ(status, 200);
    demoMoveClock(8 * kDemoDayMs);
    send("PUT", invite, nlohmann::json::object(), &status);
    demoMoveClock(0);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(count("select count(*) from inbox_messages where userId = 2002"), before + 2) << "reminded a week on";
    EXPECT_EQ(count("select count(*) from picture_books_invites where childId = 302"), 1) << "only the open one is kept";
}

// A week table refused for a day the week has not is refused before the
// table it would replace goes.
TEST_F(DemoRefusalsTest, AWeekTableOfAnUnknownDayKeepsTheOldTable)
{
    const std::string principal = sessionOf(kPrincipal);
    const int64_t courses = count("select count(*) from course_tasks_courses where classId = 101 and weeksAgo = 0");
    ASSERT_GT(courses, 0);
    for (const nlohmann::json& week : { nlohmann::json::array({ { { "dayOfWeek", "星期八" }, { "morning", nlohmann::json::array() } } }),
             nlohmann::json::array({ { { "dayOfWeek", "星期一" } }, { { "dayOfWeek", "星期一" } } }),
             nlohmann::json::array({ { { "dayOfWeek", "星期一" }, { "morning", { { { "id", 1 }, { "content", " " }, { "type", 2 } } } } } }) }) {
        int32_t status = 0;
        const nlohmann::json request { { "classId", 101 }, { "classCourseTableType", 1 }, { "classWeekCourse", week } };
        HttpUtil::httpPostMultipart(url("/api/rest/class/course/v41/save", principal), {}, { { "classCourseRequest", request.dump() } }, &status);
        EXPECT_EQ(status, 400) << week.dump();
        EXPECT_EQ(count("select count(*) from course_tasks_courses where classId = 101 and weeksAgo = 0"), courses);
    }
}

}
}
}
