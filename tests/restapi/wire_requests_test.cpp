// What the generated endpoints put on the wire, checked against the fake back
// end through the real HTTP helper: verb, path as sent, query pairs in order
// (the session key last, then the signature), and body. The expectations are
// written out by hand, one or more per resource class.

#include "restapi/call_frame.h"
#include "restapi/model_mapping.h"
#include "restapi/models.h"
#include "restapi/resources.h"

#include "service/cloud_manager.h"
#include "service/service_test_support.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/progress_hud.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace sprout;
using nlohmann::json;

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// A completion of any result kind that only notes that it ran.
struct Finish {
    // Copies of a Finish share this counter, so send sees the call no matter which copy the
    // endpoint kept and ran.
    std::shared_ptr<int> calls;
    // Serves the endpoints that report success alone; the template below takes the ones that also
    // hand over a result. Both can be const because they change the counter and not the pointer.
    void operator()(bool) const { ++*calls; }
    template<class T>
    void operator()(bool, const T&) const { ++*calls; }
};

// What a request must look like on the wire. A row fills in at most one of body, jsonBody and
// parts; a row that fills in none of them demands an empty body. The optional members keep "not
// given" apart from "given and empty", so std::string() asks for exactly zero bytes and
// json::array() for an empty JSON array.
struct Expected {
    std::string method;
    std::string path;  // as sent: values encoded once
    Query query;       // decoded, before the session key
    std::optional<std::string> body {};  // exact bytes, when given
    // The parsed body, when given: for an object, the keys it must carry
    // (a model's dictionary form holds more); otherwise the whole value.
    std::optional<json> jsonBody {};
    std::vector<std::pair<std::string, std::string>> parts {};
};

// One row of a table: the endpoint call takes the completion as its argument, so that send can
// pass in its own counter.
struct Case {
    const char* name;
    std::function<void(Finish)> call;
    Expected expected;
};

class WireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a port there is nothing to talk to. ASSERT leaves SetUp here, before the rest is
        // set up.
        ASSERT_NE(m_backend.port(), 0);
        m_backend.useAsApiHost();
        // Any path is answered for these four verbs. A request to a wrong path therefore completes
        // and is recorded, and the test reports the path it found instead of a call that failed.
        for (const char* method : { "GET", "POST", "PUT", "DELETE" })
            m_backend.on(method, "/*", ScriptedReply::text("ok"));
        // Installs the real transport and queues, in case another test has left hooks of its own.
        setRestEnvironment(defaultRestEnvironment());
        // Every endpoint reads the key of the account the service holds.
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        // SK is the key that check expects near the end of each query.
        account->loginInfo->sessionKey = "SK";
        account->loginInfo->userId = 5;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = 5;
        // The profile is stored in the sign-in information as JSON text, with the same user number
        // 5 as the sign-in itself.
        account->loginInfo->userProfileJson = JSONString(profile);
        CloudManager::sharedInstance().setCurrentAccount(account);
    }

    void TearDown() override
    {
        // The account is held by a shared instance and would otherwise still be signed in for the
        // next test. The main loop is then run until it has nothing left, so that late work does
        // not run into that test.
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }

    RecordedRequest send(const std::function<void(Finish)>& call)
    {
        // Makes sure that the request returned at the end belongs to this call and not to an
        // earlier one.
        m_backend.clearRequests();
        Finish finish { std::make_shared<int>(0) };
        call(finish);
        // The completion arrives through the main run loop, so the test has to turn the loop
        // itself. It stops as soon as the counter leaves 0, or after ten seconds, which the next
        // line reports as a failure.
        bool done = platform::RunLoop::main().runUntil([&] { return *finish.calls > 0; }, std::chrono::seconds(10));
        EXPECT_TRUE(done) << "the completion did not run";
        // Waiting ends at the first completion; this also catches a second one that came in the
        // same stretch of the loop.
        EXPECT_EQ(*finish.calls, 1);
        return m_backend.lastRequest();
    }

    void check(const Case& c)
    {
        // Adds the row's name to any failure below, since the checks share the same lines for the
        // whole table.
        SCOPED_TRACE(c.name);
        RecordedRequest request = send(c.call);
        const Expected& e = c.expected;
        EXPECT_EQ(request.method, e.method);
        // The rows leave out the prefix of the main service. Endpoints on the search base do not
        // have it, which is why their test compares for itself.
        EXPECT_EQ(request.path, "/api/rest" + e.path);
        Query query = e.query;
        // Builds the full expected order: the row's own pairs first and then the session key. The
        // signature follows as the last pair and is not compared by value.
        query.emplace_back("sessionKey", "SK");
        // back and end() - 1 need at least one pair. ASSERT leaves check alone, so checkAll still
        // goes on with the next row.
        ASSERT_FALSE(request.query.empty());
        EXPECT_EQ(request.query.back().first, "sign");
        // Drops the last pair, the signature, and compares names, values and order of the others.
        // For the posts of menu 5 that is offset=20, postType=1, sessionKey=SK.
        EXPECT_EQ(Query(request.query.begin(), request.query.end() - 1), query);
        EXPECT_TRUE(request.signatureValid);
        if (e.body) {
            EXPECT_EQ(request.body, *e.body);
        }
        if (e.jsonBody) {
            json body = request.jsonBody();
            if (e.jsonBody->is_object()) {
                ASSERT_TRUE(body.is_object()) << request.body;
                // Looks only at the keys the row names. A missing key reads as null and so differs
                // from any value a row gives, while further keys in the body are allowed. An empty
                // expected object therefore asks for no more than that the body is an object.
                for (const auto& [key, value] : e.jsonBody->items())
                    EXPECT_EQ(body.value(key, json()), value) << key;
            } else {
                EXPECT_EQ(body, *e.jsonBody);
            }
        }
        if (!e.parts.empty()) {
            // Reduces the recorded parts to pairs of name and content, so that they compare in the
            // order in which they were sent.
            std::vector<std::pair<std::string, std::string>> parts;
            for (const auto& part : request.parts)
                parts.emplace_back(part.name, part.content);
            EXPECT_EQ(parts, e.parts);
        }
        // Catches an endpoint that sends something although its row expects no body, for example
        // the POST calls that carry their values in the path.
        if (!e.body && !e.jsonBody && e.parts.empty()) {
            EXPECT_EQ(request.body, "") << "no body expected";
        }
    }

    void checkAll(const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
            check(c);
    }

    // The test framework makes a new fixture for each test, so the recorded requests and the
    // script start afresh each time.
    FakeBackend m_backend;
    ErrorHookRecorder m_errors;
};

// Makes a model at its defaults and lets fill set the fields a row cares about. Without a fill
// function the model stays as it is, which suits rows that only need some object as the body.
template<class T>
std::shared_ptr<T> make(std::function<void(T&)> fill = nullptr)
{
    auto model = std::make_shared<T>();
    if (fill)
        fill(*model);
    return model;
}

