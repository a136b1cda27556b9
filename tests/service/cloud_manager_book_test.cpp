// The picture-book requests against the fake back end: what goes on the
// wire, what each reply becomes, the lending round and the experience upload.
#include "service/cloud_manager.h"
#include "service/picture_test_support.h"
#include "service/service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/picture_book_records.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Drives the shared CloudManager against a scripted back end and looks at both sides of each
// picture-book call: the request that was recorded and the value or error the caller gets. A test
// scripts its replies first, makes the call, then inspects the recorded requests. Synchronous
// calls report through a return value and an error pointer; their asynchronous twins deliver the
// same pair to a completion, for which the test waits on an atomic flag. The signed-in account,
// the user defaults and the manager are shared across tests, so the fixture and some tests put
// that state in order themselves. This key is the one expected in the sessionKey parameter.
constexpr const char* kBookSessionKey = "BOOK-KEY";

// Signs an account in for the length of one test, since the expected queries carry its session
// key.
class CloudManagerBookTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the account is placed on the manager afterwards, so it is
        // the state the test starts from.
        ServiceTest::SetUp();
        manager.setCurrentAccount(signedInAccount(kBookSessionKey, 7));
    }
    // The manager outlives the fixture, so the account has to be taken off it again. Running the
    // main loop until it is idle then lets completions still queued there finish inside this test
    // instead of during the next one.
    void TearDown() override
    {
        manager.setCurrentAccount(nullptr);
        RunLoop::main().runUntilIdle();
    }

    // Query names in the order sent, without the signature.
    static std::vector<std::string> queryNames(const RecordedRequest& request)
    {
        std::vector<std::string> names;
        // Keeps the sending order, and a name sent twice appears twice, so comparing the result
        // also catches duplicates. The signature is left out so that callers can list just the
        // parameters they mean to check.
        for (const auto& [name, value] : request.query)
            if (name != "sign")
                names.push_back(name);
        return names;
    }

    // A reference to the process-wide instance, not a manager of the test's own: whatever a test
    // changes on it stays until it is undone.
    CloudManager& manager = CloudManager::sharedInstance();
};

