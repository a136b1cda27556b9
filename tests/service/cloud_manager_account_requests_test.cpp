// Registration, verification codes, account changes, school administration,
// the version check, the launch advert and the customer-service chat: what
// goes on the wire and what comes back.
#include "service_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/feedback_records.h"
#include "core/model/informations.h"
#include "core/model/school_records.h"
#include "core/model/system_info.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Signs in a parent whose session key "SK 1" contains a space. A key that was encoded exactly once
// shows up as SK%201 in the targets below, while a raw or doubly encoded key would not match.
class AccountRequestsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        storeSignedInParent("SK 1");
    }
    // Drains work that a test has started, so that a late request or database write does not run
    // into the next test.
    void TearDown() override { platform::runUntilQuiet(10s); }

    // The body as sent, keys in the order sent.
    static std::string orderedBody(const RecordedRequest& request)
    {
        // ordered_json keeps the keys as they came, where plain json would sort them and hide a
        // changed order. dump() without arguments also drops optional whitespace, so the result
        // compares with the compact strings in the tables.
        return nlohmann::ordered_json::parse(request.body).dump();
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

struct AccountWireCase {
    const char* name;
    // Reduces calls with different result types to one flag: a table entry turns an optional or a
    // pointer into "has a value" before returning it.
    std::function<bool(CloudManager&)> call;
    const char* method;
    const char* target; // path and query before the signature
    const char* body;   // compact JSON in the order sent; "" for none
};

TEST_F(AccountRequestsTest, RegistrationAndAccountRequestsGoOutAsSpecified)
{
    // The picture is left unset on purpose of the comparison: the registration body must still
    // carry "picture":"" instead of leaving the key out.
    UserProfile user;
    user.userId = 5;
    user.displayName = "小明";
    user.cellphone = "139";
    // The number 0 to 4 picks the action word, for example 1 gives resetpwd for both sending and
    // checking a code. The check also uses characters that need escaping: "+86 138" must become
    // %2B86%20138, and the & in "12&4" must become %264 or it would split the query.
    const AccountWireCase cases[] = {
        { "code for registration", [](CloudManager& m) { return m.requestVerificationCodeWithPhoneNumber("138", 0, nullptr); },
          "POST", "/api/rest/v1/verificationCode?action=register", R"({"phone":"138"})" },
        { "code for a password reset", [](CloudManager& m) { return m.requestVerificationCodeWithPhoneNumber("138", 1, nullptr); },
          "POST", "/api/rest/v1/verificationCode?action=resetpwd", R"({"phone":"138"})" },
        { "code for a bank card", [](CloudManager& m) { return m.requestVerificationCodeWithPhoneNumber("138", 2, nullptr); },
          "POST", "/api/rest/v1/verificationCode?action=bindBankCard", R"({"phone":"138"})" },
        { "code for a kindergarten", [](CloudManager& m) { return m.requestVerificationCodeWithPhoneNumber("138", 3, nullptr); },
          "POST", "/api/rest/v1/verificationCode?action=registerTeacher", R"({"phone":"138"})" },
        { "code for a parent's phone change", [](CloudManager& m) { return m.requestVerificationCodeWithPhoneNumber("138", 4, nullptr); },
          "POST", "/api/rest/v1/verificationCode?action=changeParentAccount", R"({"phone":"138"})" },
        { "code check", [](CloudManager& m) { return m.verifyVerificationCode("12&4", "+86 138", 1, nullptr); },
          "GET", "/api/rest/v1/verificationCode?phone=%2B86%20138&verificationCode=12%264&action=resetpwd", "" },
        { "registration by identifier",
          [&user](CloudManager& m) { return m.registerWithIdentifier("ident", user, "pw", "0000", nullptr); }, "POST",
          "/api/rest/v1/register",
          R"({"loginIdentifier":"ident","user":{"id":5,"displayName":"小明","cellphone":"139","picture":""},"password":"pw","verificationCode":"0000"})" },
        { "registration by account", [](CloudManager& m) { return m.registerWithAccount("138", "pw", "0000", "Ann", nullptr); },
          "POST", "/api/rest/v4/user/register", R"({"account":"138","password":"pw","verificationCode":"0000","displayName":"Ann"})" },
        { "password reset by code",
          [](CloudManager& m) { return m.changePasswordVerificationCodeCellphoneError("new", "0000", "138", nullptr); }, "PUT",
          "/api/rest/v1/user/password", R"({"account":"138","newPassword":"new","verificationCode":"0000","userType":1})" },
        { "password change", [](CloudManager& m) { return m.changePasswordOldPasswordAccountError("new", "old", "138", nullptr); },
          "PUT", "/api/rest/v1/user/password?sessionKey=SK%201",
          R"({"account":"138","newPassword":"new","password":"old","userType":1})" },
        { "phone change", [](CloudManager& m) { return m.changeAccountPhoneNumWithNewPhone("139", "pw", "0000", nullptr); },
          "POST", "/api/rest/v1/user/account?sessionKey=SK%201",
          R"({"password":"pw","newCellphone":"139","verificationCode":"0000","userType":1})" },
    };
    // The three replies are an unrelated JSON object, the text "no" and an empty 204. As each call
    // must still return true, success here depends on the status alone and not on the content of
    // the reply.
    backend.on("POST", "*", ScriptedReply::json({ { "whatever", 1 } }));
    backend.on("GET", "*", ScriptedReply::text("no"));
    backend.on("PUT", "*", ScriptedReply::noContent());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each call makes the count of one below apply to this entry alone. The
        // calls return only after their request is done, so the count can be read at once.
        backend.clearRequests();
        EXPECT_TRUE(c.call(manager)) << "any 2xx is a success";
        ASSERT_EQ(backend.requestCount(), 1u);
        auto request = backend.lastRequest();
        EXPECT_TRUE(request.signatureValid);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(unsignedTarget(request.target), c.target);
        // Tests the first character: an empty string means that no body may be sent, and that case
        // is compared as raw text because an empty body is not valid JSON for orderedBody().
        if (*c.body) {
            EXPECT_EQ(orderedBody(request), c.body);
        } else {
            EXPECT_EQ(request.body, "");
        }
    }
}