// Numbers, flags and texts travel in different places here. The menu 5 goes into the path, the
// offset 20 and the post type 1 go into the query in that order, and the flags true and false are
// written as 1 and 0.
TEST_F(WireTest, TopicCircles)
{
    // Search keywords go into the body as raw bytes: "a&b=c?#绘本" has to arrive there unchanged
    // while the query holds just groupId and offset. An empty keyword gives a body of zero bytes,
    // whereas an empty list of menus gives the JSON text of an empty array, so the two rows use
    // different members of Expected.
    checkAll({
        { "all menus", [](Finish f) { TopicPostResource::getAllTopicMenuDTOsloadingView(nullptr, f); },
          { "GET", "/topic/v40/menus/all", {} } },
        { "posts of a menu", [](Finish f) { TopicPostResource::getTopicPostListDTOsWithMenuId(5, 20, 1, nullptr, f); },
          { "GET", "/topic/v40/menu/5/posts", { { "offset", "20" }, { "postType", "1" } } } },
        { "reply list flags", [](Finish f) { TopicPostResource::newsReplyListWithPostId(12, 0, true, false, nullptr, f); },
          { "GET", "/topic/v40/12/reply/list", { { "minDataId", "0" }, { "isSender", "1" }, { "isPicture", "0" } } } },
        { "joined menus saved as an empty array",
          [](Finish f) { TopicPostResource::saveTopicMenuDTOsWithMenus(json::array(), nullptr, f); },
          { "POST", "/topic/v40/menu/save", {}, {}, json::array() } },
        { "user search with a nil keyword", [](Finish f) { TopicPostResource::topicUserSearch_rdWithKeyword("", 0, nullptr, f); },
          { "POST", "/topic/v40/search/user", { { "offset", "0" } }, std::string() } },
        { "post search keeps the keyword out of the address",
          [](Finish f) { TopicPostResource::topicPostSearch_rdWithKeyword("a&b=c?#绘本", 3, 40, nullptr, f); },
          { "POST", "/topic/v40/search/post", { { "groupId", "3" }, { "offset", "40" } }, std::string("a&b=c?#绘本") } },
        { "reply with parts",
          [](Finish f) { TopicPostResource::createTopicPostReplyWithMultipartEntity({ { "content", "hi" } }, 8, nullptr, f); },
          { "POST", "/topic/v40/reply/create/8", {}, {}, {}, { { "content", "hi" } } } },
        { "post creation with any model",
          [](Finish f) {
              // The endpoint takes a model of any type. The generic lambda gets the concrete type
              // from make, so the fields can be set by name.
              TopicPostResource::createByPostWithTopicPostParam(
                  make<GenTopicPostCreateRequest>([](auto& m) { m.title = "T"; m.groupId = 2; }), nullptr, f);
          },
          { "POST", "/topic/v40/create/topic_post", {}, {},
            json { { "title", "T" }, { "groupId", 2 } } } },
    });
}

// Several pairs of methods lead to one request. The two reply creations differ in name but must
// send the same verb, path and parts, so a change to one of them has to be made to the other.
TEST_F(WireTest, TopicsVersion3AndDiscover)
{
    // The flags true, false, true must come out as isDesc=1, isSender=0, isPicture=1; the mixed
    // values reveal flags that have changed places. The city code is text, so 0571 keeps its
    // leading zero, and the coordinates of this endpoint are texts that are passed on as given.
    checkAll({
        { "best posts", [](Finish f) { TopicPostResource_V3::getBestTopicPostList_rdWithGroupId(4, 1000, nullptr, f); },
          { "GET", "/v3/topic/post/list/best", { { "groupId", "4" }, { "minUpdateTime", "1000" } } } },
        { "ordered replies", [](Finish f) { TopicPostReplyResource::getALLTopicPostReplyList_rdWithPostId(9, 0, true, false, true, nullptr, f); },
          { "GET", "/v3/topic/post/reply/list/order",
            { { "postId", "9" }, { "preDataId", "0" }, { "isDesc", "1" }, { "isSender", "0" }, { "isPicture", "1" } } } },
        { "reply twin one", [](Finish f) { TopicPostReplyResource::createTopicPostReplyWithMultipartEntity({ { "content", "x" } }, 6, nullptr, f); },
          { "POST", "/v3/topic/post/reply/create/6", {}, {}, {}, { { "content", "x" } } } },
        { "reply twin two", [](Finish f) { TopicPostReplyResource::createTopicPostReplyByPostWithMultipartEntity({ { "content", "x" } }, 6, nullptr, f); },
          { "POST", "/v3/topic/post/reply/create/6", {}, {}, {}, { { "content", "x" } } } },
        { "group list", [](Finish f) { TopicGroupResource::getTopicGroupList_rdloadingView(nullptr, f); },
          { "GET", "/v3/topic/group/list", {} } },
        { "group index order as text", [](Finish f) { TopicGroupResource::getTopicGroup_rdWithGroupId(3, "hot", nullptr, f); },
          { "GET", "/v3/topic/group/index/3", { { "order", "hot" } } } },
        { "discover by city", [](Finish f) { DiscoverResource::getDiscoverIndexByCityCode_rdWithCityCode("0571", "30.27", "120.15", nullptr, f); },
          { "GET", "/v4/discover/city/index", { { "cityCode", "0571" }, { "lat", "30.27" }, { "lng", "120.15" } } } },
    });
}