// Pins method, path and query of the requests in one table. The order of the parameters is part of
// the expectation, so moving one in the implementation fails here even if its value is right.
TEST_F(CloudManagerBookTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kBookSessionKey;
    // Each row holds a label, the call, and the method, path and query it should produce. The
    // session key comes last except on the service page, where latitude and longitude follow it.
    // An optional parameter is absent when not given: the shorter catalogue overload sends no
    // audiobookOnly, while the longer one sends it even when false, and an empty keyword is
    // dropped although an empty title is sent. Calls with an error parameter get nullptr, so they
    // must also work without a place for the error.
    const std::vector<WireCase> cases {
        { "catalogue", [](CloudManager& m) { m.requestGetBookListByTitle("", 20, nullptr); }, "GET",
          "/api/rest/v4/book/list", { { "title", "" }, { "offset", "20" }, { "sessionKey", key } } },
        { "audio catalogue", [](CloudManager& m) { m.requestGetBookListByTitle("", 0, true, nullptr); }, "GET",
          "/api/rest/v4/book/list",
          { { "title", "" }, { "offset", "0" }, { "audiobookOnly", "true" }, { "sessionKey", key } } },
        { "catalogue not audio only", [](CloudManager& m) { m.requestGetBookListByTitle("a", 3, false, nullptr); },
          "GET", "/api/rest/v4/book/list",
          { { "title", "a" }, { "offset", "3" }, { "audiobookOnly", "false" }, { "sessionKey", key } } },
        { "school books", [](CloudManager& m) { m.requestGetBookListByschoolId(31, "", nullptr); }, "GET",
          "/api/rest/v4/book/31/list", { { "sessionKey", key } } },
        { "school books by keyword", [](CloudManager& m) { m.requestGetBookListByschoolId(31, "熊", nullptr); },
          "GET", "/api/rest/v4/book/31/list", { { "keyword", "熊" }, { "sessionKey", key } } },
        { "detail", [](CloudManager& m) { m.requestGetBookDetailByschoolBookId(55, nullptr); }, "GET",
          "/api/rest/v4/book/55/detailed", { { "sessionKey", key } } },
        { "electronic pages", [](CloudManager& m) { m.requestGetElectronicBookByBookId(55, nullptr); }, "GET",
          "/api/rest/v4/book/55/electronic", { { "sessionKey", key } } },
        { "play info", [](CloudManager& m) { m.requestGetBookPlayInfoByBookId(55, nullptr); }, "GET",
          "/api/rest/v4/book/55/playinfo", { { "sessionKey", key } } },
        { "experiences", [](CloudManager& m) { m.requestGetBookCommentListByschoolBookId(55, 901, nullptr); }, "GET",
          "/api/rest/v4/book/55/reply", { { "minDataId", "901" }, { "sessionKey", key } } },
        { "like", [](CloudManager& m) { m.postLikeBookCommentByreplyId(901, nullptr); }, "POST",
          "/api/rest/v4/book/reply/901/like", { { "sessionKey", key } } },
        { "delete experience", [](CloudManager& m) { (void)m.postDeleteBookCommentByreplyId(901, nullptr); }, "DELETE",
          "/api/rest/v4/book/reply/901/delete", { { "sessionKey", key } } },
        { "service page", [](CloudManager& m) { m.RequestGetPictureBookServiceBySchoolId(31, nullptr); }, "GET",
          "/api/rest/v4/book/31/service",
          { { "sessionKey", key }, { "latitude", "0.000000" }, { "longitude", "0.000000" } } },
        { "share key", [](CloudManager& m) { m.requestPictrueBookSharePublicKey(55); }, "PUT",
          "/api/rest/v1/share/book/55", { { "sessionKey", key } } },
        { "lookup by isbn", [](CloudManager& m) { m.requestGetBookListByISBN("9787530", nullptr); }, "GET",
          "/api/rest/v4/book/borrow", { { "isbn", "9787530" }, { "sessionKey", key } } },
        { "borrow by book", [](CloudManager& m) { m.putBorrowBookByBookId(12, 340, nullptr); }, "PUT",
          "/api/rest/v4/book/12/borrow/340", { { "sessionKey", key } } },
        { "borrow by isbn", [](CloudManager& m) { m.putBorrowBookByChildId(12, "9787530", nullptr); }, "PUT",
          "/api/rest/v4/book/12/borrow", { { "isbn", "9787530" }, { "sessionKey", key } } },
        { "return by history", [](CloudManager& m) { (void)m.postReturnBookByChildIdAndHistoryId(12, 812, nullptr); },
          "POST", "/api/rest/v4/book/12/812/return", { { "sessionKey", key } } },
        { "return by isbn", [](CloudManager& m) { (void)m.postReturnBorrowBookByChildId(12, "9787530", nullptr); }, "POST",
          "/api/rest/v4/book/12/return", { { "isbn", "9787530" }, { "sessionKey", key } } },
        { "loss", [](CloudManager& m) { (void)m.postLostBorrowBookByHistoryId(812, nullptr); }, "POST",
          "/api/rest/v4/book/812/losed", { { "sessionKey", key } } },
        { "child history", [](CloudManager& m) { m.requestGetChildBorrowHistoryByChildId(12, 0, nullptr); }, "GET",
          "/api/rest/v4/book/12/history", { { "minDataId", "0" }, { "sessionKey", key } } },
        { "school history", [](CloudManager& m) { m.requestGetChildBorrowHistoryBySchoolId(31, 0, nullptr); }, "GET",
          "/api/rest/v4/book/31/other/history", { { "minDataId", "0" }, { "sessionKey", key } } },
        { "class memberships", [](CloudManager& m) { m.requestGetClassChildVipByClassId(4, nullptr); }, "GET",
          "/api/rest/v4/book/4/vips", { { "sessionKey", key } } },
        { "invite", [](CloudManager& m) { (void)m.putInviteBookVipByChildId(12, nullptr); }, "PUT",
          "/api/rest/v4/book/invite/12", { { "sessionKey", key } } },
        { "membership", [](CloudManager& m) { m.requestGetVipChildInfoByChildId(12, nullptr); }, "GET",
          "/api/rest/v4/book/vip/12/myinfo", { { "sessionKey", key } } },
        { "membership order", [](CloudManager& m) { m.requestGetBookVipPayInfoByChildId(12, nullptr); }, "GET",
          "/api/rest/v4/book/vip/12/payinfo", { { "sessionKey", key } } },
        { "parent wish", [](CloudManager& m) { (void)m.PutParentwishborrowBorrowBookByChildId(12, 340, nullptr); }, "PUT",
          "/api/rest/v4/book/wishborrow/12/340", { { "sessionKey", key } } },
        { "teacher recommendation", [](CloudManager& m) { (void)m.PutTeacherRecommandBookByBookId(340, 12, nullptr); },
          "PUT", "/api/rest/v4/book/recm/340/12", { { "sessionKey", key } } },
    };
    // No stored location: the service page asks at zero.
    platform::UserDefaults::standard().removeObjectForKey("kLocation_Latitude");
    // The location test below writes the same two keys to the standard defaults. Removing both
    // makes the expected 0.000000 independent of the order in which the tests run.
    platform::UserDefaults::standard().removeObjectForKey("kLocation_Longitude");
    // One wildcard reply per method is enough, as the results are discarded and just the requests
    // count. A body need not have the shape a call expects, so even the detail call receives an
    // empty array here.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/*", ScriptedReply::json({ { "id", 1 } }));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::text("ok"));

    // No body is expected for any row, PUT and POST included: these calls put their arguments into
    // the path and the query.
    expectWire(backend, manager, cases, WireBody::None);
}

