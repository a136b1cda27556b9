// What the demo takes that could be found by trying. Every code it sends,
// whatever it is for, is good once, for its number and purpose, for ten
// minutes and a few tries, and a number gets another for the same purpose
// only after the code button's count-down; codes that expired go, and what
// waits is bounded however many numbers ask. Wrong passwords make the
// account wait longer and longer, wherever they are given (the sign-in, or
// a signed-in phone's screen that asks for the current one), and the right
// one ends the count; passwords are kept salted and slowly hashed. The
// demo's clock is moved instead of waiting.
#include "demo_sessions_test_support.h"

#include "demo/areas/verification_codes.h"
#include "demo/demo_backend.h"
#include "demo/demo_passwords.h"

#include "service/cm_error.h"
#include "service/http_util.h"

#include "support/scratch.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdint>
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

// PBKDF2-HMAC-SHA256 of the password, in Base64, made here as another
// program would, to check the demo reads a hash it did not make itself.
std::string pbkdf2Base64(const std::string& password, const std::string& salt, int rounds)
{
    std::vector<std::uint8_t> hash(32);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
        static_cast<int>(salt.size()), rounds, EVP_sha256(), static_cast<int>(hash.size()), hash.data());
    return platform::base64Encode(hash);
}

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
        return ask("PUT", demo->baseUrl() + "/api/rest/v4/login", { { "account", account }, { "password", password } });
    }

    // A request whose refusal's text is kept in lastRefusal.
    Answer ask(const std::string& method, const std::string& address, const nlohmann::json& body)
    {
        int32_t status = 0;
        HttpResult reply = method == "PUT" ? HttpUtil::httpPut(address, {}, body, &status) : HttpUtil::httpPost(address, {}, body, &status);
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

// Where a password of the account is given: the sign-in, or a screen of
// a phone signed in to it that asks for the current one. Each answers a
// wrong one with its own refusal, and the right one as it does
// (`rightCode`; the phone change, given no code, then refuses that).
struct PasswordDoor {
    const char* name;
    int64_t wrongCode;
    int64_t rightCode;
    const char* method;
    const char* path;
    std::function<nlohmann::json(const std::string& account, const std::string& password)> body;
};

// Whichever door a wrong password comes through, it counts toward the one
// wait of the account: the sign-in is refused meanwhile as after wrong
// sign-ins, and so is the door, even to the right password; the right one
// after the wait ends the count there as at the sign-in.
TEST_F(CodesAndPasswordsTest, WrongCurrentPasswordsCountTowardTheSignInWait)
{
    const std::string account = "13900000001";
    const std::vector<PasswordDoor> doors {
        { "the sign-in", 2001, 0, "PUT", "/api/rest/v4/login",
            [](const std::string& who, const std::string& password) { return nlohmann::json { { "account", who }, { "password", password } }; } },
        { "the password change", 2013, 0, "PUT", "/api/rest/v1/user/password",
            [](const std::string&, const std::string& password) {
                return nlohmann::json { { "password", password }, { "newPassword", kDemoSessionsPassword } };
            } },
        { "the phone change", 2013, 2034, "POST", "/api/rest/v1/user/account",
            [](const std::string&, const std::string& password) {
                return nlohmann::json { { "newCellphone", "13911117777" }, { "password", password }, { "verificationCode", kCode } };
            } },
    };
    for (const PasswordDoor& door : doors) {
        SCOPED_TRACE(door.name);
        freshSchool();
        const std::string address = url(door.path, sessionOf(account.c_str()));
        auto through = [&](const std::string& password) { return ask(door.method, address, door.body(account, password)); };

        EXPECT_EQ(through("wrongpass").code, door.wrongCode);
        EXPECT_EQ(through("wrongpass").code, door.wrongCode);
        EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << "the third wrong password in a row";
        EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 7429);
        EXPECT_EQ(lastRefusal, "密码错误次数过多，请5秒后再试");
        EXPECT_EQ(through(kDemoSessionsPassword).code, 7429) << "the screen waits too";
        EXPECT_EQ(lastRefusal, "密码错误次数过多，请5秒后再试");

        pass(5 * kSecond);
        EXPECT_EQ(through(kDemoSessionsPassword).code, door.rightCode);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << "the right password ended the count: " << i;
        EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 0);
    }
}