// The back end sends both a service status and a text. The status 2035 must reach the caller,
// while "too often" must not, so code that shows a message here has to choose it by the number.
TEST_F(AccountRequestsTest, FlagRequestsReportTheErrorWithoutText)
{
    backend.on("POST", "/api/rest/v1/verificationCode", ScriptedReply::error(400, 2035, "too often"));
    CMErrorPtr error;
    EXPECT_FALSE(manager.requestVerificationCodeWithPhoneNumber("138", 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->serviceStatus, 2035);
    EXPECT_EQ(error->errorInfo, "");

    bool called = false;
    // The callback writes to locals by reference, so the test has to stay in this scope until it
    // has run. Running the main loop below gives the callback its chance to arrive.
    manager.asyncRequestVerificationCodeWithPhoneNumber("138", 0, [&](bool success, const CMErrorPtr& e) {
        called = true;
        EXPECT_FALSE(success);
        EXPECT_TRUE(e);
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return called; }, 10s));
}

// The signed-in user is 42. The profile for 99 is sent first, so a wrongly accepted update would
// add a second event to the one expected from the profile for 42.
TEST_F(AccountRequestsTest, AProfileUpdateForAnotherUserChangesNothing)
{
    auto recorder = std::make_shared<EventRecorder>();
    manager.addDelegate(recorder);
    UserProfile other;
    other.userId = 99;
    other.displayName = "someone";
    manager.updateUserProfile(other);
    UserProfile mine;
    mine.userId = 42;
    mine.displayName = "new name";
    manager.updateUserProfile(mine);
    ASSERT_TRUE(recorder->waitFor("didUpdateAccountInfo"));
    // waitFor() returns as soon as the first event is there. Letting everything run out before
    // counting gives an unwanted second event time to appear.
    platform::runUntilQuiet(10s);

    EXPECT_EQ(recorder->count("didUpdateAccountInfo"), 1u);
    // The new name is checked in the account in memory and in the database, since an update that
    // reached just one of them would be lost or undone at the next load.
    EXPECT_EQ(manager.currentAccount()->userProfile->displayName, "new name");
    EXPECT_EQ(DBManager::sharedInstance().loadCurrentUserProfile()->displayName, "new name");
}