// Sends one awkward text through each call that takes a title, keyword or ISBN, and checks that it
// comes back unchanged once the query is decoded.
TEST_F(CloudManagerBookTest, TypedTextsArriveIntactInTheQuery)
{
    // The replies are the least each method needs: an empty list for the lookups, an empty object
    // for the borrowing, plain text for the return.
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/v4/book/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("POST", "/api/rest/v4/book/*", ScriptedReply::text("ok"));
    // Every part has a purpose. An unescaped & would start a second sessionKey, a # would cut the
    // address off at a fragment, and a + could be read as a space. The literal %26 must itself be
    // escaped, or it would decode to &. The Chinese characters need to survive as UTF-8.
    const std::string typed = "小熊&sessionKey=x#1 +%26?/";

    struct TypedCase {
        const char* name;
        // The query parameter in which the text should arrive; it differs between the calls.
        const char* field;
        std::function<void(CloudManager&)> call;
    };
    // Both title overloads are listed because each must escape the text. The lambdas refer to the
    // text above, which lives as long as the table does.
    const std::vector<TypedCase> cases {
        { "title", "title", [&](CloudManager& m) { m.requestGetBookListByTitle(typed, 0, nullptr); } },
        { "audio title", "title", [&](CloudManager& m) { m.requestGetBookListByTitle(typed, 0, true, nullptr); } },
        { "keyword", "keyword", [&](CloudManager& m) { m.requestGetBookListByschoolId(1, typed, nullptr); } },
        { "lookup isbn", "isbn", [&](CloudManager& m) { m.requestGetBookListByISBN(typed, nullptr); } },
        { "borrow isbn", "isbn", [&](CloudManager& m) { m.putBorrowBookByChildId(1, typed, nullptr); } },
        { "return isbn", "isbn", [&](CloudManager& m) { (void)m.postReturnBorrowBookByChildId(1, typed, nullptr); } },
    };
    for (const TypedCase& c : cases) {
        // Starts each row from an empty record, so the count of one below belongs to this call
        // alone.
        backend.clearRequests();
        c.call(manager);

        // An assertion rather than an expectation: if nothing was sent, there is no last request
        // to examine.
        ASSERT_EQ(backend.requestCount(), 1u) << c.name;
        RecordedRequest request = backend.lastRequest();
        // The comparison is with the original text, so both missing and doubled escaping show up
        // as a difference.
        EXPECT_EQ(request.queryValue(c.field), typed) << c.name;
        EXPECT_EQ(request.queryValue("sessionKey"), kBookSessionKey) << c.name << ": the text must not add a key";
        // Looks at the raw target, because a bare # there would end the query for any standard URL
        // parser.
        EXPECT_EQ(request.target.find('#'), std::string::npos) << c.name;
        // The signature has to match the query as it was sent; signing a differently escaped form
        // of the text would fail here.
        EXPECT_TRUE(request.signatureValid) << c.name;
    }
}