// A password reset by the code sent to the phone ends the account's wait
// at once, and the count with it, as whoever chose the new password holds
// the phone; a wrong code ends nothing, and the old password stays wrong.
TEST_F(CodesAndPasswordsTest, APasswordResetByCodeEndsTheWait)
{
    const std::string account = "13900000001";
    const std::string reset = demo->baseUrl() + "/api/rest/v1/user/password";
    auto resetWith = [&](const char* code) {
        return ask("PUT", reset, { { "account", account }, { "newPassword", "newpass1" }, { "verificationCode", code } });
    };
    // Six wrong passwords, each after the last wait: a wait of 40 seconds.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(signIn(account, "wrongpass").code, 2001) << i;
        pass(20 * kSecond);
    }
    ASSERT_EQ(signIn(account, kDemoSessionsPassword).code, 7429);

    ASSERT_EQ(send("resetpwd", account).code, 0);
    EXPECT_EQ(resetWith(kWrongCode).code, 2034);
    EXPECT_EQ(signIn(account, "newpass1").code, 7429) << "a wrong code ends no wait";
    EXPECT_EQ(resetWith(kCode).code, 0);
    EXPECT_EQ(signIn(account, "newpass1").code, 0) << "the new password at once";

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(signIn(account, kDemoSessionsPassword).code, 2001) << "the old password, counted afresh: " << i;
    EXPECT_EQ(signIn(account, "newpass1").code, 0);
}

// A new password's length is counted as the screen counts it, never in
// bytes: 15 Chinese characters (45 bytes) are within the 6 to 15 the
// screen allows, 16 are not, nor are 5 characters of 3 bytes each.
TEST_F(CodesAndPasswordsTest, ANewPasswordIsCountedInCharacters)
{
    const std::string account = "13900000001";
    auto repeated = [](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "密";
        return text;
    };
    const std::string change = url("/api/rest/v1/user/password", sessionOf(account.c_str()));
    auto changeTo = [&](const std::string& next) {
        return ask("PUT", change, { { "password", kDemoSessionsPassword }, { "newPassword", next } });
    };
    EXPECT_EQ(changeTo(repeated(5)).status, 400);
    EXPECT_EQ(changeTo(repeated(16)).status, 400);
    EXPECT_EQ(changeTo(repeated(15)).status, 200);
    EXPECT_EQ(signIn(account, repeated(15)).code, 0);
}

