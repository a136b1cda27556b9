// Class moments and albums against the fake back end: the address, query
// and body of every request, what each reply becomes, and the outcome of
// video albums step by step.
#include "moment_test_support.h"

#include "core/model/class_moment_records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Query = std::vector<std::pair<std::string, std::string>>;

// Checks the moment and album calls of the manager by what they send and what they make of the
// answer. Calls that send one request are compared with a table of addresses, queries and bodies,
// then tried with good and bad replies. Video albums are chains of requests in which a failed step
// ends the chain. For these, scriptSteps lets the steps succeed apart from the named failures,
// settle() lets the work finish, and the recorded request lines and the progress log then show how
// far the chain came and what was reported.
class ClassMomentsTest : public ClassGroupTest {
protected:
    // Every request succeeds (a new album post is "0012") except those
    // scripted to fail.
    void scriptSteps(const std::vector<std::pair<std::string, ScriptedReply>>& failures)
    {
        // Recorded requests are cleared along with the script, because the callers compare the
        // complete request list of one case.
        backend.clearScript();
        backend.clearRequests();
        // The failures must be entered before the successes below. The cases count on the earliest
        // matching entry to answer: a refused "/create" entered after the "0012" reply would not
        // be seen.
        for (const auto& [path, reply] : failures) {
            // Scripted for both methods, so a case names just the path and need not know whether
            // its step is a PUT or a POST.
            backend.on("PUT", path, reply);
            backend.on("POST", path, reply);
        }
        // The leading zeros are deliberate test data: the id has to stay text in the addresses of
        // later steps, such as "/event/0012", but is uploaded as the number 12.
        backend.on("PUT", std::string(kAlbumBase) + "/create", ScriptedReply::text("0012"));
        backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
        backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    }
};

// One call that must cause exactly one request. The query is an ordered list of pairs, so a
// changed parameter order fails the case as well as a changed value.
struct MomentWireCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    std::string path;
    Query query; // without sign
    nlohmann::json body; // null: no body
};