// The counterpart of the zero location in the table above: stored coordinates go into the query
// with six decimals.
TEST_F(CloudManagerBookTest, ServicePageCarriesTheStoredLocation)
{
    backend.on("GET", "/api/rest/v4/book/31/service", ScriptedReply::json({ { "title", "绘本馆" }, { "btnStatus", 2 } }));
    // Both values are exact in binary floating point, so they print as 31.250000 and 121.500000. A
    // float such as 121.4f would come out as 121.400002, which makes an arbitrary coordinate a
    // poor choice here.
    platform::UserDefaults::standard().setFloat("kLocation_Latitude", 31.25f);
    platform::UserDefaults::standard().setFloat("kLocation_Longitude", 121.5f);

    CMErrorPtr error;
    auto service = manager.RequestGetPictureBookServiceBySchoolId(31, &error);

    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.queryValue("latitude"), "31.250000");
    EXPECT_EQ(request.queryValue("longitude"), "121.500000");
    // Stops before the fields are read, since a missing result is a null pointer.
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->title, "绘本馆");
    EXPECT_EQ(service->btnStatus, 2);
    EXPECT_EQ(error, nullptr);
}

// One scripted reply and what a flag-returning call should make of it.
struct OutcomeCase {
    const char* name;
    ScriptedReply reply;
    bool success;         // what the call reported
    // Whether the caller's error pointer is non-null afterwards; on success it has to end up null.
    bool errorExpected;
    // Compared just when there is an error, so it stays empty in the successful rows.
    std::string errorText;
};

// Calls that answer with a bool judge by the HTTP status alone. A 200 counts as success even if
// its body says otherwise, so callers learn nothing from the flag about the content of the reply.
TEST_F(CloudManagerBookTest, FlagsFollowTheStatusWhateverTheBodySays)
{
    // The first three rows are successes with a contradicting, a meaningless and an absent body.
    // The last two are failures: the structured refusal passes its text on, while the plain body
    // of the 500 does not become error text, so boom is not expected anywhere.
    const std::vector<OutcomeCase> cases {
        { "200 reporting failure", ScriptedReply::json({ { "success", false } }), true, false, "" },
        { "plain no", ScriptedReply::text("no"), true, false, "" },
        { "204", ScriptedReply::noContent(), true, false, "" },
        { "refused", ScriptedReply::error(400, 7003, "已借出"), false, true, "已借出" },
        { "server error", ScriptedReply::text("boom", 500), false, true, "" },
    };
    using Flag = std::function<bool(CloudManager&, CMErrorPtr*)>;
    // The method beside each call must be the one it really uses, because the reply is scripted
    // for that method. Between them the rows cover POST, PUT and DELETE.
    const std::vector<std::pair<std::string, Flag>> flags {
        { "POST", [](CloudManager& m, CMErrorPtr* e) { return m.postReturnBookByChildIdAndHistoryId(12, 812, e); } },
        { "POST", [](CloudManager& m, CMErrorPtr* e) { return m.postLostBorrowBookByHistoryId(812, e); } },
        { "PUT", [](CloudManager& m, CMErrorPtr* e) { return m.putInviteBookVipByChildId(12, e); } },
        { "DELETE", [](CloudManager& m, CMErrorPtr* e) { return m.postDeleteBookCommentByreplyId(9, e); } },
    };
    for (const OutcomeCase& c : cases) {
        for (const auto& [method, flag] : flags) {
            // The same path is scripted again for every combination, so the earlier reply has to
            // go first or it could answer in place of the new one.
            backend.clearScript();
            backend.on(method, "/api/rest/v4/book/*", c.reply);
            // Begins with an error already present. A successful call must therefore clear the
            // pointer; one that merely left it alone would fail the check below.
            CMErrorPtr error = std::make_shared<CMError>();

            EXPECT_EQ(flag(manager, &error), c.success) << c.name << " " << method;
            ASSERT_EQ(error != nullptr, c.errorExpected) << c.name << " " << method;
            if (error) {
                EXPECT_EQ(error->errorInfo, c.errorText) << c.name << " " << method;
            }
        }
    }
}

