// What the demo takes that could be found by trying. Every code it sends,
// whatever it is for, is good once, for its number and purpose, for ten
// minutes and a few tries, and a number gets another for the same purpose
// only after the code button's count-down; codes that expired go, and what
// waits is bounded however many numbers ask. Wrong passwords make the
// account wait longer and longer, and the right one ends the count. The
// demo's clock is moved instead of waiting.
#include "demo_sessions_test_support.h"

#include "demo/areas/verification_codes.h"
#include "demo/demo_backend.h"

#include "service/cm_error.h"
#include "service/http_util.h"

#include "support/scratch.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr const char* kCode = "246810";
constexpr const char* kWrongCode = "135790";
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
// A refusal of any code (a registration taken twice is refused because
// the number is registered, before its code is looked at).
constexpr int64_t kRefused = -1;

// A status and the service code of its refusal (0 for none).
struct Answer {
    int32_t status = 0;
    int64_t code = 0;
};

Answer answerOf(int32_t status, const HttpResult& reply)
{
    if (status >= 200 && status <= 299)
        return { status, 0 };
    auto error = CMError::errorWithReply(status, reply);
    return { status, error ? error->serviceStatus : -1 };
}

class CodesAndPasswordsTest : public DemoSessionsTest<> {
protected:
    void TearDown() override
    {
        demoMoveClock(0);
        DemoSessionsTest<>::TearDown();
    }

    // A school as the fixtures make it, at the wall clock's time.
    void freshSchool()
    {
        demo.reset();
        DemoSessionsTest<>::SetUp();
        demoMoveClock(moved = 0);
    }

    // Moves the demo's clock on from where the test left it.
    void pass(int64_t ms)
    {
        moved += ms;
        demoMoveClock(moved);
    }

    Answer send(const std::string& action, const std::string& phone)
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v1/verificationCode?action=" + action, {},
            nlohmann::json { { "phone", phone } }, &status);
        return answerOf(status, reply);
    }

    Answer signIn(const std::string& account, const std::string& password)
    {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", account }, { "password", password } }, &status);
        Answer answer = answerOf(status, reply);
        if (answer.code != 0)
            lastRefusal = reply.json().value("moreInfo", "");
        return answer;
    }

    int64_t moved = 0;
    std::string lastRefusal;
};

// One purpose of a code: the action it is asked under, the number it goes
// to, and the request that takes it (as whom, with what body).
struct Purpose {
    const char* name;
    const char* action;
    const char* phone;
    const char* method;
    const char* path;
    const char* takenBy;  // the account whose session takes it; "" for none
    std::function<nlohmann::json(const std::string& code)> body;
};

const std::vector<Purpose>& everyPurpose()
{
    static const std::vector<Purpose> purposes {
        { "registration", "register", "13712345601", "POST", "/api/rest/v4/user/register", "",
            [](const std::string& code) {
                return nlohmann::json { { "account", "13712345601" }, { "password", "secret123" }, { "displayName", "新家长" },
                    { "verificationCode", code } };
            } },
        { "password reset", "resetpwd", "13900000001", "PUT", "/api/rest/v1/user/password", "",
            [](const std::string& code) {
                return nlohmann::json { { "account", "13900000001" }, { "newPassword", "newpass1" }, { "verificationCode", code } };
            } },
        { "opening a kindergarten", "registerTeacher", "13755556666", "PUT", "/api/rest/v3/school/create", "",
            [](const std::string& code) {
                return nlohmann::json { { "fullName", "彩虹幼儿园" }, { "city", "310104" }, { "contact", "赵园长" },
                    { "cellphone", "13755556666" }, { "verificationCode", code } };
            } },
        { "a parent's new number", "changeParentAccount", "13911112222", "POST", "/api/rest/v1/user/account", "13900000002",
            [](const std::string& code) {
                return nlohmann::json { { "newCellphone", "13911112222" }, { "password", kDemoSessionsPassword }, { "verificationCode", code } };
            } },
        { "a teacher's new number", "changeTeacherAccount", "13911113333", "POST", "/api/rest/v1/user/account", "13800000002",
            [](const std::string& code) {
                return nlohmann::json { { "newCellphone", "13911113333" }, { "password", kDemoSessionsPassword }, { "verificationCode", code } };
            } },
        { "a bank card", "bindBankCard", "13800000001", "POST", "/api/rest/v3/user/bonus/userinfo", "13800000001",
            [](const std::string& code) {
                return nlohmann::json { { "reallyName", "王丽" }, { "bankName", "工商银行" }, { "bankCard", "6222021234567890123" },
                    { "verificationCode", code } };
            } },
    };
    return purposes;
}