// The order of the arguments is not the order of the path. The picture upload is called with 44
// and then 3, but its path is /3/create/44/picture. The overload that takes 44 alone goes to
// another path, /44/picture/create, so the number of arguments decides which address is used.
TEST_F(WireTest, ClassMomentsNoticesAlbumsAndWeekSummaries)
{
    // Saving the course settings and closing the notice upload are POST requests without any body,
    // and their rows say so by giving none. The row for the recipes sends 7 and 0 in the path and
    // its type and time in the query.
    checkAll({
        { "recipes of the school", [](Finish f) { ClassMomentResource::getClassMomentProfiles_rdWithSchoolId(7, 0, "SCHOOL_FOOD", 0, nullptr, f); },
          { "GET", "/v3/school/class/moment/7/0/list", { { "type", "SCHOOL_FOOD" }, { "minUpdateTime", "0" } } } },
        { "album event", [](Finish f) { ClassMomentResource::sendClassAlbumEventWithClassId(3, 44, "edit", nullptr, f); },
          { "PUT", "/v3/school/class/moment/3/event/44", { { "action", "edit" } } } },
        { "delete with a reason",
          [](Finish f) { ClassMomentResource::deleteClassMomentWithReasonWithClassMomentId(44, AnyModel(json { { "reason", "dup" } }), nullptr, f); },
          { "POST", "/v3/school/class/moment/delete/44", {}, {}, json { { "reason", "dup" } } } },
        { "picture twin one", [](Finish f) { ClassMomentResource::createClassMomentPictureWithMultipartEntity({ { "picture", "J" } }, 44, 3, nullptr, f); },
          { "POST", "/v3/school/class/moment/3/create/44/picture", {}, {}, {}, { { "picture", "J" } } } },
        { "picture twin two", [](Finish f) { ClassMomentResource::createClassMomentPicturePostWithMultipartEntity({ { "picture", "J" } }, 44, 3, nullptr, f); },
          { "POST", "/v3/school/class/moment/3/create/44/picture", {}, {}, {}, { { "picture", "J" } } } },
        { "picture by moment", [](Finish f) { ClassMomentResource::createClassMomentPictureWithMultipartEntity({ { "pictureIndex", "1" } }, 44, nullptr, f); },
          { "POST", "/v3/school/class/moment/44/picture/create", {}, {}, {}, { { "pictureIndex", "1" } } } },
        { "course settings saved without a body", [](Finish f) { ClassMomentResource::saveClassCourseSettingsWithClassId(3, nullptr, f); },
          { "POST", "/v3/school/class/moment/3/course/settings/save", {} } },
        { "notice upload closed", [](Finish f) { ClassNoticeResource::notifyDataTransferCompletedWithClassMomentId(44, nullptr, f); },
          { "POST", "/v4/school/class/notice/notify_transfer_completed/44", {} } },
        { "notice list", [](Finish f) { ClassNoticeResource::getClassMomentProfiles_rdWithSchoolId(7, 3, 0, nullptr, f); },
          { "GET", "/v4/school/class/notice/7/3/list", { { "minUpdateTime", "0" } } } },
        { "album create without placeholders",
          [](Finish f) {
              // The class number travels in the body and not in the path, which is a fixed text
              // here; its 351 is not an argument.
              ClassAlbumResource::createClassAlbumWithAlbumCreateRequest(
                  make<GenClassAlbumCreateRequest>([](auto& m) { m.classId = 3; m.content = "trip"; m.albumType = 1; }), nullptr, f);
          },
          { "PUT", "/class/album/351/create", {}, {}, json { { "classId", 3 }, { "content", "trip" }, { "albumType", 1 } } } },
        { "week summary save keeps its fixed 0",
          [](Finish f) {
              // The argument 12 fills the path, while the closing 0 belongs to the template and
              // stays 0. The model's sid 77 must not be put in its place.
              ClassWeekSummaryResource::saveClassWeekSummaryWithClassWeekSummary(
                  make<GenClassWeekSummary>([](auto& m) { m.sid = 77; m.weekTime = 5; }), 12, nullptr, f);
          },
          { "POST", "/v2/class/weeksummary/12/save/0", {}, {}, json { { "id", 77 }, { "weekTime", 5 } } } },
    });
    // send clears the record before a call and not after it, so this is still the request of the
    // last row above. The week summary has to stay the last row, or these checks would look at
    // another request.
    RecordedRequest saved = m_backend.lastRequest();
    EXPECT_EQ(saved.jsonBody().value("id", 0), 77) << "the summary's sid goes as id";
    // The value under id alone would not show that the field's own name is left out, so that is
    // checked as well.
    EXPECT_FALSE(saved.jsonBody().contains("sid"));
}

// Covers calls where several numbers of the same type stand side by side, which the compiler
// cannot keep apart. The rows give them different values: moving a child from 1 to 3 uses 1, 2, 3
// and must give /1/change/2/3.
TEST_F(WireTest, ClassesCoursesAndChat)
{
    // A text message and a media message share the path /v1/chat/send/1/42, and the verb tells
    // them apart: PUT with raw text, POST with parts. The parts are given as video, thumb and
    // expected as thumb, video, because they go out in the order of their names. A message without
    // content still sends the type and a body of zero bytes. The class numbers 3 and 8 go out as a
    // bare JSON array, not inside an object.
    checkAll({
        { "adjust a teacher's classes",
          [](Finish f) { ClassResource::doAdjustTeacherClassWithClassIds(json { 3, 8 }, 42, nullptr, f); },
          { "POST", "/school/class/adjustteacherclass/do/v410", { { "teacherId", "42" } }, {}, json { 3, 8 } } },
        { "remove a teacher", [](Finish f) { ClassResource::doRemoveTeacherWithClassId(3, 42, nullptr, f); },
          { "DELETE", "/school/class/removeteacher/do/v410", { { "classId", "3" }, { "teacherId", "42" } } } },
        { "join a class", [](Finish f) { ClassResource_V2::joinClassWithClassId(3, 9, "quit", nullptr, f); },
          { "PUT", "/v2/class/join/3/9", { { "action", "quit" } } } },
        { "move a child", [](Finish f) { ClassResource_V3::changeChildWithFromClassId(1, 2, 3, nullptr, f); },
          { "POST", "/v3/school/class/1/change/2/3", {} } },
        { "class numbers as raw JSON",
          [](Finish f) { ClassResource_V3::createWithClassNumbers(json::array({ json { { "classType", "BIG" }, { "number", 2 } } }), nullptr, f); },
          { "PUT", "/v3/school/class/create", {}, {},
            json::array({ json { { "classType", "BIG" }, { "number", 2 } } }) } },
        { "class group join", [](Finish f) { ClassGroupResource::joinClassWithClassId(3, 9, "apply", nullptr, f); },
          { "PUT", "/v1/classgroup/3/join/9", { { "action", "apply" } } } },
        { "menu profile", [](Finish f) { ClassGroupMenuResource::syncClassGroupMenuProfile_rdWithSchoolId(7, 3, 10, 20, nullptr, f); },
          { "GET", "/v1/classgroup/menu/7/3/profile", { { "updateTime", "10" }, { "syncTime", "20" } } } },
        { "course of a week", [](Finish f) { ClassCourseResource::getClassCourseFortyWithClassId(7, 1000, nullptr, f); },
          { "GET", "/class/course/v41/7/detail", { { "weekTime", "1000" } } } },
        { "copy last week", [](Finish f) { ClassCourseResource::copyLastWeekClassCourseWithClassId(7, nullptr, f); },
          { "GET", "/class/course/351/copy/7/lastweeek", {} } },
        { "text message with no content", [](Finish f) { ChatResource::textMsgWithReceiverType(1, 42, "", 1, nullptr, f); },
          { "PUT", "/v1/chat/send/1/42", { { "type", "1" } }, std::string() } },
        { "text message in Chinese", [](Finish f) { ChatResource::textMsgWithReceiverType(1, 42, "你好", 1, nullptr, f); },
          { "PUT", "/v1/chat/send/1/42", { { "type", "1" } }, std::string("你好") } },
        { "media message on the same path",
          [](Finish f) { ChatResource::uploadWithReceiverType(1, 42, { { "video", "V" }, { "thumb", "T" } }, "3", 12, nullptr, f); },
          { "POST", "/v1/chat/send/1/42", { { "type", "3" }, { "duration", "12" } }, {}, {}, { { "thumb", "T" }, { "video", "V" } } } },
    });
}