// Separates three outcomes of a list call: an empty list, no list without an error, and no list
// with an error. It then checks which calls pass the service's text on and which withhold it.
TEST_F(CloudManagerBookTest, ListsNeedAnArrayAndFailuresCarryTheirOwnText)
{
    backend.on("GET", "/api/rest/v4/book/borrow", ScriptedReply::json(nlohmann::json::array()));
    CMErrorPtr error;
    auto none = manager.requestGetBookListByISBN("9787530", &error);
    ASSERT_TRUE(none.has_value()) << "an ISBN the school lacks is an empty list, not a failure";
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(error, nullptr);

    backend.clearScript();
    // A single object where an array belongs. The call returns no value but sets no error, so a
    // caller that tests just the error would miss this case.
    backend.on("GET", "/api/rest/v4/book/borrow", ScriptedReply::json({ { "bookId", 1 } }));
    EXPECT_FALSE(manager.requestGetBookListByISBN("9787530", &error).has_value());
    EXPECT_EQ(error, nullptr) << "a dictionary where a list belongs is no error";

    // Lists, the detail, the play information and the memberships report
    // failures without text; the electronic pages and the lending desk's
    // changes carry the service's.
    backend.clearScript();
    // The wildcard also matches deeper paths such as /api/rest/v4/book/5/detailed, so one reply
    // per method serves the whole table.
    backend.on("GET", "/api/rest/v4/book/*", ScriptedReply::error(403, 7002, "无权限"));
    backend.on("PUT", "/api/rest/v4/book/*", ScriptedReply::error(403, 7002, "无权限"));
    using Failing = std::function<bool(CloudManager&, CMErrorPtr*)>;
    // The calls return different types, so each lambda reduces its result to whether there is one:
    // has_value for lists, a null comparison for single records. The last column is the text the
    // error should carry, empty where the service's wording is withheld.
    const std::vector<std::tuple<const char*, Failing, std::string>> cases {
        { "catalogue", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetBookListByTitle("", 0, e).has_value(); }, "" },
        { "detail", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetBookDetailByschoolBookId(5, e) != nullptr; }, "" },
        { "play info", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetBookPlayInfoByBookId(5, e) != nullptr; }, "" },
        { "membership", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetVipChildInfoByChildId(5, e) != nullptr; }, "" },
        { "order", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetBookVipPayInfoByChildId(5, e) != nullptr; }, "" },
        { "class", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetClassChildVipByClassId(5, e).has_value(); }, "" },
        { "electronic", [](CloudManager& m, CMErrorPtr* e) { return m.requestGetElectronicBookByBookId(5, e) != nullptr; },
          "无权限" },
        { "service page",
          [](CloudManager& m, CMErrorPtr* e) { return m.RequestGetPictureBookServiceBySchoolId(5, e) != nullptr; }, "无权限" },
        { "borrow", [](CloudManager& m, CMErrorPtr* e) { return m.putBorrowBookByBookId(1, 2, e) != nullptr; }, "无权限" },
    };
    for (const auto& [name, call, text] : cases) {
        // A fresh pointer for each row, so an error left by the previous call cannot pass for this
        // one's.
        CMErrorPtr failure;
        EXPECT_FALSE(call(manager, &failure)) << name;
        ASSERT_NE(failure, nullptr) << name;
        EXPECT_EQ(failure->httpStatus, 403) << name;
        // Status and service code arrive even when the text is withheld, so a screen can still
        // tell the failures apart.
        EXPECT_EQ(failure->serviceStatus, 7002) << name;
        EXPECT_EQ(failure->errorInfo, text) << name;
    }
}