TEST_F(ClassMomentsTest, EachRequestGoesToItsAddressWithItsQueryAndBody)
{
    const std::string key = kSessionKey;
    const std::string moment = kMomentBase;
    const std::string notice = kNoticeBase;
    const std::string album = kAlbumBase;
    auto list = [&](const char* keyword, const char* cursor) {
        return Query { { "type", keyword }, { "minUpdateTime", cursor }, { "sessionKey", key } };
    };
    // The expected body is keyValues(comment), the record's own conversion to JSON. The case
    // therefore proves that the whole record is sent, not how its keys are spelled.
    ClassMomentReply comment;
    comment.type = kMomentReplyComment;
    comment.momentId = 44;
    comment.content = "收到 & 谢谢";
    comment.replyId = 66;
    // The expected body lists exactly these three fields, with the video type as the number 1, so
    // a further field sent from the request would fail the case.
    ClassAlbumCreateRequest create;
    create.classId = 5;
    create.content = "运动会";
    create.albumType = kVideoAlbum;

    // In list addresses the first number is the school and the second the class: kinds 3 and 4 put
    // 0 for the class, and the notices of one class put 0 for the school. Kinds 2 and 4 go to the
    // notice address, the others to the moment address. Deleting a moment has two forms: without a
    // reason it is a DELETE under the current class, with one it is a POST without the class. A
    // std::nullopt reason takes the second form and sends an empty text.
    const std::vector<MomentWireCase> cases {
        { "album kind", [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(1, 0); }, "GET",
          moment + "/900/5/list", list("CLASS_ALBUM", "0"), nullptr },
        { "class notice kind", [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(2, 1700); }, "GET",
          notice + "/900/5/list", list("CLASS_NOTICE", "1700"), nullptr },
        { "recipe kind: school-wide", [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(3, 0); },
          "GET", moment + "/900/0/list", list("SCHOOL_FOOD", "0"), nullptr },
        { "school notice kind: the notice keyword, school-wide",
          [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(4, 0); }, "GET", notice + "/900/0/list",
          list("CLASS_NOTICE", "0"), nullptr },
        { "course kind", [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(5, 0); }, "GET",
          moment + "/900/5/list", list("CLASS_NOTICE", "0"), nullptr },
        { "unknown kind", [](CloudManager& m) { m.requestClassMomentProfileWithClassMomentType(9, 0); }, "GET",
          moment + "/900/5/list", list("CLASS_NOTICE", "0"), nullptr },
        { "notices of a class", [](CloudManager& m) { m.requestClassNoticeWithClassId(7, 123); }, "GET",
          notice + "/0/7/list", list("CLASS_NOTICE", "123"), nullptr },
        { "detail", [](CloudManager& m) { m.requestClassMomentDetailWithMomentId(44); }, "GET", moment + "/44/detail",
          { { "sessionKey", key } }, nullptr },
        { "comment", [&](CloudManager& m) { m.replyClassMomentWithMomentId(44, comment); }, "PUT",
          moment + "/5/reply/44", { { "sessionKey", key } }, keyValues(comment) },
        { "delete comment", [](CloudManager& m) { (void)m.deleteClassMomentReplyWithReplyId(66); }, "DELETE",
          moment + "/delete/reply/66", { { "sessionKey", key } }, nullptr },
        { "delete moment", [](CloudManager& m) { (void)m.deleteClassMomentWithMomentId(44); }, "DELETE",
          moment + "/5/delete/44", { { "sessionKey", key } }, nullptr },
        { "delete with reason", [](CloudManager& m) { (void)m.deleteClassMomentWithMomentId(44, std::string("发错了")); },
          "POST", moment + "/delete/44", { { "sessionKey", key } }, { { "reason", "发错了" } } },
        { "delete without reason", [](CloudManager& m) { (void)m.deleteClassMomentWithMomentId(44, std::nullopt); }, "POST",
          moment + "/delete/44", { { "sessionKey", key } }, { { "reason", "" } } },
        { "share key", [](CloudManager& m) { m.requestShareClassMoment(44); }, "PUT", "/api/rest/v1/share/class_moment/44",
          { { "sessionKey", key } }, nullptr },
        { "moment event", [](CloudManager& m) { (void)m.updateNotificationForClassMoment("0123", "create"); }, "PUT",
          moment + "/5/event/0123", { { "action", "create" }, { "sessionKey", key } }, nullptr },
        { "album list", [](CloudManager& m) { m.getClassAlbumSimplesByClassId(5, 1700, nullptr); }, "GET",
          album + "/5/list", { { "minUpdateTime", "1700" }, { "sessionKey", key } }, nullptr },
        { "album detail", [](CloudManager& m) { m.getClassAlbumSimplesDetailByMomentId(44, nullptr); }, "GET",
          album + "/44/detail", { { "sessionKey", key } }, nullptr },
        { "video album post", [&](CloudManager& m) { m.putClassAlbumCreateRequestMoment(create); }, "PUT",
          album + "/create", { { "sessionKey", key } }, { { "classId", 5 }, { "content", "运动会" }, { "albumType", 1 } } },
    };
    // The answers just let the calls finish; the table does not look at their results, so an empty
    // list will do even for the detail.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::text("ok"));

    for (const MomentWireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty record makes the count of 1 below mean one request for this call,
        // not one among those of earlier cases.
        backend.clearRequests();
        c.call(manager);

        ASSERT_EQ(backend.requestCount(), 1u);
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        // The sign is taken out before comparing, which keeps the table free of it, and is judged
        // by signatureValid instead.
        EXPECT_EQ(queryWithoutSign(request), c.query);
        EXPECT_TRUE(request.signatureValid);
        // A null body in the table means that nothing at all was sent, which is different from
        // sending JSON null; hence the comparison with an empty text.
        if (c.body.is_null())
            EXPECT_EQ(request.body, "");
        else
            EXPECT_EQ(request.jsonBody(), c.body);
    }
}