// The user's number changes its place from endpoint to endpoint. Attentions have it in the path,
// while the favourites list is called with 42 and 0 and puts 0 at the end of the path and 42 into
// the query.
TEST_F(WireTest, UserResourcesAndReports)
{
    // The staff side's feedback call takes the time first and the user second, yet its path has
    // the user first: 1000, 42 gives /sm/feedback/42/fetch/update/1000. Moving a chat to sales
    // keeps the order of its arguments, so 77, 2 gives /77/moveto/2. Reports and the unfollow call
    // carry everything in the path and send no body.
    checkAll({
        { "new messages", [](Finish f) { UserMessageResource::getNewUserMessages_rdWithMaxDataId(90, 10, 20, nullptr, f); },
          { "GET", "/v4/user/message/list/sync/new/90", { { "updateTime", "10" }, { "syncTime", "20" } } } },
        { "clear a category in the query", [](Finish f) { UserMessageResource::deleteAllUserMessageWithCategory("USER_MESSAGE", nullptr, f); },
          { "DELETE", "/v4/user/message/clear", { { "category", "USER_MESSAGE" } } } },
        { "attentions", [](Finish f) { UserAttentionResource::getAttentions_rdWithUserId(42, 5, 6, nullptr, f); },
          { "GET", "/v4/user/attention/42", { { "minDataTime", "5" }, { "updateTime", "6" } } } },
        { "unfollow is a POST", [](Finish f) { UserAttentionResource::quitAttentionWithAttentionUserId(42, nullptr, f); },
          { "POST", "/v4/user/attention/undo/42", {} } },
        { "house", [](Finish f) { UserHouseResource::getNewUserHouseProfileWithUserId(42, nullptr, f); },
          { "GET", "/v4/user/house/new/42", {} } },
        { "favourites: cursor in the path, owner in the query",
          [](Finish f) { UserFavoriteResource::getUserFavoriteListWithUserId(42, 0, nullptr, f); },
          { "GET", "/v40/user/favorite/list/0", { { "userId", "42" } } } },
        { "favourite delete of version 3", [](Finish f) { UserFavouriteResource::deleteUserMessageWithId(5, nullptr, f); },
          { "DELETE", "/v3/user/favourite/delete/5", {} } },
        { "report", [](Finish f) { ReportResource::reportWithReportType("TOPICREPLY", 9001, nullptr, f); },
          { "PUT", "/v4/report/TOPICREPLY/9001", {} } },
        { "feedback of the user", [](Finish f) { UserFeedbackChatResource_V4::getOldUserFeedbacks_rdWithLastSendTime(1000, nullptr, f); },
          { "GET", "/v4/user/feedback/fetch/old/1000", {} } },
        { "feedback on the staff side", [](Finish f) { UserFeedbackChatResource::getUserFeedbacks_rdWithLastSendTime(1000, 42, nullptr, f); },
          { "GET", "/sm/feedback/42/fetch/update/1000", {} } },
        { "move to sales puts the chat id where the server's 0 stood",
          [](Finish f) { UserFeedbackChatResource::moveToSalesWithChatId(77, 2, nullptr, f); },
          { "POST", "/sm/feedback/77/moveto/2", {} } },
        { "message reply",
          [](Finish f) {
              // Only the two fields that are set here are compared; whatever else the model writes
              // is left open.
              UserMessageResource::doUserMessageReplyWithUserMessageReplyRequest(
                  make<GenUserMessageReplyRequest>([](auto& m) { m.messageId = 3; m.content = "thanks"; }), nullptr, f);
          },
          { "POST", "/v4/user/message/reply", {}, {}, json { { "messageId", 3 }, { "content", "thanks" } } } },
    });
}

// Here the time values go into the path for a teacher's month but into the query for the
// attendance of a class, and both forms have to be kept.
TEST_F(WireTest, CheckInAndPermissions)
{
    // The attendance made from an empty dictionary has to send an object and not leave the body
    // out. An empty dictionary is a model without fields, whereas a null one would mean no body.
    checkAll({
        { "month of a teacher", [](Finish f) { TeacherCheckResource::queryMonthData_rdWithTeacherId(42, 1000, nullptr, f); },
          { "GET", "/v1/teacher/check/list/42/month/1000", {} } },
        { "check-in with any model",
          [](Finish f) {
              // The values 31.25 and 121 are exact in binary, so they can be compared for equality
              // after the way through JSON text. JSON numbers compare by value, so 121 and 121.0
              // count as the same.
              TeacherCheckResource::putTeacherCheckWithTeacherCheck(
                  make<GenTeacherCheckRequest>([](auto& m) { m.latitude = 31.25; m.longitude = 121; m.location = "L"; }), nullptr, f);
          },
          { "PUT", "/v1/teacher/check/submit", {}, {}, json { { "latitude", 31.25 }, { "longitude", 121.0 }, { "location", "L" } } } },
        { "attendance of a class", [](Finish f) { ChildCheckResource::queryChildCheck_rdWithClassId(3, 100, 200, nullptr, f); },
          { "GET", "/v2/child/check/query/class/3", { { "startTime", "100" }, { "endTime", "200" } } } },
        { "attendance created from an empty dictionary",
          [](Finish f) { ChildCheckResource::createChildCheckWithClassId(3, json::object(), nullptr, f); },
          { "PUT", "/v2/child/check/create/3", {}, {}, json::object() } },
        { "log upload", [](Finish f) { PermissionResource::uoloadLogWithMultipartEntity({ { "log", "L" } }, nullptr, f); },
          { "POST", "/v2/permission/uploadlog", {}, {}, {}, { { "log", "L" } } } },
    });
}