// Both calls hand the body of the reply to the caller as a string, and give no value when it is
// not plain text or the request fails.
TEST_F(CloudManagerBookTest, LikeAndShareKeyAreThePlainTextAnswer)
{
    backend.on("POST", "/api/rest/v4/book/reply/9/like", ScriptedReply::text("ok"));
    // An object instead of text yields no value, yet the error stays null, just as with the lists
    // above.
    backend.on("POST", "/api/rest/v4/book/reply/10/like", ScriptedReply::json({ { "likeCount", 3 } }));
    CMErrorPtr error;
    EXPECT_EQ(manager.postLikeBookCommentByreplyId(9, &error), "ok");
    EXPECT_EQ(manager.postLikeBookCommentByreplyId(10, &error), std::nullopt);
    EXPECT_EQ(error, nullptr);

    backend.on("PUT", "/api/rest/v1/share/book/55", ScriptedReply::text("Ab3xY"));
    EXPECT_EQ(manager.requestPictrueBookSharePublicKey(55), "Ab3xY");

    // A failed share key still reaches the screen, which opens the panel
    // without one.
    backend.clearScript();
    backend.on("PUT", "/api/rest/v1/share/book/55", ScriptedReply::error(500, 1, "x"));
    std::atomic<bool> done { false };
    // Starts with a value, so finding none afterwards proves that the completion ran and delivered
    // the failure.
    std::optional<std::string> key = "unset";
    // The completion refers to locals of this test, so the wait below must finish before they go
    // out of scope.
    manager.requestPictrueBookSharePublicKey(55, [&](std::optional<std::string> value) {
        key = std::move(value);
        done = true;
    });
    waitFor(done);
    EXPECT_EQ(key, std::nullopt);
}