// What a person does and what the demo should answer: send a code, take
// one (the right or a wrong one), or let time pass.
struct Step {
    enum Kind { Send, TakeRight, TakeWrong, Pass } kind;
    int64_t expected = 0;  // the service code of the refusal; 0 for taken or sent
    int64_t ms = 0;        // for Pass
};

struct Story {
    const char* what;
    std::vector<Step> steps;
};

const std::vector<Story>& everyStory()
{
    using S = Step;
    static const std::vector<Story> stories {
        { "a code is good until its ten minutes end", { { S::Send }, { S::Pass, 0, 10 * kMinute - kSecond }, { S::TakeRight } } },
        { "a code is gone after ten minutes", { { S::Send }, { S::Pass, 0, 10 * kMinute + kSecond }, { S::TakeRight, 2034 } } },
        { "a code is good once", { { S::Send }, { S::TakeRight }, { S::TakeRight, kRefused } } },
        { "four wrong tries leave it good",
            { { S::Send }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 }, { S::TakeRight } } },
        { "five wrong tries use it up until a new one is sent",
            { { S::Send }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 }, { S::TakeWrong, 2034 },
                { S::TakeWrong, 2034 }, { S::TakeRight, 2034 }, { S::Pass, 0, 91 * kSecond }, { S::Send }, { S::TakeRight } } },
        { "a second code within the count-down is refused",
            { { S::Send }, { S::Send, 2035 }, { S::Pass, 0, 89 * kSecond }, { S::Send, 2035 }, { S::Pass, 0, 2 * kSecond }, { S::Send },
                { S::TakeRight } } },
    };
    return stories;
}

}

TEST_F(CodesAndPasswordsTest, EveryCodeIsGoodOnceForTenMinutesAndAFewTriesAndIsSpacedByTheCountDown)
{
    for (const Purpose& purpose : everyPurpose()) {
        for (const Story& story : everyStory()) {
            SCOPED_TRACE(std::string(purpose.name) + ": " + story.what);
            freshSchool();
            const std::string session = *purpose.takenBy ? sessionOf(purpose.takenBy) : std::string();
            const std::string address = demo->baseUrl() + purpose.path + (session.empty() ? "" : "?sessionKey=" + session);
            auto take = [&](const std::string& code) {
                int32_t status = 0;
                const bool put = std::string(purpose.method) == "PUT";
                HttpResult reply = put ? HttpUtil::httpPut(address, {}, purpose.body(code), &status)
                                       : HttpUtil::httpPost(address, {}, purpose.body(code), &status);
                return answerOf(status, reply);
            };
            int step = 0;
            for (const Step& s : story.steps) {
                ++step;
                Answer answer;
                switch (s.kind) {
                case Step::Send: answer = send(purpose.action, purpose.phone); break;
                case Step::TakeRight: answer = take(kCode); break;
                case Step::TakeWrong: answer = take(kWrongCode); break;
                case Step::Pass: pass(s.ms); continue;
                }
                if (s.expected == kRefused) {
                    EXPECT_NE(answer.code, 0) << "step " << step;
                } else {
                    EXPECT_EQ(answer.code, s.expected) << "step " << step << " answered " << answer.status;
                }
            }
        }
    }
}

