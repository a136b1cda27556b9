// Publishing and changing class moments with pictures against the fake back
// end: the order of the requests, their parts, the progress callbacks, and
// how a refused picture ends the sequence.
#include "moment_test_support.h"

#include "core/model/child_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/publish_records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sprout {
namespace {

using Lines = std::vector<std::string>;

// Each test scripts the fake back end, makes one or more calls on the manager, lets the work
// settle and then compares the recorded requests and callbacks with expected lists. The script,
// the recorded requests and the log outlive a single call, so tests that loop over cases clear
// them first.
class TeacherPublishTest : public ClassGroupTest {
protected:
    void SetUp() override
    {
        ClassGroupTest::SetUp();
        // The type is left unset here, so a type found in the sent JSON comes from the kind passed
        // to publish.
        moment.title = "春游通知";
        moment.content = "周五去公园";
        moment.classId = 5;
    }

    // The moment is created as 81; pictures, the close and the event succeed.
    void scriptPublishing()
    {
        // The create reply has to be a bare id, because it becomes part of the later addresses:
        // "81" leads to /5/create/81/picture. The two wildcard replies below answer the close
        // (POST) and the event (PUT).
        backend.on("POST", std::string(kMomentBase) + "/5/create", ScriptedReply::text("81"));
        backend.on("PUT", std::string(kMomentBase) + "/5/create/81/picture", ScriptedReply::text("9001"));
        backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
        backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    }

    void publish(std::vector<platform::UIImagePtr> photos, std::vector<std::string> captions, int64_t kind)
    {
        // The lists are taken by value and moved on. Settling before the return lets a test read
        // the requests and the log straight after publish.
        manager.asyncPutClassMomentWithPhotos(std::move(photos), std::move(captions), moment, kind, log.callback());
        settle();
    }

    ClassMomentProfile moment;
    // An entry is the success flag followed by the number of pictures accepted so far, such as
    // "YES 1".
    ProgressLog log;
    // These expected lines hold the method and the path without the query, so session key and
    // signature do not take part in the comparison. The class id 5 comes from SetUp and the 81
    // from the scripted create reply; changing either one means changing these too.
    const std::string create = "POST " + std::string(kMomentBase) + "/5/create";
    const std::string pictureUpload = "PUT " + std::string(kMomentBase) + "/5/create/81/picture";
    const std::string close = "POST " + std::string(kMomentBase) + "/notify_transfer_completed/81";
    const std::string event = "PUT " + std::string(kMomentBase) + "/5/event/81";
};

// Creating the moment reports "YES 0" and an accepted picture raises the count by one. The close
// and the event add no entry, which is why five requests give three callbacks.
TEST_F(TeacherPublishTest, NoticeWithTwoPicturesFollowsTheUploadProtocol)
{
    scriptPublishing();
    // One picture is large and one small, to show both treatments: 2560 by 1000 has to arrive
    // halved as 1280 by 500, while 300 by 200 keeps its size.
    publish({ picture(2560, 1000), picture(300, 200) }, { "第一张", "第二张" }, kClassMomentNotice);

    EXPECT_EQ(requestLines(backend), (Lines { create, pictureUpload, pictureUpload, close, event }));
    EXPECT_EQ(log.entries(), (Lines { "YES 0", "YES 1", "YES 2" }));
    for (bool onMain : log.onMain())
        EXPECT_FALSE(onMain) << "progress is reported on the upload's own thread";

    auto requests = backend.requests();
    // A hard stop is needed here, since the checks below index up to requests[4].
    ASSERT_EQ(requests.size(), 5u);
    const RecordedRequest& created = requests[0];
    // Comparing the whole list also proves that no further query item is sent. The signature is
    // left out here and checked on the uploads through signatureValid.
    EXPECT_EQ(queryWithoutSign(created), (std::vector<std::pair<std::string, std::string>> {
                                          { "sessionKey", kSessionKey }, { "notifyFinish", "true" } }));
    ASSERT_EQ(partNames(created), Lines { "ClassMoment" });
    // The moment travels as JSON inside a form part named ClassMoment, not as the request body, so
    // it is read from the part.
    nlohmann::json sent = nlohmann::json::parse(created.parts[0].content);
    EXPECT_EQ(sent["type"], "CLASS_NOTICE");
    EXPECT_EQ(sent["title"], "春游通知");
    EXPECT_EQ(sent["classId"], 5);

    const std::vector<std::tuple<std::string, int, int>> pictures { { "第一张", 1280, 500 }, { "第二张", 300, 200 } };
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& [caption, width, height] = pictures[i];
        // The create request sits at index 0, so picture i is request 1 + i. Captions are matched
        // to pictures by position.
        const RecordedRequest& upload = requests[1 + i];
        ASSERT_EQ(partNames(upload), (Lines { "picture", "description" }));
        platform::ImageInfo info = partImage(upload.parts[0].content);
        EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
        EXPECT_EQ(info.width, width);
        EXPECT_EQ(info.height, height);
        EXPECT_EQ(upload.parts[1].content, caption);
        EXPECT_TRUE(upload.signatureValid);
    }
    EXPECT_EQ(requests[4].queryValue("action"), "create");
}