// Looks a book up, borrows it, returns it and then reports it lost, with each step taking its ids
// from the reply before. An id that was parsed wrongly would lead to an address with no scripted
// answer.
TEST_F(CloudManagerBookTest, LendingRoundThroughTheAsynchronousTwins)
{
    // The extra pair of braces makes the body an array holding one object; a lookup answered with
    // a bare object would give no list.
    backend.on("GET", "/api/rest/v4/book/borrow",
               ScriptedReply::json({ { { "bookId", 340 }, { "title", "猜猜我有多爱你" }, { "isbn", "9787533256463" } } }));
    backend.on("PUT", "/api/rest/v4/book/12/borrow/340",
               ScriptedReply::json({ { "id", 812 }, { "childId", 12 }, { "bookId", 340 }, { "status", "BORROWED" } }));
    backend.on("POST", "/api/rest/v4/book/12/812/return", ScriptedReply::text("ok"));
    // The loss is refused because the book is already back, which gives the round one failing step
    // as well.
    backend.on("POST", "/api/rest/v4/book/812/losed", ScriptedReply::error(409, 7010, "已归还"));

    // One flag serves all four steps. It has to be lowered before each new call, or the next wait
    // would return at once with the old result.
    std::atomic<bool> done { false };
    OptionalRecordList<PictureBook> found;
    manager.asyncRequestGetBookListByISBN("9787533256463", [&](OptionalRecordList<PictureBook> books, CMErrorPtr) {
        // Completions are expected on the main thread, where screens may use the result directly.
        EXPECT_TRUE(RunLoop::main().isCurrentThread());
        found = std::move(books);
        done = true;
    });
    waitFor(done);
    // Checks for exactly one book before front() is used on the list.
    ASSERT_TRUE(found && found->size() == 1);

    done = false;
    std::shared_ptr<BorrowBookHistory> borrowing;
    // Takes 340 from the lookup, which together with child 12 gives
    // /api/rest/v4/book/12/borrow/340.
    manager.asyncPutBorrowBookByBookId(12, found->front()->bookId,
                                       [&](std::shared_ptr<BorrowBookHistory> history, CMErrorPtr error) {
                                           borrowing = std::move(history);
                                           EXPECT_EQ(error, nullptr);
                                           done = true;
                                       });
    waitFor(done);
    ASSERT_NE(borrowing, nullptr);
    EXPECT_EQ(borrowing->historyId, 812);
    EXPECT_EQ(borrowing->status, "BORROWED");

    done = false;
    // Starts as the opposite of the expected outcome, so the check cannot pass unless the
    // completion stored its flag. The loss further down starts at true for the same reason.
    bool returned = false;
    // Child 12 and history 812 from the borrowing reply form the path
    // /api/rest/v4/book/12/812/return.
    manager.asyncPostReturnBookByChildIdAndHistoryId(borrowing->childId, borrowing->historyId,
                                                     [&](bool flag, CMErrorPtr) {
                                                         returned = flag;
                                                         done = true;
                                                     });
    waitFor(done);
    EXPECT_TRUE(returned);

    done = false;
    bool lost = true;
    CMErrorPtr lossError;
    manager.asyncPostLostBorrowBookByHistoryId(borrowing->historyId, [&](bool flag, CMErrorPtr error) {
        lost = flag;
        lossError = std::move(error);
        done = true;
    });
    waitFor(done);
    EXPECT_FALSE(lost);
    // Must hold before the text is read through the pointer.
    ASSERT_NE(lossError, nullptr);
    EXPECT_EQ(lossError->errorInfo, "已归还");

    // Without a completion the request still goes out.
    backend.clearRequests();
    // Uses 813 instead of 812, so the recorded path cannot be confused with the earlier report. No
    // completion signals the end here, so the test waits for the request to arrive.
    manager.asyncPostLostBorrowBookByHistoryId(813, nullptr);
    EXPECT_TRUE(backend.waitForRequests(1));
    EXPECT_EQ(backend.lastRequest().path, "/api/rest/v4/book/813/losed");
}

// Pages through a history as a screen would: the id of the last entry shown is the cursor of the
// next request, and an empty page ends the list.
TEST_F(CloudManagerBookTest, HistoryPagesFollowTheLastHistoryId)
{
    // Two replies on the same route are served in the order they were added: first a page with 830
    // and 812, then an empty one.
    backend.on("GET", "/api/rest/v4/book/12/history",
               ScriptedReply::json({ { { "id", 830 }, { "bookName", "一" } }, { { "id", 812 }, { "bookName", "二" } } }));
    backend.on("GET", "/api/rest/v4/book/12/history", ScriptedReply::json(nlohmann::json::array()));

    RecordList<BorrowBookHistory> shown;
    // Zero asks for the first page.
    int64_t cursor = 0;
    bool ended = false;
    // The limit of three keeps a list that never ends from looping for ever. Two rounds are
    // expected, so a third would show up in the request count.
    for (int page = 0; page < 3 && !ended; ++page) {
        std::atomic<bool> done { false };
        manager.asyncrequestGetChildBorrowHistoryByChildId(12, cursor, [&](OptionalRecordList<BorrowBookHistory> list, CMErrorPtr) {
            ASSERT_TRUE(list.has_value());
            // Has to be decided from the page just received; the collected list is not empty after
            // the first round.
            ended = list->empty();
            shown.insert(shown.end(), list->begin(), list->end());
            done = true;
        });
        waitFor(done);
        // The guard protects back() on an empty list. After the first page the cursor is 812, the
        // last id rather than the highest; the empty page leaves it there.
        if (!shown.empty())
            cursor = shown.back()->historyId;
    }

    std::vector<RecordedRequest> requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u) << "an empty page ends the list";
    EXPECT_EQ(requests[0].queryValue("minDataId"), "0");
    // Confirms that the cursor came from the last entry of the first page: 830 here would fetch
    // part of the list again.
    EXPECT_EQ(requests[1].queryValue("minDataId"), "812");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->bookName, "一");
}