// The search service lies under /rest instead of /api/rest, so check, which adds the longer
// prefix, cannot be used. Its keywords go into the body, and the query holds the paging and group
// values.
TEST_F(WireTest, SearchServiceUsesItsOwnBase)
{
    struct SearchCase {
        const char* name;
        std::function<void(Finish)> call;
        std::string path;
        Query query;
        // Plain text instead of an optional: the body is compared in each row, so an empty keyword
        // must give zero bytes.
        std::string body;
    };
    // The keywords are chosen to show that the body is sent as it is: Chinese text, a space, the
    // characters #?&= that would need encoding in an address, and 150 letters that must not be
    // shortened. The search over everything has an empty keyword and a path that ends in a slash,
    // and the slash has to survive.
    const SearchCase cases[] = {
        { "show search", [](Finish f) { SabrelSearchLMQResourceImpl::findLuMoShowWithKeyword("宝宝", nullptr, f); }, "/search/lumoshow", {}, "宝宝" },
        { "everything, trailing slash", [](Finish f) { SabrelSearchResourceImpl::searchWithKeyword("", nullptr, f); }, "/search/", {}, "" },
        { "users", [](Finish f) { SabrelSearchUserResourceImpl::findUsersWithKeyword("a b", 10, nullptr, f); }, "/search/user", { { "offset", "10" } }, "a b" },
        { "children", [](Finish f) { SabrelSearchChildResourceImpl::findChildWithKeyword("k", 0, nullptr, f); }, "/search/child", { { "offset", "0" } }, "k" },
        { "my records", [](Finish f) { SabrelSearchChildRecordResourceImpl::findMyChildRecordWithKeyword("k", 5, nullptr, f); }, "/search/mychildrecord", { { "offset", "5" } }, "k" },
        { "topic posts", [](Finish f) { SabrelSearchTopicResourceImpl::findTopicPostWithKeyword("#?&=", 3, 20, nullptr, f); }, "/search/topic", { { "groupId", "3" }, { "offset", "20" } }, "#?&=" },
        { "discover", [](Finish f) { SabrelSearchDiscoverResourceImpl::findDiscoverWithKeyword(std::string(150, 'x'), 3, nullptr, f); }, "/search/discover", { { "groupId", "3" } }, std::string(150, 'x') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedRequest request = send(c.call);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/rest" + c.path);
        Query query = c.query;
        query.emplace_back("sessionKey", "SK");
        // The pair at the end is the signature, which is checked through signatureValid below and
        // left out of this comparison.
        EXPECT_EQ(Query(request.query.begin(), request.query.end() - 1), query);
        EXPECT_EQ(request.body, c.body);
        EXPECT_TRUE(request.signatureValid);
    }
}

// The same values are sent in different ways by different versions. The version 40 grid is a POST
// with the label as its body, while the version 3 feed is a GET with the label in the query, so
// neither can serve as the pattern for the other.
TEST_F(WireTest, ShowsAndChildShows)
{
    // Listing the likers and liking a show use one path, and GET or POST decides which it is. The
    // child numbers arrive as one text, and the comma in "3,5" has to be encoded once, giving
    // 3%2C5. A negative number keeps its minus sign in the path. The visitors call is the one to
    // watch for order: 8 and 1000 go into the path, and 2, 9 and 20 follow in the query as type,
    // childId and pageSize.
    checkAll({
        { "show grid: criteria in the query, label as the body",
          [](Finish f) { LuMoShowResource::fetchChildShow_rdWithSchoolId(0, "", 5, "YES", 1418400000000, nullptr, f); },
          { "POST", "/lumo/show/v40/viewShow",
            { { "schoolId", "0" }, { "channelId", "5" }, { "recommend", "YES" }, { "recordTime", "1418400000000" } }, std::string() } },
        { "likers", [](Finish f) { LuMoShowResource::getChildRecordLike_rdWithRecordId(42, 20, nullptr, f); },
          { "GET", "/lumo/show/v40/42/liked", { { "offset", "20" } } } },
        { "like on the same path", [](Finish f) { LuMoShowResource::likeLuMoShowWithRecordId(42, nullptr, f); },
          { "POST", "/lumo/show/v40/42/liked", {} } },
        { "negative id", [](Finish f) { LuMoShowResource::getLuMoShowDetailResponseWithRecordId(-5, nullptr, f); },
          { "GET", "/lumo/show/v40/-5/detail", {} } },
        { "child ids text in the path, encoded once",
          [](Finish f) { LuMoShowResource::saveChildRecordWithChildIds("3,5", make<GenChildRecordRequest>(), nullptr, f); },
          { "PUT", "/lumo/show/v40/byteacher/3%2C5", {}, {}, json::object() } },
        { "picture upload", [](Finish f) { LuMoShowResource::createChildRecordPictureWithMultipartEntity({ { "picture", "P" } }, "11", "uuid-1", nullptr, f); },
          { "POST", "/lumo/show/v40/create/picture", { { "childRecordIds", "11" }, { "pictureKey", "uuid-1" } }, {}, {}, { { "picture", "P" } } } },
        { "teacher show list", [](Finish f) { LuMoShowResource::getTeacherShowList_rdWithUserId(42, 0, nullptr, f); },
          { "GET", "/lumo/show/v41/teacherList/42", { { "recordTime", "0" } } } },
        { "visitors", [](Finish f) { ChildShowResource::fetchChildShowVisitor_rdWithChildRecordId(8, 1000, 2, 9, 20, nullptr, f); },
          { "GET", "/v2/child/show/fetch/visitor/8/1000", { { "type", "2" }, { "childId", "9" }, { "pageSize", "20" } } } },
        { "reply create on the fixed 0",
          [](Finish f) { ChildShowResource::createChildRecordReplyWithChildRecordReply(make<GenChildRecordReply>([](auto& m) { m.childRecordId = 8; }), nullptr, f); },
          { "POST", "/v2/child/show/reply/0", {}, {}, json { { "childRecordId", 8 } } } },
        { "version 3 feed", [](Finish f) { ChildShowResource_V3::fetchChildShow_rdWithSchoolId(7, "春天", "NO", 1000, nullptr, f); },
          { "GET", "/v3/child/show/fetch", { { "schoolId", "7" }, { "label", "春天" }, { "recommend", "NO" }, { "recordTime", "1000" } } } },
        { "record cover", [](Finish f) { ChildRecordCoverResource::uploadWithChildId(9, { { "picture", "P" } }, nullptr, f); },
          { "POST", "/v1/child/recordcover/9", {}, {}, {}, { { "picture", "P" } } } },
        { "baby show share", [](Finish f) { SharedRecordResource::shareBabyShowWithDataId(42, 0, nullptr, f); },
          { "PUT", "/v1/share/baby_show/42/0", {} } },
    });
}

// The verb cannot be guessed from what a call does: the records by teacher and the merge query are
// PUT requests without a body, and quitting the family is a GET. The table pins these choices
// down.
TEST_F(WireTest, ChildRecordsChildrenAndRelations)
{
    // The profile call passes seven query values after the child's number. They are all different,
    // 1 to 6 with "next" in between, so two that had changed places would show. The address of the
    // child save ends in a slash, and paths are compared exactly, so /v1/child without it would
    // fail.
    checkAll({
        { "older records", [](Finish f) { ChildRecordResource::fetchOldChildRecord_rdWithChildId(9, 100, nullptr, f); },
          { "GET", "/v2/child/record/fetchold/9", { { "fromRecordId", "100" } } } },
        { "records by teacher is a PUT", [](Finish f) { ChildRecordResource::childRecordByTeacher_rdWithClassId(3, nullptr, f); },
          { "PUT", "/v2/child/record/teacher/3", {} } },
        { "profile", [](Finish f) { ChildRecordResource_V3::getChildRecordProfileWithChildId(9, 1, 2, 3, 4, "next", 5, 6, nullptr, f); },
          { "GET", "/v3/child/record/9/profile",
            { { "minRecordId", "1" }, { "maxRecordId", "2" }, { "updateTime", "3" }, { "minRecordTime", "4" },
              { "action", "next" }, { "recordSyncTime", "5" }, { "recordSumSyncTime", "6" } } } },
        { "purview in the query", [](Finish f) { ChildRecordResource_V3::fetchChildRecord_rdWithChildId(9, 1000, 2, nullptr, f); },
          { "GET", "/v3/child/record/fetch/9", { { "recordTime", "1000" }, { "purview", "2" } } } },
        { "child save keeps its closing slash", [](Finish f) { ChildResource::saveChildWithMultipartEntity({ { "child", "{}" } }, nullptr, f); },
          { "POST", "/v1/child/", {}, {}, {}, { { "child", "{}" } } } },
        { "merge query is a PUT without body", [](Finish f) { FamilyResource::getMergeFamilyWithSyncTime(1000, nullptr, f); },
          { "PUT", "/v1/family/querymerge", { { "syncTime", "1000" } } } },
        { "family edit by phone and id", [](Finish f) { FamilyResource::editFamilyWithPhone("13800000000", 7, nullptr, f); },
          { "GET", "/v1/family/edit/13800000000/7", {} } },
        { "quit the family", [](Finish f) { FamilyResource_V3::splitFamilyloadingView(nullptr, f); },
          { "GET", "/v3/family/quit", {} } },
        { "class members for a teacher", [](Finish f) { RelationResource::classMembersForTeacher_rdWithClassId(3, nullptr, f); },
          { "GET", "/v1/relation/class/3/members/teacher", {} } },
    });
}

// Coordinates come in two forms. The position search takes numbers and turns them into their
// shortest text, so 121.0 is sent as 121, while the version 2 query takes texts and sends "1.5"
// and "2" as they are.
TEST_F(WireTest, SchoolsAndTeachers)
{
    // The query pairs are compared after decoding, so the keyword "a&b" must come back as one
    // value and not as two pairs. The answer to an invitation has its three values in the path,
    // including the word accept. New teachers are sent as a bare JSON array, which check compares
    // as a whole and not key by key.
    checkAll({
        { "schools near, coordinates as shortest decimals",
          [](Finish f) { SchoolResource::querySchoolByPositionWithCity("杭州", 31.25, 121.0, nullptr, f); },
          { "GET", "/school/351/search/position", { { "city", "杭州" }, { "latitude", "31.25" }, { "longitude", "121" } } } },
        { "schools by keyword", [](Finish f) { SchoolResource_V2::querySchoolWithKeyword("a&b", "c", "1.5", "2", nullptr, f); },
          { "GET", "/v2/school/query", { { "keyword", "a&b" }, { "city", "c" }, { "lat", "1.5" }, { "lng", "2" } } } },
        { "description cover", [](Finish f) { SchoolResource_V3::updateSchoolCoverWithMultipartEntity({ { "picture", "P" } }, "SCHOOL_SCENERY", "1,2", nullptr, f); },
          { "POST", "/v3/school/save/SCHOOL_SCENERY/cover", { { "pictureIds", "1,2" } }, {}, {}, { { "picture", "P" } } } },
        { "health scores", [](Finish f) { SchoolHealthyResource::queryThisWeek_rdloadingView(nullptr, f); },
          { "GET", "/v1/school/healthy/thisweek", {} } },
        { "staff school list with any model",
          [](Finish f) {
              // The search criteria go into the body and the cursor 50 into the query, as
              // minDataId.
              SchoolResource_SM::getSchoolProfiles_rdWithParams(make<GenSearchParams>([](auto& m) { m.keyword = "k"; m.status = 1; }), 50, nullptr, f);
          },
          { "POST", "/sm/school/list", { { "minDataId", "50" } }, {}, json { { "keyword", "k" }, { "status", 1 } } } },
        { "visit on the fixed 0", [](Finish f) { SchoolResource_SM::createSchoolVisitWithSchoolVisitRecord(make<GenSchoolVisitRecord>(), nullptr, f); },
          { "PUT", "/sm/school/0/visit/create", {}, {}, json::object() } },
        { "teacher search", [](Finish f) { TeacherResource::queryTeacherNewsWithKeyword("k", 10, nullptr, f); },
          { "GET", "/v1/teacher/search/news", { { "keyword", "k" }, { "offset", "10" } } } },
        { "teachers as raw JSON", [](Finish f) { TeacherResource_V3::createWithTeachers(json::array({ json { { "name", "T" } } }), nullptr, f); },
          { "PUT", "/v3/school/teacher/create", {}, {}, json::array({ json { { "name", "T" } } }) } },
        { "invitation answer", [](Finish f) { TeacherInviteResource::respondTeacherInviteWithInviteId(5, 9, "accept", nullptr, f); },
          { "POST", "/v4/teacher/invite/respond/5/9/accept", {} } },
        { "training list by menu code", [](Finish f) { TeacherTrainResource::geTeacherTrainIndexResponseWithMenuCode("ART", 20, 30.5, 120.25, nullptr, f); },
          { "GET", "/v1/teacher/train/ART/list", { { "offset", "20" }, { "latitude", "30.5" }, { "longitude", "120.25" } } } },
        { "news list", [](Finish f) { TeacherNewsResource::getTeacherNewsIndexResponseWithMenuId(4, 0, nullptr, f); },
          { "GET", "/v1/teacher/news/4/list", { { "minDataId", "0" } } } },
    });
}

// Covers the sign-in, sign-out and registration families, whose paths differ just in the version
// or the staff prefix. A separate row for each one catches a resource that was given the path of
// its neighbour. Most of these paths end in a slash that is part of the address.
TEST_F(WireTest, BooksAccountsUsersAndSystem)
{
    // The false flag is sent as audiobookOnly=0 and not left out. The display name is raw text, so
    // its body holds the two characters without JSON quotes. The verification code appears twice:
    // with a dictionary the body carries it, and with nullptr there is no body, while the action
    // stays in the query both times. The configuration call has eight values in a fixed order, all
    // different, so that a swapped pair is noticed.
    checkAll({
        { "catalogue with a false flag", [](Finish f) { BookResource::getPictureBooks_rdWithTitle("猜猜", 0, false, nullptr, f); },
          { "GET", "/v4/book/list", { { "title", "猜猜" }, { "offset", "0" }, { "audiobookOnly", "0" } } } },
        { "borrow by isbn", [](Finish f) { BookResource::borrowPictureBookWithChildId(9, "9787", nullptr, f); },
          { "PUT", "/v4/book/9/borrow", { { "isbn", "9787" } } } },
        { "visitor sign-in",
          [](Finish f) { VisitorLoginResource::loginWithVisitorLoginRequest(make<GenVisitorLoginRequest>([](auto& m) { m.platform = "ios"; }), nullptr, f); },
          { "POST", "/visitor/login", {}, {}, json { { "platform", "ios" } } } },
        { "registration", [](Finish f) { RegisterResource::regsiterWithRegistrationRequest(make<GenRegistrationRequest>(), nullptr, f); },
          { "POST", "/v1/register/", {}, {}, json::object() } },
        { "registration of version 4", [](Finish f) { RegisterResource_V4::regsiterWithRegistrationRequest(make<GenRegistrationRequest_V4>(), nullptr, f); },
          { "POST", "/v4/user/register/", {}, {}, json::object() } },
        { "sign-in", [](Finish f) { LoginResource::loginWithLoginRequest(make<GenLoginRequest>(), nullptr, f); }, { "PUT", "/v1/login/", {}, {}, json::object() } },
        { "sign-in of version 4", [](Finish f) { LoginResource_V4::loginWithLoginRequest(make<GenLoginRequest>(), nullptr, f); }, { "PUT", "/v4/login/", {}, {}, json::object() } },
        { "staff sign-in", [](Finish f) { LoginResource_SM::loginWithLoginRequest(make<GenLoginRequest>(), nullptr, f); }, { "PUT", "/sm/login/", {}, {}, json::object() } },
        { "staff sign-out", [](Finish f) { LogoutResource::logoutloadingView(nullptr, f); }, { "POST", "/sm/logout/", {} } },
        { "sign-out", [](Finish f) { LogoutResource_V3::logoutloadingView(nullptr, f); }, { "POST", "/v3/logout/", {} } },
        { "verification code with a request map",
          [](Finish f) { VerificationCodeResource::requestVerificationCodeWithRequestMap(json { { "phone", "138" } }, "register", nullptr, f); },
          { "POST", "/v1/verificationCode/", { { "action", "register" } }, {}, json { { "phone", "138" } } } },
        { "verification code with a nil request map sends no body",
          [](Finish f) { VerificationCodeResource::requestVerificationCodeWithRequestMap(nullptr, "login", nullptr, f); },
          { "POST", "/v1/verificationCode/", { { "action", "login" } } } },
        { "password change",
          [](Finish f) { AuthenticateResource::changePwdWithRequest(make<GenChangePasswordRequest>([](auto& m) { m.snewPassword = "n"; }), nullptr, f); },
          { "PUT", "/v1/user/password", {}, {}, json { { "newPassword", "n" } } } },
        { "user", [](Finish f) { UserResource::queryUserByCellphoneloadingView(nullptr, f); }, { "GET", "/v1/user/query/", {} } },
        { "display name as raw text", [](Finish f) { UserDisplayNameResource::updateUserWithDisplayName("小明", nullptr, f); },
          { "PUT", "/v1/user/displayname/", {}, std::string("小明") } },
        { "picture", [](Finish f) { UserPictureResource::uploadWithMultipartEntity({ { "picture", "P" } }, nullptr, f); },
          { "POST", "/v1/user/picture/", {}, {}, {}, { { "picture", "P" } } } },
        { "bonus list with a text status", [](Finish f) { UserBonusResource::getUserBonusList_rdWithMinDataId(0, "PAID", nullptr, f); },
          { "GET", "/v3/user/bonus/list", { { "minDataId", "0" }, { "status", "PAID" } } } },
        { "currency", [](Finish f) { LuMoCurrencyResource::addCurrencyWithKeyword("SIGN_IN", nullptr, f); },
          { "PUT", "/v2/currency/add", { { "keyword", "SIGN_IN" } } } },
        { "discount", [](Finish f) { DiscountResource::getDiscountMsgloadingView(nullptr, f); }, { "GET", "/v2/discount/push", {} } },
        { "check data", [](Finish f) { CheckDataResource::checkData_rdWithCheckDataModel(make<GenCheckDataModel>(), nullptr, f); },
          { "POST", "/v4/checkdata/", {}, {}, json::object() } },
        { "sync", [](Finish f) { SyncDataResource::syncData_rdWithUpdateTime(5, nullptr, f); }, { "GET", "/v2/syncdata/", { { "updateTime", "5" } } } },
        { "sync of version 4", [](Finish f) { SyncDataResource_V4::syncData_rdWithUpdateTime(5, 6, nullptr, f); },
          { "GET", "/v4/syncdata/", { { "updateTime", "5" }, { "syncTime", "6" } } } },
        { "sign-in information", [](Finish f) { SyncLoginInfoResource::syncLoginInfoloadingView(nullptr, f); }, { "GET", "/v1/synclogininfo/", {} } },
        { "configuration",
          [](Finish f) { AppConfigResource::getAppConfigProfile_rdWithUpdateTime(1, 2, 3, 4, 5, "launch", 6, "tok", nullptr, f); },
          { "GET", "/v4/app/config/",
            { { "updateTime", "1" }, { "attentionTime", "2" }, { "attentionSyncTime", "3" }, { "permissionTime", "4" },
              { "schoolActivityTime", "5" }, { "action", "launch" }, { "chatNotifConfigTime", "6" }, { "deviceToken", "tok" } } } },
        { "promotion click", [](Finish f) { AppPushResource::clickActivityWithActivityId(8, nullptr, f); }, { "PUT", "/v3/app/push/activity/8/click", {} } },
        { "launch advert", [](Finish f) { LaunchAdResource::getLaunchAdResponse_rdloadingView(nullptr, f); }, { "GET", "/v4/launchad/", {} } },
        { "version", [](Finish f) { VersionResource::validateClientVersion_rdWithPlatform("ios", 1, nullptr, f); },
          { "GET", "/version/", { { "platform", "ios" }, { "userType", "1" } } } },
        { "staff version", [](Finish f) { VersionResource_SM::validateClientVersion_rdWithPlatform("ios", nullptr, f); },
          { "GET", "/sm/version/", { { "platform", "ios" } } } },
        { "upload", [](Finish f) { UploadResource::posttWithMultipartEntity({ { "file", "F" } }, nullptr, f); },
          { "POST", "/v1/upload/", {}, {}, {}, { { "file", "F" } } } },
        { "test values in the path", [](Finish f) { TestResource::test2WithPlatform("ios", 2, nullptr, f); },
          { "GET", "/test/test2/ios/2", {} } },
    });
}

TEST_F(WireTest, AccountRequestBodiesCarryTheServersKeys)
{
    // Sets the one field whose name differs from the server's key beside two that do not.
    auto request = make<GenChangeAccountRequest>([](auto& m) { m.password = "p"; m.snewCellphone = "139"; m.verificationCode = "1234"; });
    // The returned request is not needed here, because the back end keeps it until the next send.
    send([&](Finish f) { AuthenticateResource::changeCellphoneWithRequest(request, nullptr, f); });
    RecordedRequest sent = m_backend.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/rest/v1/user/account");
    EXPECT_EQ(sent.jsonBody().value("newCellphone", ""), "139");
    EXPECT_FALSE(sent.jsonBody().contains("snewCellphone"));
    // Model bodies are written with line breaks; the test looks at the raw bytes, since parsing
    // would hide the layout.
    EXPECT_NE(sent.body.find('\n'), std::string::npos) << "pretty-printed";
}

// ---------------------------------------------------------------- replies

class ReplyTest : public WireTest {
protected:
    // Sends one scripted reply through an endpoint and gives back what its completion received.
    // Result must be the type of the completion's second argument, so it is named by the caller,
    // while the type of the call is deduced. Endpoints that report success alone do not fit and
    // are tested by hand.
    template<class Result, class Call>
    std::pair<bool, Result> reply(const char* method, const char* path, ScriptedReply scripted, Call call)
    {
        // Removes the replies that SetUp has put in place for any path, so that the scripted one
        // is what answers.
        m_backend.clearScript();
        m_backend.on(method, path, std::move(scripted));
        std::optional<std::pair<bool, Result>> outcome;
        // The outcome has a value only once the completion has run, which is also what the loop
        // below waits for.
        call([&](bool success, Result result) { outcome.emplace(success, std::move(result)); });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(10)));
        // After a timeout a pair of false and an empty result is returned, so the test goes on
        // with the failure already noted and without reading an empty optional.
        return outcome.value_or(std::pair<bool, Result> {});
    }
};