// A code is taken only for the number it was sent to: a new number other
// than the one that asked, or a bank card of another teacher.
TEST_F(CodesAndPasswordsTest, ACodeIsTakenOnlyForTheNumberItWasSentTo)
{
    const std::string parent = sessionOf("13900000002");
    ASSERT_EQ(send("changeParentAccount", "13911112222").code, 0);
    auto changeTo = [&](const char* number) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpPost(url("/api/rest/v1/user/account", parent), {},
            nlohmann::json { { "newCellphone", number }, { "password", kDemoSessionsPassword }, { "verificationCode", kCode } }, &status);
        return answerOf(status, reply);
    };
    EXPECT_EQ(changeTo("13911114444").code, 2034);
    EXPECT_EQ(changeTo("13911112222").code, 0);

    ASSERT_EQ(send("bindBankCard", "13800000001").code, 0);
    int32_t status = 0;
    HttpResult other = HttpUtil::httpPost(url("/api/rest/v3/user/bonus/userinfo", sessionOf("13800000002")), {},
        nlohmann::json { { "reallyName", "李静" }, { "bankName", "工商银行" }, { "bankCard", "6222021234567890123" }, { "verificationCode", kCode } },
        &status);
    EXPECT_EQ(answerOf(status, other).code, 2034) << "another teacher's card";
}

// Wrong passwords in a row make the account wait, longer with each further
// one, whatever is tried meanwhile (the right password included); the
// right one after the wait signs in and starts the count again. Another
// account is not touched.
TEST_F(CodesAndPasswordsTest, WrongPasswordsMakeTheAccountWaitLongerAndLonger)
{
    const std::string account = "13900000001";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << i;
    const Answer waiting = signIn(account, kDemoSessionsPassword);
    EXPECT_EQ(waiting.code, 7429);
    EXPECT_EQ(lastRefusal, "密码错误次数过多，请5秒后再试");
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(signIn(account, "wrongpass").code, 7429) << "a try while it waits is not answered: " << i;
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 7429) << "two hundred tries later";
    EXPECT_EQ(signIn("13900000002", kDemoSessionsPassword).code, 0) << "another account signs in";

    // The fourth wrong password doubles the wait.
    pass(5 * kSecond);
    EXPECT_EQ(signIn(account, "wrongpass").code, 2001);
    pass(9 * kSecond);
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 7429);
    EXPECT_EQ(lastRefusal, "密码错误次数过多，请1秒后再试");
    pass(kSecond);
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 0);

    // Signed in: two wrong passwords are two typing slips again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << i;
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 0);

    // However many wrong passwords, the wait stops growing at a quarter
    // of an hour.
    for (int i = 0; i < 20; ++i) {
        pass(15 * kMinute);
        EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << i;
    }
    pass(15 * kMinute - kSecond);
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 7429);
    pass(kSecond);
    EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 0);
}

// Codes asked for and never used leave nothing once they expired, and
// however many numbers ask at once, what waits is bounded: past it a new
// number is told to ask later, until codes expire.
TEST(CodesKeptTest, ExpiredCodesGoAndWaitingCodesAreBounded)
{
    const std::filesystem::path home = testScratchFolder() / "codes-kept";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    demo->useAsServer();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DemoBackend::keptFileIn(home).c_str(), &db), SQLITE_OK);
    auto waiting = [&] {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from verification_requests", -1, &count, nullptr);
        const int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
        sqlite3_finalize(count);
        return rows;
    };
    auto send = [&](const std::string& phone) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v1/verificationCode?action=register", {},
            nlohmann::json { { "phone", phone } }, &status);
        return answerOf(status, reply).code;
    };

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(send("137000000" + std::to_string(10 + i)), 0) << i;
    EXPECT_EQ(waiting(), 40);
    demoMoveClock(10 * kMinute + kSecond);
    ASSERT_EQ(send("13711111111"), 0);
    EXPECT_EQ(waiting(), 1) << "the expired ones went";

    // As many as may wait: another number is refused until they expire.
    const std::string fill = "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
        + std::to_string(kDemoVerificationCodesWaiting - 1) + ") insert into verification_requests (phone, action, code, requestTime) "
        "select printf('1360%07d', i), 'register', '246810', " + std::to_string(demoNowMs()) + " from n";
    ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(send("13722222222"), 2035);
    EXPECT_EQ(waiting(), kDemoVerificationCodesWaiting);
    demoMoveClock(2 * (10 * kMinute + kSecond));
    EXPECT_EQ(send("13722222222"), 0);
    EXPECT_EQ(waiting(), 1);

    demoMoveClock(0);
    sqlite3_close(db);
    demo.reset();
    platform::Settings::shared().reset();
    std::filesystem::remove_all(home);
}

}