// Follows an upload down to its parts: the record as JSON first, then the pictures as JPEG,
// reduced in size where needed.
TEST_F(CloudManagerBookTest, ExperienceUploadSendsTheRecordAndUpToThreeScaledPictures)
{
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::text("ok"));
    PictureBookReply experience;
    experience.bookId = 55;
    experience.content = "孩子很喜欢 & 读了三遍";

    CMErrorPtr error;
    // Four pictures are passed on purpose, one more than is sent. Surplus ones are left out
    // without failing the call, so a caller that wants to tell the user must check the number
    // itself.
    ASSERT_TRUE(manager.postSaveBookCommentByreplyInfo(
        experience, { picture(1000, 3000), picture(500, 400), picture(640, 10), picture(700, 700) }, &error));

    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    // The content of the experience belongs in the body; the query carries just the session key
    // and the signature.
    EXPECT_EQ(queryNames(request), std::vector<std::string> { "sessionKey" });
    EXPECT_TRUE(request.signatureValid);
    // The parts mean something only if the body could be split, so this and the count are
    // assertions that guard the indexing below.
    ASSERT_TRUE(request.multipartValid);
    ASSERT_EQ(request.parts.size(), 4u) << "the record and three pictures; the fourth is not sent";
    EXPECT_EQ(request.parts[0].name, "pictureBookReply");
    // Parsing the part and comparing fields keeps the test free of the key order in the JSON.
    nlohmann::json record = nlohmann::json::parse(request.parts[0].content);
    EXPECT_EQ(record["bookId"], 55);
    EXPECT_EQ(record["content"], experience.content);
    EXPECT_NE(request.parts[0].content.find('\n'), std::string::npos) << "the record goes pretty-printed";

    // A picture is scaled so that its longer side is at most 640, keeping its proportions. For
    // 1000 by 3000 the width becomes 1000 * 640 / 3000, about 213. The other two already fit and
    // keep their size: nothing is enlarged, and a side of exactly 640 is left alone.
    const std::vector<std::tuple<std::string, int, int>> expected {
        { "firstPicture", 213, 640 },
        { "secondPicture", 500, 400 },
        { "thirdPicture", 640, 10 },
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [name, width, height] = expected[i];
        // The offset of one skips the record, which is part 0.
        EXPECT_EQ(request.parts[i + 1].name, name);
        platform::ImageInfo info = partImage(request.parts[i + 1]);
        EXPECT_EQ(info.format, platform::ImageFormat::Jpeg) << name;
        // One pixel of tolerance allows 213.3 to be rounded either way.
        EXPECT_NEAR(info.width, width, 1) << name;
        EXPECT_NEAR(info.height, height, 1) << name;
    }

    backend.clearRequests();
    // Pictures are optional: an empty list sends the record alone, with no empty picture parts.
    ASSERT_TRUE(manager.postSaveBookCommentByreplyInfo(experience, {}, &error));
    request = backend.lastRequest();
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "pictureBookReply");
}

// The asynchronous upload reports a refusal through both of its arguments: a false flag and an
// error with the service's own wording, which a screen can show as it is.
TEST_F(CloudManagerBookTest, ExperienceUploadFailureCarriesTheServiceText)
{
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::error(400, 7005, "内容含敏感词"));
    PictureBookReply experience;
    experience.bookId = 55;
    experience.content = "x";

    std::atomic<bool> done { false };
    // Set to true beforehand, so that false can come from nothing but the completion.
    bool saved = true;
    CMErrorPtr error;
    manager.asyncPostSaveBookCommentByreplyInfo(experience, { picture(20, 20) }, [&](bool flag, CMErrorPtr failure) {
        saved = flag;
        error = std::move(failure);
        done = true;
    });
    waitFor(done);
    EXPECT_FALSE(saved);
    // Ends the test before a null error is read, in case the refusal was reported without one.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorInfo, "内容含敏感词");
}

}
}