TEST_F(AccountRequestsTest, TheProfilePictureUploadKeepsTheAccountOnFailure)
{
    // The failing upload comes first, while the picture is still empty. An empty return value
    // together with an error marks the failure, and the account must not take over that empty
    // result as news.
    backend.on("POST", "/api/rest/v1/user/picture/42", ScriptedReply::error(500, 0, ""));
    CMErrorPtr error;
    EXPECT_EQ(manager.UploadProfilePicture("JPEGBYTES", &error), "");
    EXPECT_TRUE(error);
    auto request = backend.lastRequest();
    // The picture bytes are the whole body, with no multipart wrapping, and they go out in chunks.
    EXPECT_EQ(request.body, "JPEGBYTES");
    EXPECT_EQ(request.header("transfer-coding"), "chunked");
    EXPECT_EQ(manager.currentAccount()->userProfile->picture, "");

    // This reply replaces the failing one for the same path. Its plain text is the path of the
    // picture, which is returned unchanged and also written to the account and the database.
    backend.on("POST", "/api/rest/v1/user/picture/42", ScriptedReply::text("/files/me.jpg"));
    EXPECT_EQ(manager.UploadProfilePicture("JPEGBYTES", nullptr), "/files/me.jpg");
    EXPECT_EQ(manager.currentAccount()->userProfile->picture, "/files/me.jpg");
    EXPECT_EQ(DBManager::sharedInstance().loadCurrentUserProfile()->picture, "/files/me.jpg");
}

// Passing null for the picture must leave its part out altogether instead of sending an empty one.
// The back end's text is kept in errorInfo here, unlike in the verification code requests, whose
// errors arrive without it.
TEST_F(AccountRequestsTest, TheInvitationCompletionWithoutPictureHasOnePart)
{
    backend.on("POST", "/api/rest/v4/teacher/invite/complete", ScriptedReply::error(400, 7001, "invitation used"));
    InviteCompleteInfo info { 3, "Ann", "pw" };
    CMErrorPtr error;
    EXPECT_FALSE(manager.completeInvitedParentMessageWithCompleteInfo(info, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "invitation used");
    auto request = backend.lastRequest();
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "userInfo");
    // Both sides are parsed JSON, so the order of the keys does not matter in this comparison, in
    // contrast to the request tables.
    EXPECT_EQ(nlohmann::json::parse(request.parts[0].content), (nlohmann::json { { "inviteId", 3 }, { "displayName", "Ann" }, { "password", "pw" } }));
}