TEST_F(ClassMomentsTest, WithoutACurrentClassTheListAsksForSchoolAndClassZero)
{
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    // Class 0 stands for no current class. The school in the address falls from 900 to 0 along
    // with the class, so it too depends on the current class.
    manager.changeCurrentClass(0);
    manager.requestClassMomentProfileWithClassMomentType(kClassMomentAlbum, 0);
    EXPECT_EQ(backend.lastRequest().path, std::string(kMomentBase) + "/0/0/list");
}

TEST_F(ClassMomentsTest, ListsNeedASuccessfulArray)
{
    const std::string path = std::string(kNoticeBase) + "/0/7/list";
    // The outer braces form the list and the next pair the object in it. With one level less this
    // would be the "object" case below, which yields no list.
    backend.on("GET", path, ScriptedReply::json({ { { "id", 81 }, { "title", "春游" }, { "updateTime", 1700 } } }));
    auto moments = manager.requestClassNoticeWithClassId(7, 0);
    // The presence is tested first, so the size is not read from a list that is absent.
    ASSERT_TRUE(moments && moments->size() == 1);
    EXPECT_EQ(moments->front()->classMomentId, 81);
    EXPECT_EQ(moments->front()->title, "春游");

    struct Case {
        const char* name;
        ScriptedReply reply;
        // Tells a list that is there from one that is not. An empty page counts as present, which
        // lets a caller tell "nothing to show" from a failed request.
        bool present;
    };
    const Case cases[] = {
        { "empty page", ScriptedReply::json(nlohmann::json::array()), true },
        { "no content", ScriptedReply::noContent(), false },
        { "object", ScriptedReply::json({ { "id", 1 } }), false },
        { "server error", ScriptedReply::error(500, 1, "x"), false },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        backend.on("GET", path, c.reply);
        EXPECT_EQ(manager.requestClassNoticeWithClassId(7, 0).has_value(), c.present) << c.name;
    }
}

TEST_F(ClassMomentsTest, DeletionsNeedTheOkAnswer)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool expected;
    };
    // An answer without an error is not enough: "done" and an empty reply both count as not
    // deleted.
    const Case cases[] = {
        { "ok", ScriptedReply::text("ok"), true },
        { "other text", ScriptedReply::text("done"), false },
        { "no content", ScriptedReply::noContent(), false },
        { "refused", ScriptedReply::error(403, 7001, "无权删除"), false },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        // The calls below use both methods, as the deletion with a reason is a POST, so the same
        // reply is scripted twice.
        backend.on("DELETE", "/api/rest/*", c.reply);
        backend.on("POST", "/api/rest/*", c.reply);
        EXPECT_EQ(manager.deleteClassMomentReplyWithReplyId(1), c.expected) << c.name;
        EXPECT_EQ(manager.deleteClassMomentWithMomentId(2), c.expected) << c.name;
        EXPECT_EQ(manager.deleteClassMomentWithMomentId(2, std::string("x")), c.expected) << c.name;
    }
}

TEST_F(ClassMomentsTest, DetailTwinHandsAOneElementListOrNothing)
{
    backend.on("GET", std::string(kMomentBase) + "/44/detail", ScriptedReply::json({ { "id", 44 }, { "content", "通知" } }));
    backend.on("GET", std::string(kMomentBase) + "/45/detail", ScriptedReply::error(404, 1, "gone"));

    std::atomic<bool> done { false };
    OptionalRecordList<ClassMomentProfile> found;
    // The list is moved out before the flag is set. The test reads it after seeing the flag, so
    // the order of these two steps keeps it from reading a half-written result.
    manager.asyncRequestClassMomentDetailWithMomentId(44, [&](OptionalRecordList<ClassMomentProfile> list, CMErrorPtr) {
        EXPECT_TRUE(platform::isMainThread());
        found = std::move(list);
        done = true;
    });
    waitFor(done);
    ASSERT_TRUE(found && found->size() == 1);
    EXPECT_EQ(found->front()->content, "通知");

    // Without this reset the second wait would end at once on the flag of the first call. The list
    // from moment 44 is left in place on purpose of the last check: it is empty only if the second
    // callback has overwritten it.
    done = false;
    manager.asyncRequestClassMomentDetailWithMomentId(45, [&](OptionalRecordList<ClassMomentProfile> list, CMErrorPtr) {
        found = std::move(list);
        done = true;
    });
    waitFor(done);
    EXPECT_FALSE(found.has_value());
}