// The kind decides three things: the type written into the moment, whether pictures are sent and
// in which form, and whether a close request comes before the event.
TEST_F(TeacherPublishTest, EachKindSendsItsPicturesItsOwnWay)
{
    struct Case {
        const char* name;
        int64_t kind;
        std::optional<std::string> type; // in the created moment; nullopt: absent
        Lines requests;
        Lines callbacks;
        // True when the image is the request body itself; false when it goes as a form part with a
        // caption beside it.
        bool rawPictures;
    };
    // The same moment object goes through all five cases. A type left behind in it by an earlier
    // case would show up in the last one, which expects no type.
    const std::vector<Case> cases {
        { "album: raw pictures, no close", kClassMomentAlbum, "CLASS_ALBUM", { create, pictureUpload, event },
          { "YES 0", "YES 1" }, true },
        { "school notice: captioned, closed", kClassMomentSchoolNotice, "SCHOOL_NOTICE",
          { create, pictureUpload, close, event }, { "YES 0", "YES 1" }, false },
        { "recipe: no pictures at all", kClassMomentSchoolFood, "SCHOOL_FOOD", { create }, { "YES 0" }, false },
        { "course table: no pictures at all", kClassMomentCourse, "CLASS_COURSE", { create }, { "YES 0" }, false },
        { "unknown kind: as an album, no type", 7, std::nullopt, { create, pictureUpload, event }, { "YES 0", "YES 1" },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replies and records from the previous case must go before the new script is set up, or
        // the lists compared below would hold more than one case's requests.
        backend.clearScript();
        backend.clearRequests();
        log.clear();
        scriptPublishing();
        publish({ picture(64, 48) }, {}, c.kind);

        EXPECT_EQ(requestLines(backend), c.requests);
        EXPECT_EQ(log.entries(), c.callbacks);
        auto requests = backend.requests();
        ASSERT_FALSE(requests.empty());
        nlohmann::json sent = nlohmann::json::parse(requests[0].parts.at(0).content);
        if (c.type)
            EXPECT_EQ(sent["type"], *c.type);
        else
            EXPECT_FALSE(sent.contains("type"));
        // Recipes and course tables stop after the create request, so there is no second request
        // to look at.
        if (requests.size() > 1) {
            // A raw picture has no parts and is read from the body. For the captioned form, part 1
            // is the description, which has to be present even though no captions were passed.
            EXPECT_EQ(requests[1].parts.empty(), c.rawPictures);
            if (c.rawPictures)
                EXPECT_EQ(partImage(requests[1].body).width, 64);
            else
                EXPECT_EQ(requests[1].parts.at(1).content, "") << "a missing caption is sent empty";
        }
    }
}

TEST_F(TeacherPublishTest, ARefusedPictureIsTriedThreeTimesThenTheSequenceFails)
{
    backend.on("POST", std::string(kMomentBase) + "/5/create", ScriptedReply::text("81"));
    // This single scripted error answers all three attempts, because the last reply for an address
    // goes on being used.
    backend.on("PUT", std::string(kMomentBase) + "/5/create/81/picture", ScriptedReply::error(500, 1, "x"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    // Both pictures would go to the same address, so the number of upload lines is what shows that
    // the second was not tried: three attempts for the first, and then nothing.
    publish({ picture(64, 48), picture(64, 48) }, { "a", "b" }, kClassMomentNotice);

    EXPECT_EQ(requestLines(backend), (Lines { create, pictureUpload, pictureUpload, pictureUpload }))
        << "no further picture, no close and no event";
    // The first "YES 0" belongs to the created moment and the next two to refused attempts that
    // will be repeated. The third refusal turns the flag to NO, with the count still at 0 because
    // no picture was accepted.
    EXPECT_EQ(log.entries(), (Lines { "YES 0", "YES 0", "YES 0", "NO 0" }));
}

TEST_F(TeacherPublishTest, APictureAcceptedOnASecondAttemptIsNotSentAgain)
{
    backend.on("POST", std::string(kMomentBase) + "/5/create", ScriptedReply::text("81"));
    const std::string picturePath = std::string(kMomentBase) + "/5/create/81/picture";
    // Replies for one address are used up in order: the first attempt gets the error, and the
    // second attempt and the next picture both get 9001.
    backend.on("PUT", picturePath, ScriptedReply::error(500, 1, "x"));
    backend.on("PUT", picturePath, ScriptedReply::text("9001"));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    publish({ picture(64, 48), picture(32, 32) }, {}, kClassMomentAlbum);

    // Of the three upload lines, two are the first picture's attempts and one is the second
    // picture. Sending the first again after its success would make four.
    EXPECT_EQ(requestLines(backend), (Lines { create, pictureUpload, pictureUpload, pictureUpload, event }));
    EXPECT_EQ(log.entries(), (Lines { "YES 0", "YES 0", "YES 1", "YES 2" }));
}

// A successful status is not enough to go on: the reply must also be text that is a plain id.
// Otherwise the sequence stops before a picture is sent.
TEST_F(TeacherPublishTest, AMomentWithoutAnIdEndsAtOnce)
{
    const std::vector<std::pair<const char*, ScriptedReply>> cases {
        { "refused", ScriptedReply::error(500, 1, "x") },
        { "no text", ScriptedReply::json({ { "id", 81 } }) },
        { "not an id", ScriptedReply::text("81/../../delete") },
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        backend.clearScript();
        backend.clearRequests();
        log.clear();
        backend.on("POST", std::string(kMomentBase) + "/5/create", reply);
        publish({ picture(64, 48) }, { "a" }, kClassMomentNotice);
        EXPECT_EQ(requestLines(backend), Lines { create });
        // With no moment there is no progress to report, so the failure comes without the "YES 0"
        // that precedes it when a picture is refused.
        EXPECT_EQ(log.entries(), Lines { "NO 0" });
    }
}

// The edit runs first and must succeed, then new pictures go up one by one, and the event follows
// for albums. Unlike publishing a notice, no close request is sent for any of these types.
TEST_F(TeacherPublishTest, AlbumEditChangesThenAddsPicturesThenAnnounces)
{
    const std::string edit = "POST " + std::string(kMomentBase) + "/5/edit";
    const std::string upload = "PUT " + std::string(kMomentBase) + "/5/create/31/picture";
    const std::string editEvent = "PUT " + std::string(kMomentBase) + "/5/event/31";
    ClassMomentProfile album;
    // The edit is answered with "ok" and not with an id, so the 31 in the upload and event
    // addresses has to come from this record.
    album.classMomentId = 31;
    album.type = "CLASS_ALBUM";
    album.content = "新说明";

    struct Case {
        const char* name;
        std::vector<platform::UIImagePtr> photos;
        std::string type;
        bool editRefused;
        Lines requests;
        Lines callbacks;
    };
    const std::vector<Case> cases {
        { "no new pictures", {}, "CLASS_ALBUM", false, { edit, editEvent }, { "YES 0" } },
        { "two new pictures", { picture(64, 48), picture(64, 48) }, "CLASS_ALBUM", false, { edit, upload, upload, editEvent },
          { "YES 0", "YES 1", "YES 2" } },
        { "not an album: no event", { picture(64, 48) }, "CLASS_NOTICE", false, { edit, upload }, { "YES 0", "YES 1" } },
        { "change refused", { picture(64, 48) }, "CLASS_ALBUM", true, { edit }, { "NO 0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        log.clear();
        // The POST wildcard below matches the edit address as well, so the refusal needs a reply
        // of its own for that exact address.
        if (c.editRefused)
            backend.on("POST", std::string(kMomentBase) + "/5/edit", ScriptedReply::error(500, 1, "x"));
        backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
        backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
        // One album record serves all the cases, so its type is set anew each time; it decides
        // whether the event is sent.
        album.type = c.type;
        manager.asyncEditClassMomentWithPhotos(c.photos, "3,4", album, log.callback());
        settle();

        EXPECT_EQ(requestLines(backend), c.requests);
        EXPECT_EQ(log.entries(), c.callbacks);
        // Every case sends at least the edit, even the refused one, so the first request can be
        // examined in each. The "3,4" has to reach the query unchanged, while the moment itself is
        // the JSON body.
        RecordedRequest changed = backend.requests().at(0);
        EXPECT_EQ(changed.queryValue("momentPictureIds"), "3,4");
        EXPECT_EQ(changed.jsonBody()["id"], 31);
        EXPECT_EQ(changed.jsonBody()["content"], "新说明");
    }
}

// Pictures go in the order of pubModelArray and choose their address by what they are: a kept one
// is changed under its own picture id, 77, and a new one is added under the notice's id, 31.
TEST_F(TeacherPublishTest, NoticeEditSendsKeptPicturesByTheirIdAndNewOnesToTheNotice)
{
    const std::string notice = kNoticeBase;
    // The edit has to answer with the notice id; the upload and close addresses carry it, and so
    // does each callback entry.
    backend.on("POST", notice + "/31/edit", ScriptedReply::text("31"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));

    SubmitPublicPublishModel submission;
    submission.classNoticeReq = std::make_shared<ClassNoticeRequest>();
    submission.classNoticeReq->title = "改过的通知";
    submission.classNoticeReq->content = "时间改到周六";
    submission.classNoticeReq->pictureIds = "75,76";
    auto kept = std::make_shared<PublicPublishModel>();
    kept->picId = 77;
    // A kept picture has an id and this flag but no image, so just its caption and position are
    // sent.
    kept->isNotSubmitImg = true;
    kept->descriptionStr = "原来的图";
    kept->pictureIndex = 1;
    auto added = std::make_shared<PublicPublishModel>();
    // No caption is set for the new picture, which covers the empty description checked below.
    added->image = picture(3840, 1000);
    added->pictureIndex = 2;
    submission.pubModelArray = { kept, added };
    ClassMomentProfile profile;
    profile.classMomentId = 31;

    manager.asyncEditClassNoticeWithSubPubPubilshModel(submission, profile, log.idCallback());
    settle();

    EXPECT_EQ(requestLines(backend), (Lines { "POST " + notice + "/31/edit", "POST " + notice + "/edit/77/picture",
                                              "PUT " + notice + "/create/31/picture",
                                              "POST " + notice + "/notify_transfer_completed/31" }));
    // "YES 0 31" follows the edit itself. The kept picture counts as progress just as the new one
    // does, so two entries bring the count to 2.
    EXPECT_EQ(log.entries(), (Lines { "YES 0 31", "YES 1 31", "YES 2 31" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The whole body is compared, so an additional field would fail the test. The picture ids
    // travel in the body here, whereas the album edit puts them in the query.
    EXPECT_EQ(requests[0].jsonBody(),
              (nlohmann::json { { "title", "改过的通知" }, { "content", "时间改到周六" }, { "pictureIds", "75,76" } }));
    ASSERT_EQ(partNames(requests[1]), (Lines { "description", "pictureIndex" }));
    EXPECT_EQ(requests[1].parts[0].content, "原来的图");
    EXPECT_EQ(requests[1].parts[1].content, "1");
    // The texts come before the image in this form, the reverse of the moment upload, where the
    // picture is the first part.
    ASSERT_EQ(partNames(requests[2]), (Lines { "description", "pictureIndex", "picture" }));
    EXPECT_EQ(requests[2].parts[0].content, "") << "a missing caption is sent empty";
    EXPECT_EQ(requests[2].parts[1].content, "2");
    platform::ImageInfo info = partImage(requests[2].parts[2].content);
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 500);
}

TEST_F(TeacherPublishTest, NoticeEditWithoutAnIdSendsNothingMore)
{
    // One reply is a refusal and the other a successful status whose text is not a plain id. Both
    // must stop the edit before the waiting picture is uploaded.
    for (ScriptedReply reply : { ScriptedReply::error(500, 1, "x"), ScriptedReply::text("31?x") }) {
        backend.clearScript();
        backend.clearRequests();
        log.clear();
        backend.on("POST", std::string(kNoticeBase) + "/31/edit", reply);
        SubmitPublicPublishModel submission;
        auto added = std::make_shared<PublicPublishModel>();
        added->image = picture(8, 8);
        submission.pubModelArray = { added };
        ClassMomentProfile profile;
        profile.classMomentId = 31;
        manager.asyncEditClassNoticeWithSubPubPubilshModel(submission, profile, log.idCallback());
        settle();
        EXPECT_EQ(backend.requestCount(), 1u);
        // The entry ends in a space because the id that follows the count is empty.
        EXPECT_EQ(log.entries(), Lines { "NO 0 " });
    }
}

TEST_F(TeacherPublishTest, FastPhotosSendEachRecordThenItsPhoto)
{
    const std::string recordPath = "/api/rest/v2/child/record/byteacher/";
    const std::string photoPath = "/api/rest/v3/child/record/create/picture";
    // One child's record can be answered with several ids. The whole list is handed on to that
    // record's photo request as childRecordIds.
    backend.on("PUT", recordPath + "12", ScriptedReply::text("601,602"));
    backend.on("PUT", recordPath + "13", ScriptedReply::text("603"));
    // The first photo attempt is refused and the later ones succeed, so the first record's photo
    // is sent twice and the second's once.
    backend.on("PUT", photoPath, ScriptedReply::error(500, 1, "x"));
    backend.on("PUT", photoPath, ScriptedReply::text("ok"));
    RecordList<ChildRecord> records;
    for (int64_t childId : { 12, 13 }) {
        auto record = std::make_shared<ChildRecord>();
        record->childId = childId;
        record->content = "午睡很香";
        records.push_back(record);
    }

    manager.asyncPutFastPhotos({ picture(40, 30), picture(40, 30) }, records, log.callback());
    settle();

    // Photos pair with records by position, and a record's photo has to be accepted before the
    // next record is sent. Repeating the photo does not send its record again.
    EXPECT_EQ(requestLines(backend), (Lines { "PUT " + recordPath + "12", "PUT " + photoPath, "PUT " + photoPath,
                                              "PUT " + recordPath + "13", "PUT " + photoPath }));
    EXPECT_EQ(log.entries(), (Lines { "YES 0", "YES 1", "YES 2" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].jsonBody()["content"], "午睡很香");
    EXPECT_EQ(requests[1].queryValue("childRecordIds"), "601,602");
    EXPECT_EQ(requests[4].queryValue("childRecordIds"), "603");
    EXPECT_NE(requests[1].queryValue("pictureKey"), requests[2].queryValue("pictureKey"))
        << "every attempt goes under a key of its own";
    EXPECT_EQ(partImage(requests[2].body).width, 40) << "sent as taken";

    // A photo missing for a record: nothing is sent.
    backend.clearRequests();
    log.clear();
    // One photo for two records. The script is still in place and would answer, so a count of zero
    // means the manager stopped before sending.
    manager.asyncPutFastPhotos({ picture(40, 30) }, records, log.callback());
    settle();
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_EQ(log.entries(), Lines { "NO 0" });

    // A record the server never answers with ids is tried three times; its
    // photo and the records after it are not sent.
    backend.clearScript();
    backend.clearRequests();
    log.clear();
    // The ids end up in a query value, so text that is not a plain list of ids counts as a failed
    // attempt although its status is a success.
    backend.on("PUT", recordPath + "12", ScriptedReply::text("601&x=1"));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    manager.asyncPutFastPhotos({ picture(40, 30), picture(40, 30) }, records, log.callback());
    settle();
    // The parentheses build a list of three equal lines. Failed attempts at a record add no
    // entries of their own, hence the single "NO 0" below.
    EXPECT_EQ(requestLines(backend), Lines(3, "PUT " + recordPath + "12"));
    EXPECT_EQ(log.entries(), Lines { "NO 0" });
}

TEST_F(TeacherPublishTest, EmptyCallbacksAreNotCalledAndTheWorkStillRuns)
{
    scriptPublishing();
    // An empty callback must be skipped at each progress step, since calling an empty
    // std::function throws.
    manager.asyncPutClassMomentWithPhotos({ picture(8, 8) }, {}, moment, kClassMomentAlbum, nullptr);
    settle();
    EXPECT_EQ(requestLines(backend), (Lines { create, pictureUpload, event }));

    backend.clearRequests();
    manager.asyncEditClassNoticeWithClassMomentId(31, ClassNoticeRequest {}, nullptr);
    // There is no settle before this check, so the request has to be recorded by the time the call
    // returns.
    EXPECT_EQ(backend.requestCount(), 1u);
}

}
}