// Covers which session key is used: nullopt falls back to the key of the signed-in account, while
// a given key such as "K&2" takes its place and is sent as K%262.
TEST_F(AccountRequestsTest, SchoolRequestsGoOutAsSpecified)
{
    // Numeric arguments are translated or placed in the path: range 1 becomes dataRange=week, and
    // removeTeacher(5, 9) puts class 9 before teacher 5, the reverse of the argument order.
    const AccountWireCase cases[] = {
        { "class list with the held key", [](CloudManager& m) { return m.requestGetClassesWithSessionkey(std::nullopt, nullptr).has_value(); },
          "GET", "/api/rest/v3/school/class/list?sessionKey=SK%201", "" },
        { "class list with a given key", [](CloudManager& m) { return m.requestGetClassesWithSessionkey("K&2", nullptr).has_value(); },
          "GET", "/api/rest/v3/school/class/list?sessionKey=K%262", "" },
        { "remove teacher 5 from class 9", [](CloudManager& m) { return m.removeTeacher(5, 9, std::nullopt); }, "DELETE",
          "/api/rest/v3/school/class/9/remove/5?sessionKey=SK%201", "" },
        { "rename", [](CloudManager& m) { return m.modifyClassName("大一班", 3, 1, 9, nullptr); }, "POST",
          "/api/rest/v3/school/class/9/edit?sessionKey=SK%201", R"({"className":"大一班","type":3,"status":1})" },
        { "rename with a given key", [](CloudManager& m) { return m.modifyClassName("大一班", 3, 1, 9, nullptr, "K&2"); }, "POST",
          "/api/rest/v3/school/class/9/edit?sessionKey=K%262", R"({"className":"大一班","type":3,"status":1})" },
        { "single class", [](CloudManager& m) { return m.createClassWithClassName("New", 7, std::nullopt) != nullptr; }, "PUT",
          "/api/rest/v3/school/class/single/create?sessionKey=SK%201", R"({"className":"New","classType":"RECRUIT"})" },
        { "teachers without class", [](CloudManager& m) { return m.getTeaherListNOTHaveClassWithSessionKey(std::nullopt, nullptr).has_value(); },
          "GET", "/api/rest/v1/relation/school/noclass_teachers?sessionKey=SK%201", "" },
        { "delete teacher", [](CloudManager& m) { return m.deleteTeacherNotHaveClassWithTeacherId(8, std::nullopt, nullptr); }, "DELETE",
          "/api/rest/v3/school/teacher/delete/8?sessionKey=SK%201", "" },
        { "weekly attendance", [](CloudManager& m) { return m.requestGetClassCheckWithDataRange(1).has_value(); }, "GET",
          "/api/rest/v3/school/checked?dataRange=week&sessionKey=SK%201", "" },
        { "reward detail", [](CloudManager& m) { return m.requestGetTeacherCurrencyWithCreateTime(1700, 9).has_value(); }, "GET",
          "/api/rest/v3/school/class/9/currency/detail?minDateTime=1700&sessionKey=SK%201", "" },
    };
    // Each verb gets a reply that its calls count as success: an empty array for the lists, "ok"
    // for the flags, and an object from which the new class can be built. An empty list still has
    // a value, so those entries return true.
    backend.on("GET", "*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("DELETE", "*", ScriptedReply::text("ok"));
    backend.on("POST", "*", ScriptedReply::text("ok"));
    backend.on("PUT", "*", ScriptedReply::json({ { "id", 77 }, { "className", "New" } }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        EXPECT_TRUE(c.call(manager));
        ASSERT_EQ(backend.requestCount(), 1u);
        auto request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(unsignedTarget(request.target), c.target);
        if (*c.body) {
            EXPECT_EQ(orderedBody(request), c.body);
        }
    }
}

// For these calls a 2xx status is not enough. A reply of {"done":true} or "later" gives false with
// no error set, so a caller must look at the returned flag and cannot take a null error as
// success.
TEST_F(AccountRequestsTest, OkFlagsNeedTheTextOk)
{
    backend.on("DELETE", "/api/rest/v3/school/class/9/delete", ScriptedReply::json({ { "done", true } }));
    CMErrorPtr error;
    EXPECT_FALSE(manager.deleteClassWithClassId(9, std::nullopt, &error));
    EXPECT_FALSE(error);
    backend.on("POST", "/api/rest/v4/teacher/invite/respond/3/7/accept", ScriptedReply::text("ok"));
    EXPECT_TRUE(manager.invitedParentRespondWithSchoolId(3, 7, "accept", nullptr));
    // The same path and arguments now get another text, so the changed result can come only from
    // the reply.
    backend.on("POST", "/api/rest/v4/teacher/invite/respond/3/7/accept", ScriptedReply::text("later"));
    EXPECT_FALSE(manager.invitedParentRespondWithSchoolId(3, 7, "accept", &error));
    EXPECT_FALSE(error);
}

// Traced through: the kinds arrive as 2, 3, 2, 4. Class 1 opens group 2, class 2 opens group 3,
// class 3 joins group 2, and class 4 opens group 4. This leaves three groups, with classes 1 and 3
// together in their order of arrival.
TEST_F(AccountRequestsTest, StatisticsAreGroupedByKindInOrderOfFirstAppearance)
{
    backend.on("GET", "/api/rest/v3/school/currency",
               ScriptedReply::json({ { { "classId", 1 }, { "type", 2 } }, { { "classId", 2 }, { "type", 3 } },
                                     { { "classId", 3 }, { "type", 2 } }, { { "classId", 4 }, { "type", 4 } } }));
    // Range 2 must go out as the word month.
    auto groups = manager.requestGetClassCurrencyWithDataRange(2);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3u);
    EXPECT_EQ((*groups)[0]->type, 2);
    ASSERT_EQ((*groups)[0]->currencyArray.size(), 2u);
    EXPECT_EQ((*groups)[0]->currencyArray[0]->classId, 1);
    EXPECT_EQ((*groups)[0]->currencyArray[1]->classId, 3);
    EXPECT_EQ((*groups)[1]->type, 3);
    EXPECT_EQ((*groups)[2]->type, 4);
    EXPECT_EQ(backend.lastRequest().queryValue("dataRange"), "month");

    // An empty array is a valid answer and gives an empty list of groups. It must stay distinct
    // from nullopt, which the ASSERT below would catch.
    backend.on("GET", "/api/rest/v3/school/currency", ScriptedReply::json(nlohmann::json::array()));
    auto empty = manager.requestGetClassCurrencyWithDataRange(0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The stored update time works as a version mark. The first reply saves 321 along with the page,
// the next request sends 321 back, and an empty object in return means that nothing is newer.
TEST_F(AccountRequestsTest, TheOverviewPageIsStoredOnlyWhenItChanged)
{
    DBManager& db = DBManager::sharedInstance();
    backend.on("GET", "/api/rest/v3/school/index", ScriptedReply::json({ { "classNumber", 6 }, { "updateTime", 321 } }));
    auto page = manager.requestGetSchoolIndex(nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->classNumber, 6);
    EXPECT_EQ(db.getLongInformationItem(KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME), 321);
    // Keeps the cached text as it was after the first fetch, to prove later that the empty reply
    // has not overwritten it.
    std::string cached = db.getInformationItem(KEY_SCHOOLMASTERFIRSTPAHE_CACHE, "");

    backend.on("GET", "/api/rest/v3/school/index", ScriptedReply::json(nlohmann::json::object()));
    CMErrorPtr error;
    // Null without an error is the "unchanged" result. A caller has to treat it as a reason to go
    // on showing the cached page, not as a failure.
    EXPECT_FALSE(manager.requestGetSchoolIndex(&error));
    EXPECT_FALSE(error);
    EXPECT_EQ(backend.lastRequest().queryValue("updateTime"), "321");
    EXPECT_EQ(db.getLongInformationItem(KEY_SCHOOLMASTERFIRSTPAGE_UPDATETIME), 321);
    EXPECT_EQ(db.getInformationItem(KEY_SCHOOLMASTERFIRSTPAHE_CACHE, ""), cached);
}

// A dropped connection gives nullopt but leaves the error null, so the missing value is the only
// sign of failure. The fixture has an account signed in, so the absent sessionKey comes from the
// call itself and not from the lack of a key.
TEST_F(AccountRequestsTest, KindergartenRegistrationWithoutReplyGivesNothing)
{
    backend.on("PUT", "/api/rest/v3/school/create", ScriptedReply::dropped());
    CMErrorPtr error;
    EXPECT_EQ(manager.createKindergartenWithSchoolRegister({ { "schoolName", "Sun" } }, &error), std::nullopt);
    EXPECT_FALSE(error);
    EXPECT_FALSE(backend.lastRequest().queryValue("sessionKey")) << "the head has no account yet";

    backend.on("PUT", "/api/rest/v3/school/create", ScriptedReply::text("SCHOOL-9"));
    EXPECT_EQ(manager.createKindergartenWithSchoolRegister({ { "schoolName", "Sun" }, { "verificationCode", "1234" } }, &error), "SCHOOL-9");
    EXPECT_EQ(backend.lastRequest().jsonBody().value("verificationCode", ""), "1234") << "the body still goes out as JSON";
}

TEST_F(AccountRequestsTest, VersionChecksCarryTheTimeInMilliseconds)
{
    auto recorder = std::make_shared<EventRecorder>();
    manager.addDelegate(recorder);
    backend.on("GET", "/api/rest/version", ScriptedReply::json({ { "version", "3.1" }, { "revision", "310" } }));
    // Taken before the first call, this is the lower bound for the time in the request. A value in
    // seconds would be about a thousand times smaller and fail that bound; the margin of one
    // millisecond allows for rounding.
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    manager.asyncCheckNewVersion();
    ASSERT_TRUE(recorder->waitFor("didCheckNewVersion"));
    // Two checks within the same millisecond would carry the same t. The pause makes the final
    // comparison of the two values meaningful.
    std::this_thread::sleep_for(5ms);
    manager.asyncCheckNewVersion();
    ASSERT_TRUE(recorder->waitFor("didCheckNewVersion", 2));

    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("platform"), "ios");
    EXPECT_EQ(requests[0].queryValue("userType"), "1");
    EXPECT_FALSE(requests[0].queryValue("sessionKey"));
    // A missing t turns into 0 and fails the range check below, where std::stoll on an empty
    // string would throw instead.
    int64_t t = std::stoll(requests[0].queryValue("t").value_or("0"));
    EXPECT_GE(t, before - 1);
    EXPECT_LT(t, before + 60'000) << "milliseconds, not seconds";
    EXPECT_NE(requests[0].queryValue("t"), requests[1].queryValue("t"));

    CMErrorPtr error;
    // The blocking variant returns the version directly instead of raising an event. It runs after
    // the list of requests was copied, so it does not disturb the count of two.
    auto version = manager.checkNewVersionWithError(&error);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->revision, "310");
}

// Adds a replaceable picture download and a virtual clock to the signed-in fixture, so a test
// decides for each advert whether its picture arrives.
class LaunchAdvertTest : public AccountRequestsTest {
protected:
    void SetUp() override
    {
        AccountRequestsTest::SetUp();
        // The second the advert's chain is given passes on a virtual clock,
        // so the test never waits for it in real time.
        platform::VirtualClock::install();
        // The hook ignores the address and returns whatever servePicture() set last. It takes the
        // lock because a download may run on a different thread from the test.
        platform::ImageLoader::shared().setFetch([this](const std::string&) -> std::optional<platform::ImageBytes> {
            std::lock_guard lock(m_mutex);
            return m_picture;
        });
    }

    void TearDown() override
    {
        // The base teardown runs first, so that remaining work finishes while the virtual clock is
        // still in place; only then is the clock taken off the main loop.
        AccountRequestsTest::TearDown();
        RunLoop::main().setClock(nullptr);
    }

    // Passing nullopt makes each following download fail until another picture is set.
    void servePicture(std::optional<platform::ImageBytes> picture)
    {
        std::lock_guard lock(m_mutex);
        m_picture = std::move(picture);
    }

    // The steps follow the advert's chain: wait until the request has arrived, let the reply be
    // handled, move the main loop on by one second for the delayed step, then drain what that step
    // has started. Checking before the last drain could see the old state.
    void fetchAdvert(const nlohmann::json& reply)
    {
        backend.on("GET", "/api/rest/v4/launchad", ScriptedReply::json(reply));
        size_t before = backend.requestCount();
        manager.asyncGetLaunchADImageMsg();
        ASSERT_TRUE(backend.waitForRequests(before + 1));
        platform::runUntilQuiet(10s);
        RunLoop::main().runFor(1s);
        platform::runUntilQuiet(10s);
    }

    static platform::ImageBytes smallPng()
    {
        // A 2 by 2 image with three bytes per pixel needs 2 * 2 * 3 = 12 bytes, hence the vector
        // of 12. It is encoded as a real PNG so that the loader has something it can decode.
        platform::Image image(2, 2, platform::PixelFormat::Rgb8, std::vector<std::uint8_t>(12, 200));
        return platform::encodePng(image).value();
    }

    std::mutex m_mutex;
    std::optional<platform::ImageBytes> m_picture;
};

// An advert's data and its picture must change together. The four replies build on each other: the
// first stores advert 1, and the later ones show which replies leave it alone and which one
// removes it.
TEST_F(LaunchAdvertTest, AFailedDownloadKeepsThePreviousAdvert)
{
    servePicture(smallPng());
    fetchAdvert({ { "id", 1 }, { "opened", true }, { "picture", "http://img/1.png" }, { "url", "http://page/1" } });
    auto first = LaunchAdResponse::getLaunchADResponse();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->launchADId, 1);
    auto firstPicture = LaunchAdResponse::loadLaunchADImage();
    ASSERT_TRUE(firstPicture);

    // From here on no download succeeds. Advert 2 has valid data, but without its picture both the
    // stored id and the stored image must remain those of advert 1.
    servePicture(std::nullopt);
    fetchAdvert({ { "id", 2 }, { "opened", true }, { "picture", "http://img/2.png" }, { "url", "http://page/2" } });
    auto kept = LaunchAdResponse::getLaunchADResponse();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->launchADId, 1) << "the new advert would have shown the old picture";
    EXPECT_EQ(LaunchAdResponse::loadLaunchADImage(), firstPicture);

    fetchAdvert(nlohmann::json::object());
    EXPECT_EQ(LaunchAdResponse::getLaunchADResponse()->launchADId, 1) << "an empty reply changes nothing";

    // Switching off needs no picture, so this works even though downloads still fail. It differs
    // from the empty reply above, which carries no instruction at all.
    fetchAdvert({ { "id", 3 }, { "opened", false } });
    EXPECT_FALSE(LaunchAdResponse::getLaunchADResponse()) << "an advert switched off is removed";
}