TEST_F(ClassMomentsTest, ReplyAndShareKeyComeFromTheAnswer)
{
    backend.on("PUT", std::string(kMomentBase) + "/5/reply/44",
               ScriptedReply::json({ { "id", 901 }, { "momentId", 44 }, { "type", 1 }, { "senderName", "王老师" } }));
    // The like carries no sender name and no reply id. Finding both in the result shows that it is
    // built from the answer and is not the request handed back.
    ClassMomentReply like;
    like.type = kMomentReplyLike;
    like.momentId = 44;
    auto stored = manager.replyClassMomentWithMomentId(44, like);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->momentReplyId, 901);
    EXPECT_EQ(stored->senderName, "王老师");

    backend.on("PUT", std::string(kMomentBase) + "/5/reply/45", ScriptedReply::error(500, 1, "x"));
    EXPECT_EQ(manager.replyClassMomentWithMomentId(45, like), nullptr);

    // The share key is the plain text of the answer. The same key wrapped in an object, as for
    // moment 45, gives no key.
    backend.on("PUT", "/api/rest/v1/share/class_moment/44", ScriptedReply::text("Xy7"));
    backend.on("PUT", "/api/rest/v1/share/class_moment/45", ScriptedReply::json({ { "key", "Xy7" } }));
    EXPECT_EQ(manager.requestShareClassMoment(44), "Xy7");
    EXPECT_EQ(manager.requestShareClassMoment(45), std::nullopt);
}

TEST_F(ClassMomentsTest, TheEventRefusesAnIdThatIsNotDigits)
{
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    // The id becomes part of the address, so a slash or question mark in it would change which
    // address is called. The last entry uses full-width digits, which are not the ASCII digits an
    // id consists of.
    for (const char* id : { "", "12/../delete", "12?x=1", "-3", "１２" })
        EXPECT_FALSE(manager.updateNotificationForClassMoment(id, "create")) << id;
    // No request at all means that the id is refused before sending. The call below, under the
    // same script, shows that a proper id does go out.
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_TRUE(manager.updateNotificationForClassMoment("12", "edit"));
}

TEST_F(ClassMomentsTest, KindKeywords)
{
    // Covers kinds 1 to 5 and the neighbours 0 and 6, which have no keyword. The list request does
    // not follow this table throughout: kinds 4 and 5 are sent there as CLASS_NOTICE.
    const std::vector<std::pair<int64_t, std::optional<std::string>>> expected {
        { 0, std::nullopt }, { 1, "CLASS_ALBUM" }, { 2, "CLASS_NOTICE" }, { 3, "SCHOOL_FOOD" },
        { 4, "SCHOOL_NOTICE" }, { 5, "CLASS_COURSE" }, { 6, std::nullopt },
    };
    for (const auto& [kind, keyword] : expected)
        EXPECT_EQ(classMomentKeyword(kind), keyword) << kind;
}

// --- Albums -------------------------------------------------------------------