TEST_F(ReplyTest, ResultKindsFromRealReplies)
{
    using Text = std::optional<std::string>;
    // The reply 123 would also be valid JSON, but a text result hands it over as the text "123".
    auto bare = reply<Text>("PUT", "/api/rest/v3/topic/post/like/4", ScriptedReply::text("123"),
                            [](auto done) { TopicPostResource_V3::likeTopicPostWithPostId(4, nullptr, done); });
    EXPECT_EQ(bare, (std::pair<bool, Text>(true, "123")));
    // Success speaks for the status alone: a dictionary where text was wanted still gives true,
    // but no text.
    auto object = reply<Text>("PUT", "/api/rest/v3/topic/post/like/4", ScriptedReply::json(json { { "a", 1 } }),
                              [](auto done) { TopicPostResource_V3::likeTopicPostWithPostId(4, nullptr, done); });
    EXPECT_EQ(object, (std::pair<bool, Text>(true, std::nullopt)));
    // The body "ok" would be a good text, but with status 500 it is dropped and the completion
    // gets false and no result.
    auto failed = reply<Text>("PUT", "/api/rest/v3/topic/post/like/4", ScriptedReply::text("ok", 500),
                              [](auto done) { TopicPostResource_V3::likeTopicPostWithPostId(4, nullptr, done); });
    EXPECT_EQ(failed, (std::pair<bool, Text>(false, std::nullopt)));

    auto total = reply<std::int32_t>("GET", "/api/rest/lumo/show/v40/fetch/total/9", ScriptedReply::text("7"),
                                     [](auto done) { LuMoShowResource::fecthChildTotal_rdWithChildId(9, nullptr, done); });
    EXPECT_EQ(total, (std::pair<bool, std::int32_t>(true, 7)));

    using Groups = std::optional<std::vector<std::shared_ptr<GenTopicGroupDTO>>>;
    auto groups = reply<Groups>("GET", "/api/rest/v3/topic/group/list", ScriptedReply::json(json::array({ json { { "groupId", 1 } } })),
                                [](auto done) { TopicGroupResource::getTopicGroupList_rdloadingView(nullptr, done); });
    // Both the flag and the list are checked before the list is followed, since the list may be
    // missing after a successful call.
    ASSERT_TRUE(groups.first && groups.second);
    EXPECT_EQ(groups.second->size(), 1u);
    // A dictionary where a list was wanted gives success without a list, which is different from
    // an empty list. Callers have to test the optional and not just the flag.
    auto notAList = reply<Groups>("GET", "/api/rest/v3/topic/group/list", ScriptedReply::json(json { { "a", 1 } }),
                                  [](auto done) { TopicGroupResource::getTopicGroupList_rdloadingView(nullptr, done); });
    EXPECT_TRUE(notAList.first);
    EXPECT_FALSE(notAList.second);
    // No content ends the same way as the wrong shape: true, and no list.
    auto empty = reply<Groups>("GET", "/api/rest/v3/topic/group/list", ScriptedReply::noContent(),
                               [](auto done) { TopicGroupResource::getTopicGroupList_rdloadingView(nullptr, done); });
    EXPECT_TRUE(empty.first);
    EXPECT_FALSE(empty.second);

    using Index = std::shared_ptr<SabrelTopicSearchResponse>;
    // Single models behave differently from lists. After a success the completion gets a model at
    // its defaults even if the reply was an array, although modelFromJson by itself gives null for
    // an array.
    auto arrayToModel = reply<Index>("POST", "/rest/search/discover", ScriptedReply::json(json::array({ 1 })),
                                     [](auto done) { SabrelSearchDiscoverResourceImpl::findDiscoverWithKeyword("k", 1, nullptr, done); });
    EXPECT_TRUE(arrayToModel.first);
    ASSERT_TRUE(arrayToModel.second) << "a model at its defaults";
    EXPECT_TRUE(arrayToModel.second->postSearch.empty());
    // The same holds for a reply without content: the pointer is set.
    auto noContent = reply<Index>("POST", "/rest/search/discover", ScriptedReply::noContent(),
                                  [](auto done) { SabrelSearchDiscoverResourceImpl::findDiscoverWithKeyword("k", 1, nullptr, done); });
    EXPECT_TRUE(noContent.first);
    EXPECT_TRUE(noContent.second);

    // For a dictionary result, no content becomes an empty dictionary and not a null value.
    auto dictionary = reply<json>("GET", "/api/rest/v2/discount/push", ScriptedReply::noContent(),
                                  [](auto done) { DiscountResource::getDiscountMsgloadingView(nullptr, done); });
    EXPECT_EQ(dictionary, (std::pair<bool, json>(true, json::object())));

    // This endpoint's completion takes the flag alone, which the helper's completion with two
    // arguments does not fit, so the steps of the helper are repeated here.
    std::optional<bool> done;
    m_backend.clearScript();
    m_backend.on("PUT", "/api/rest/v2/currency/add", ScriptedReply::noContent());
    LuMoCurrencyResource::addCurrencyWithKeyword("k", nullptr, [&](bool success) { done = success; });
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done.has_value(); }, std::chrono::seconds(10)));
    // Comparing the optional with true fails both for a failed call and for a completion that did
    // not run.
    EXPECT_EQ(done, true);
}

}