// A password is kept salted and slowly hashed: two accounts with the same
// password keep different texts, neither holding it; the old unsalted form
// still matches, and says it is worth rewriting; a hash made with another
// count of rounds matches by its own; a damaged text matches nothing.
TEST(DemoPasswordsTest, HashesAreSaltedAndOnlyTheRightPasswordMatches)
{
    const std::string first = demoPasswordHash(kDemoSessionsPassword);
    const std::string second = demoPasswordHash(kDemoSessionsPassword);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with("pbkdf2-sha256$" + std::to_string(kDemoPasswordIterations) + "$")) << first;
    EXPECT_EQ(first.find(kDemoSessionsPassword), std::string::npos);

    // The unsalted SHA-256 digest of "sprout2026", as the fixture and
    // schools of earlier versions keep it.
    const std::string oldForm = "b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd";
    // "sprout2026" with 1,000 rounds over the salt "salt-of-sixteen!".
    const std::string fewerRounds = "pbkdf2-sha256$1000$c2FsdC1vZi1zaXh0ZWVuIQ==$" + pbkdf2Base64(kDemoSessionsPassword, "salt-of-sixteen!", 1000);
    const std::string hash = first.substr(first.rfind('$') + 1);
    const std::string salt = first.substr(0, first.rfind('$'));
    struct Row {
        const char* what;
        std::string stored;
        std::string password;
        DemoPasswordMatch expected;
    };
    const std::vector<Row> rows {
        { "the right password", first, kDemoSessionsPassword, DemoPasswordMatch::Right },
        { "the right password, the other salt", second, kDemoSessionsPassword, DemoPasswordMatch::Right },
        { "another password", first, "sprout2027", DemoPasswordMatch::Wrong },
        { "an empty password", first, "", DemoPasswordMatch::Wrong },
        { "the password with a character more", first, std::string(kDemoSessionsPassword) + " ", DemoPasswordMatch::Wrong },
        { "the old form, the right password", oldForm, kDemoSessionsPassword, DemoPasswordMatch::RightInOldForm },
        { "the old form, another password", oldForm, "sprout2027", DemoPasswordMatch::Wrong },
        { "the old form in capitals", "B01AF8667CEE52EBF1741DAB5C39289F6287940911AB054955C8BAFABB13B0DD", kDemoSessionsPassword,
            DemoPasswordMatch::Wrong },
        { "the old form cut short", oldForm.substr(0, 63), kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "fewer rounds, named in the text", fewerRounds, kDemoSessionsPassword, DemoPasswordMatch::Right },
        { "fewer rounds, another password", fewerRounds, "sprout2027", DemoPasswordMatch::Wrong },
        { "an empty text", "", "", DemoPasswordMatch::Wrong },
        { "the mark of a hash that failed", "!", "", DemoPasswordMatch::Wrong },
        { "the scheme alone", "pbkdf2-sha256$", kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "no rounds", "pbkdf2-sha256$0$c2FsdC1vZi1zaXh0ZWVuIQ==$" + hash, kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "rounds past any a sign-in may take", "pbkdf2-sha256$999999999999$c2FsdC1vZi1zaXh0ZWVuIQ==$" + hash, kDemoSessionsPassword,
            DemoPasswordMatch::Wrong },
        { "rounds that are no number", "pbkdf2-sha256$ten$c2FsdC1vZi1zaXh0ZWVuIQ==$" + hash, kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "a salt that is not Base64", "pbkdf2-sha256$10000$%%%%$" + hash, kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "no hash", salt + "$", kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "a hash cut short", salt + "$" + hash.substr(0, 40), kDemoSessionsPassword, DemoPasswordMatch::Wrong },
        { "a field more", first + "$AAAA", kDemoSessionsPassword, DemoPasswordMatch::Wrong },
    };
    for (const Row& row : rows)
        EXPECT_EQ(demoPasswordMatches(row.stored, row.password), row.expected) << row.what;
}

// A password tried ahead of its request (outside the database's lock)
// answers only the same stored text and password: a password changed in
// between, or another password, is hashed against what is stored then; an
// old form tried ahead gives its new salted form once, made ahead too.
TEST(DemoPasswordsTest, APasswordTriedAheadAnswersOnlyWhatItWasTriedAgainst)
{
    const std::string stored = demoPasswordHash(kDemoSessionsPassword);
    const std::string changed = demoPasswordHash("sprout2027");
    const std::string oldForm = "b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd";
    {
        DemoPasswordTriedAhead ahead(stored, kDemoSessionsPassword);
        EXPECT_EQ(ahead.match(), DemoPasswordMatch::Right);
        EXPECT_EQ(demoPasswordMatches(stored, kDemoSessionsPassword), DemoPasswordMatch::Right);
        EXPECT_EQ(demoPasswordMatches(changed, kDemoSessionsPassword), DemoPasswordMatch::Wrong) << "the password changed in between";
        EXPECT_EQ(demoPasswordMatches(changed, "sprout2027"), DemoPasswordMatch::Right);
        EXPECT_EQ(demoPasswordMatches(stored, "sprout2027"), DemoPasswordMatch::Wrong) << "another password";
    }
    {
        DemoPasswordTriedAhead ahead(oldForm, kDemoSessionsPassword);
        EXPECT_EQ(demoPasswordMatches(oldForm, kDemoSessionsPassword), DemoPasswordMatch::RightInOldForm);
        const std::string rewritten = demoPasswordHash(kDemoSessionsPassword);
        EXPECT_EQ(demoPasswordMatches(rewritten, kDemoSessionsPassword), DemoPasswordMatch::Right);
        EXPECT_NE(demoPasswordHash(kDemoSessionsPassword), rewritten) << "the form made ahead is given once";
        EXPECT_EQ(demoPasswordMatches(demoPasswordHash("sprout2027"), "sprout2027"), DemoPasswordMatch::Right);
    }
    EXPECT_EQ(demoPasswordMatches(stored, kDemoSessionsPassword), DemoPasswordMatch::Right);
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