TEST_F(ClassMomentsTest, AlbumListAndDetailCarryTheServiceError)
{
    const std::string listPath = std::string(kAlbumBase) + "/5/list";
    backend.on("GET", listPath, ScriptedReply::json({ { { "id", 31 }, { "albumType", 1 }, { "content", "视频" } } }));
    // Starts with an error set, so the null check after the call proves that a success clears it
    // rather than leaving it untouched.
    CMErrorPtr error = std::make_shared<CMError>();
    auto albums = manager.getClassAlbumSimplesByClassId(5, 0, &error);
    ASSERT_TRUE(albums && albums->size() == 1);
    EXPECT_EQ(albums->front()->momentId, 31);
    EXPECT_EQ(albums->front()->albumType, kVideoAlbum);
    EXPECT_EQ(error, nullptr);

    backend.clearScript();
    backend.on("GET", listPath, ScriptedReply::json({ { "id", 31 } }));
    error = std::make_shared<CMError>();
    EXPECT_FALSE(manager.getClassAlbumSimplesByClassId(5, 0, &error).has_value());
    EXPECT_EQ(error, nullptr) << "a dictionary where a list belongs is no error";

    backend.on("GET", std::string(kAlbumBase) + "/44/detail", ScriptedReply::error(403, 7002, "无权限"));
    std::atomic<bool> done { false };
    // Starts with a value for the same reason: it can be null at the end only if the callback
    // handed over a null detail.
    std::shared_ptr<ClassAlbumDetailResponse> detail = std::make_shared<ClassAlbumDetailResponse>();
    manager.asyncGetClassAlbumSimplesDetailByMomentId(44, [&](std::shared_ptr<ClassAlbumDetailResponse> value, CMErrorPtr failure) {
        EXPECT_TRUE(platform::isMainThread());
        detail = std::move(value);
        error = std::move(failure);
        done = true;
    });
    waitFor(done);
    EXPECT_EQ(detail, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->httpStatus, 403);
    EXPECT_EQ(error->serviceStatus, 7002);
    EXPECT_EQ(error->errorInfo, "无权限");
}

// One run of a chain. expectedRequests holds the requests in order up to and including the step
// that fails, so a step sent after a failure breaks the comparison.
struct VideoCase {
    const char* name;
    bool withVideo;
    bool withCover;
    std::vector<std::pair<std::string, ScriptedReply>> failures; // path -> reply
    std::vector<std::string> expectedRequests;
    bool success;
};

TEST_F(ClassMomentsTest, VideoAlbumCreationReportsEveryFailedStep)
{
    const std::string album = kAlbumBase;
    const std::string moment = kMomentBase;
    // These are the four steps in sending order: create the album, upload the files, close the
    // transfer, announce the event. The last two carry the id from the create answer, zeros
    // included.
    const std::string create = "PUT " + album + "/create";
    const std::string upload = "POST " + album + "/create/video";
    const std::string close = "POST " + moment + "/notify_transfer_completed/0012";
    const std::string event = "PUT " + moment + "/5/event/0012";
    // The upload needs both files; with one missing it is skipped and the album still counts as
    // created. The answer "12/x" ends the chain although the request itself was not refused, since
    // an id must consist of digits. A refused event comes after three successful steps and is
    // still reported as a failure.
    const std::vector<VideoCase> cases {
        { "every step", true, true, {}, { create, upload, close, event }, true },
        { "no cover: no upload", true, false, {}, { create, close, event }, true },
        { "no video: no upload", false, true, {}, { create, close, event }, true },
        { "create refused", true, true, { { album + "/create", ScriptedReply::error(500, 1, "x") } }, { create }, false },
        { "create answers no id", true, true, { { album + "/create", ScriptedReply::text("12/x") } }, { create }, false },
        { "upload refused", true, true, { { album + "/create/video", ScriptedReply::error(500, 1, "x") } },
          { create, upload }, false },
        { "close refused", true, true,
          { { moment + "/notify_transfer_completed/0012", ScriptedReply::error(500, 1, "x") } },
          { create, upload, close }, false },
        { "event refused", true, true, { { moment + "/5/event/0012", ScriptedReply::error(500, 1, "x") } },
          { create, upload, close, event }, false },
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptSteps(c.failures);

        ProgressLog log;
        ClassAlbumCreateRequest request;
        request.classId = 5;
        request.content = "运动会";
        request.albumType = kVideoAlbum;
        manager.asyncPostClassAlbumCreateRequestMoment(c.withVideo ? std::optional<std::string>("VIDEO") : std::nullopt,
                                                       c.withCover ? std::optional<std::string>("COVER") : std::nullopt,
                                                       request, log.callback());
        // The steps run after the call has returned, so requests and log may be read only once the
        // work has settled.
        settle();

        EXPECT_EQ(requestLines(backend), c.expectedRequests);
        // Compares the complete log: one entry, whether the chain ran to its end or stopped at the
        // first step.
        EXPECT_EQ(log.entries(), std::vector<std::string> { c.success ? "YES 1" : "NO 1" });
        EXPECT_EQ(log.onMain(), std::vector<bool> { true });
    }
}