// The time argument ends up in the path: 0 asks for old messages through old/0, and 5, the time of
// the message just received, asks for newer ones through update/5.
TEST_F(AccountRequestsTest, CustomerServiceFetchesAndSends)
{
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0",
               ScriptedReply::json({ { { "content", "hello" }, { "sendTime", 5 } } }));
    auto history = manager.requestGetFeedBackHistoryWithMinSenderTime(0, nullptr);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ((*history)[0]->content, "hello");

    backend.on("GET", "/api/rest/v4/user/feedback/fetch/update/5", ScriptedReply::json(nlohmann::json::array()));
    auto newer = manager.reqestGetUpdataFeedbackWithMaxSenderTime(5, nullptr);
    ASSERT_TRUE(newer);
    // Having no newer messages is a normal result, a list with no entries, and not a missing
    // value.
    EXPECT_TRUE(newer->empty());

    backend.on("PUT", "/api/rest/v4/user/feedback/send", ScriptedReply::json({ { "content", "hi" }, { "sendTime", 9 } }));
    PutFeedBack message;
    message.type = 1;
    message.content = "hi";
    // With no picture given, the message travels as the single part feedbackModel. The test sets
    // no send time, so the 9 in the result is taken from the back end's reply and not from the
    // message passed in.
    auto sent = manager.putFeeBackMsgWithPutFeedBack(message, nullptr, nullptr);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->sendTime, 9);
    auto request = backend.lastRequest();
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "feedbackModel");
    EXPECT_EQ(nlohmann::json::parse(request.parts[0].content)["content"], "hi");
}

}
}