namespace {

TEST_F(WireTest, TheLoadingHudCoversTheViewUntilTheCompletion)
{
    // The record of HUDs is shared by the process, so leftovers from earlier tests are removed
    // first.
    platform::ProgressHUD::clearShownHUDs();
    auto view = platform::UIView::make(platform::CGRect { 0, 0, 320, 568 });
    std::optional<bool> hudShownAtCompletion;
    // The view is asked for its HUD inside the completion itself, because checking after the loop
    // has stopped could not tell whether the HUD went away before or after the completion. The
    // list that comes with the reply is of no interest here.
    TopicGroupResource::getTopicGroupList_rdloadingView(view, [&](bool, auto) {
        hudShownAtCompletion = platform::ProgressHUD::HUDForView(view) != nullptr;
    });
    // Taken before the loop has run, so it shows that the HUD appears during the call itself.
    // Holding on to it also allows the last check, after the view no longer has a HUD.
    auto hud = platform::ProgressHUD::HUDForView(view);
    ASSERT_TRUE(hud) << "shown before the call returns";
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::Indeterminate);
    EXPECT_EQ(hud->labelText(), "");
    EXPECT_FALSE(hud->dimBackground());

    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return hudShownAtCompletion.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(hudShownAtCompletion, false) << "hidden and removed before the completion runs";
    EXPECT_FALSE(hud->isShowing());

    // Cleared once more, so that anything found below could come only from the call without a
    // view.
    platform::ProgressHUD::clearShownHUDs();
    send([](Finish f) { TopicGroupResource::getTopicGroupList_rdloadingView(nullptr, f); });
    EXPECT_TRUE(platform::ProgressHUD::shownHUDs().empty()) << "no view, no HUD anywhere";
}

TEST_F(ReplyTest, NoReplyAtAllFails)
{
    using Text = std::optional<std::string>;
    // The connection ends without a reply, so there is no status to judge. The completion must
    // still run, with the same false and missing text that a reply with status 500 gives.
    auto dropped = reply<Text>("POST", "/api/rest/v3/topic/group/join/3", ScriptedReply::dropped(),
                               [](auto done) { TopicGroupResource::joinTopicGroupWithGroupId(3, nullptr, done); });
    EXPECT_EQ(dropped, (std::pair<bool, Text>(false, std::nullopt)));
}

}