TEST_F(ClassMomentsTest, VideoUploadCarriesCoverVideoAndTheIdAsANumber)
{
    scriptSteps({});
    // The length 11 is needed because of the zero byte: built from the literal alone, the string
    // would end after "VIDEO" and the test could not show that binary content survives. The last
    // argument leaves out the completion.
    manager.asyncPostClassAlbumCreateRequestMoment(std::string("VIDEO\0BYTES", 11), std::string("COVER"), {}, nullptr);
    settle();

    auto requests = backend.requests();
    ASSERT_GE(requests.size(), 2u);
    // The upload is the second request, after the create. The reference points into the local list
    // above, which must stay alive while the parts are read.
    const RecordedRequest& upload = requests[1];
    ASSERT_TRUE(upload.multipartValid);
    // The order of the parts is compared too, and the content checks below rely on it by using
    // fixed positions.
    EXPECT_EQ(partNames(upload), (std::vector<std::string> { "cover", "video", "momentId" }));
    EXPECT_EQ(upload.parts[0].content, "COVER");
    EXPECT_EQ(upload.parts[1].content, std::string("VIDEO\0BYTES", 11));
    EXPECT_EQ(upload.parts[2].content, "12") << "leading zeros are dropped";
    // The four requests are create, upload, close and event, the full chain.
    EXPECT_EQ(requests.size(), 4u) << "an empty completion does not stop the steps";
}

TEST_F(ClassMomentsTest, VideoAlbumEditReportsOnceAndOnlyAnnouncesANewVideo)
{
    const std::string edit = "POST " + std::string(kMomentBase) + "/5/edit";
    const std::string upload = "POST " + std::string(kAlbumBase) + "/create/video";
    const std::string event = "PUT " + std::string(kMomentBase) + "/5/event/31";
    // An edit has no closing step, unlike a creation. Upload and event follow only when both video
    // and cover are given; with a video alone the edit request is the whole chain and counts as a
    // success. The event address takes 31, the moment id of the detail.
    const std::vector<VideoCase> cases {
        { "text only", false, false, {}, { edit }, true },
        { "video without cover", true, false, {}, { edit }, true },
        { "new video", true, true, {}, { edit, upload, event }, true },
        { "change refused", true, true, { { std::string(kMomentBase) + "/5/edit", ScriptedReply::error(500, 1, "x") } },
          { edit }, false },
        { "upload refused", true, true,
          { { std::string(kAlbumBase) + "/create/video", ScriptedReply::error(500, 1, "x") } }, { edit, upload }, false },
        { "event refused", true, true, { { std::string(kMomentBase) + "/5/event/31", ScriptedReply::error(500, 1, "x") } },
          { edit, upload, event }, false },
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptSteps(c.failures);

        ClassAlbumDetailResponse detail;
        detail.momentId = 31;
        detail.senderId = kMe;
        detail.senderName = "王老师";
        detail.content = "新的说明";
        // Set to a value other than 0 so that it would show up in the body if the whole detail
        // were sent; the check at the end expects 0.
        detail.likeCount = 9;
        ProgressLog log;
        manager.asyncEditVedioClassAlbumCreateRequestMoment(c.withVideo ? std::optional<std::string>("VIDEO") : std::nullopt,
                                                            c.withCover ? std::optional<std::string>("COVER") : std::nullopt,
                                                            detail, log.callback());
        settle();

        EXPECT_EQ(requestLines(backend), c.expectedRequests);
        EXPECT_EQ(log.entries(), std::vector<std::string> { c.success ? "YES 1" : "NO 1" });
        auto requests = backend.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].queryValue("momentPictureIds"), "");
        // The edit is the first request in each case, including the failing ones, so its body can
        // be checked whatever happens to the later steps.
        nlohmann::json body = requests[0].jsonBody();
        EXPECT_EQ(body["id"], 31);
        EXPECT_EQ(body["content"], "新的说明");
        EXPECT_EQ(body["senderName"], "王老师");
        EXPECT_EQ(body["likeCount"], 0) << "only the four fields of the change are taken from the detail";
    }
}

}
}
