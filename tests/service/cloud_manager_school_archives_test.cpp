// School archives and the kindergarten profile against the fake back end:
// the requests, the flag rule, covers and logos, and a section saved with
// its pictures one request each.
#include "service/cloud_manager.h"
#include "service/school_admin_test_support.h"

#include "core/model/archive_records.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sprout {
namespace {

// The section's text is posted to the first address and its pictures to the second. The 55 in the
// second is the id that the scripted text reply gives, so a test that answers kSectionPath with
// another id must script another picture address too.
constexpr const char* kSectionPath = "/api/rest/v3/school/save/description";
constexpr const char* kPicturesOf55 = "/api/rest/v3/school/save/description/55/picture";

using Report = std::pair<bool, size_t>;

// The tests script replies on the fake back end, call the manager directly and then compare the
// recorded requests with the returned values. The section save answers only through repeated
// reports, so saveSection turns it into a blocking call that returns them as a list. keptPicture
// and newPicture build the two kinds of item such a save takes, and partNames and part read back
// the multipart bodies it sends.
class CloudManagerSchoolArchivesTest : public SchoolAdminTest {
protected:
    // Saves a section and waits for its final report; every report must come
    // on a thread other than the main one.
    std::vector<Report> saveSection(std::vector<SubmitClassMonment> items, const std::string& ids = "")
    {
        // The record supplies only the kind here. The text is passed separately and arrives as
        // "content" in the request body.
        auto section = std::make_shared<SchoolDescriptionModel>();
        section->type = kSchoolSectionScenery;
        // Taken before the items are moved into the call, since the vector's size can no longer be
        // relied on afterwards.
        const size_t count = items.size();
        // Shared with the reports, so one that comes after this returns (a
        // save slower than the wait) is still counted and never touches a
        // finished call's stack.
        struct Reports {
            // Reports are appended on a background thread while the test thread reads the list, so
            // both sides take this lock. The two flags are atomic because they are read without
            // it.
            std::mutex mutex;
            // Each entry pairs the success flag with the number of items accepted so far. { true,
            // 0 } follows the text, { true, 1 } follows the first item, and a refused attempt that
            // will be repeated reports the unchanged number.
            std::vector<Report> list;
            std::atomic<bool> finished { false };
            std::atomic<bool> onMain { false };
        };
        auto state = std::make_shared<Reports>();
        manager.asyncCreateSchoolArchivesTextAndPicWithTitleContent(
            "园区一角", std::move(items), section, ids, [state, count](bool success, size_t index) {
                if (RunLoop::main().isCurrentThread())
                    state->onMain = true;
                std::lock_guard lock(state->mutex);
                state->list.emplace_back(success, index);
                // A save ends with a failure or with the report that reaches the item count. With
                // two items { true, 2 } is final, and with none the text's own { true, 0 } is,
                // because count is 0.
                if (!success || index == count)
                    state->finished = true;
            });
        // The main loop keeps running while the test waits. EXPECT is used because gtest's fatal
        // assertions need a function returning void. After a timeout the reports gathered so far
        // are still returned, so the caller's comparison shows how far the save came.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return state->finished.load(); }, std::chrono::seconds(20)));
        EXPECT_FALSE(state->onMain.load()) << "the save reports on its background thread";
        // Nothing may follow the final report.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The list is copied while the lock is held. A report that arrived during the pause is
        // part of the copy and makes the caller's exact comparison fail.
        std::lock_guard lock(state->mutex);
        return state->list;
    }

    // Builds an item for a picture the service already holds. With isNotSubmitImg set and no image
    // attached, the save sends a "momentPicture" part with the id and caption and no "picture"
    // part.
    static SubmitClassMonment keptPicture(int64_t picId, std::string caption)
    {
        SubmitClassMonment item;
        item.picId = picId;
        item.isNotSubmitImg = true;
        item.descriptionStr = std::move(caption);
        return item;
    }

    // Builds an item whose image still has to be uploaded. picId is left unset and goes out as id
    // 0, while position travels as "pictureIndex".
    static SubmitClassMonment newPicture(int32_t position, int width, int height, std::string caption = "")
    {
        SubmitClassMonment item;
        item.pictureIndex = position;
        item.descriptionStr = std::move(caption);
        item.image = filledPicture(width, height);
        return item;
    }

    // Keeps the order in which the parts were sent, so comparing the result with a list checks
    // their order as well as their presence.
    static std::vector<std::string> partNames(const RecordedRequest& request)
    {
        std::vector<std::string> names;
        for (const RecordedPart& part : request.parts)
            names.push_back(part.name);
        return names;
    }

    // Returns a pointer into the request's own parts, or null when no part has that name. The
    // request must therefore outlive the pointer.
    static const RecordedPart* part(const RecordedRequest& request, const std::string& name)
    {
        auto it = std::find_if(request.parts.begin(), request.parts.end(),
                               [&](const RecordedPart& p) { return p.name == name; });
        return it == request.parts.end() ? nullptr : &*it;
    }
};

// Each row pairs one call with the method, path and query it must produce. The calls pass null for
// the error or completion, so the table also covers callers that want neither.
TEST_F(CloudManagerSchoolArchivesTest, EachRequestGoesToItsAddress)
{
    const QueryPairs key { { "sessionKey", kAdminSessionKey } };
    SchoolMessage profile;
    // The profile edit row captures this record by reference, so it has to stay alive until the
    // table has been run.
    profile.schoolId = 8;
    // The cover row carries the text of kSchoolSectionTeachers in its path exactly as the constant
    // spells it, so respelling the constant breaks this row. In the section text row "pictureIds"
    // is sent even when it is empty.
    const std::vector<WireCase> cases {
        { "archivable moments", [](CloudManager& m) { m.getSchoolArchivesWithMinDataId(0, nullptr); }, "GET",
          "/api/rest/v3/school/moment", { { "minDataId", "0" }, { "sessionKey", kAdminSessionKey } } },
        { "archive", [](CloudManager& m) { (void)m.setSchoolArchivesWithMomentId(31, nullptr); }, "POST",
          "/api/rest/v3/school/set/31/archived", key },
        { "take out", [](CloudManager& m) { (void)m.cancelSchoolArchivesWithMomentId(31, nullptr); }, "POST",
          "/api/rest/v3/school/cancel/31/archived", key },
        { "school archive", [](CloudManager& m) { m.getLastPartSchoolArchivesWithSchoolId(8, 31, nullptr); }, "GET",
          "/api/rest/v3/school/8/archives", { { "minDataId", "31" }, { "sessionKey", kAdminSessionKey } } },
        { "profile", [](CloudManager& m) { m.getSchoolArchivesDescriptionWithSchoolId(8, nullptr); }, "GET",
          "/api/rest/v3/school/8/profile", key },
        { "cover", [](CloudManager& m) { (void)m.createSchoolArchivesTitlePageWithImgae(picture(10, 10), kSchoolSectionTeachers, nullptr); },
          "POST", "/api/rest/v3/school/save/SCHOOL_TRACHER/cover", key },
        { "profile edit", [&](CloudManager& m) { (void)m.postKindergartenMessageWithImg(nullptr, profile, nullptr); }, "POST",
          "/api/rest/v3/school/edit", key },
        { "section text",
          [](CloudManager& m) {
              m.asyncCreateschoolArchivesDescriptionWithSchoolDescriptionModel(nullptr, "", "", nullptr);
          },
          "POST", kSectionPath, { { "pictureIds", "" }, { "sessionKey", kAdminSessionKey } } },
    };
    // One catch-all reply per method is enough because only the requests are compared here. An
    // empty array is a valid list, and the text "55" is a valid answer for the section text.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("55"));
    expectWire(backend, manager, cases);

    // The moment requests carry no body.
    backend.clearRequests();
    (void)manager.setSchoolArchivesWithMomentId(31, nullptr); // only the request is looked at
    EXPECT_EQ(backend.lastRequest().body, "");
}

TEST_F(CloudManagerSchoolArchivesTest, ListsAndProfileMapTheReply)
{
    // In nlohmann's brace syntax a list made up of string-and-value pairs becomes an object and
    // other lists become arrays. The outer braces here hold two objects, so the reply is an array
    // of two records.
    backend.on("GET", "/api/rest/v3/school/8/archives",
               ScriptedReply::json({ { { "id", 31 }, { "archived", true }, { "type", "CLASS_NOTICE" } },
                                     { { "id", 29 }, { "archived", true }, { "type", "CLASS_ALBUM" } } }));
    // A single pair in the outer braces makes this an object, which is the wrong shape for a list
    // request although the status is a success.
    backend.on("GET", "/api/rest/v3/school/moment", ScriptedReply::json({ { "id", 31 } }));
    backend.on("GET", "/api/rest/v3/school/8/profile",
               ScriptedReply::json({ { "id", 8 },
                                     { "fullName", "阳光幼儿园" },
                                     { "schoolDescriptions",
                                       { { { "type", "SCHOOL_SCENERY" },
                                           { "descriptionPictures", { { { "id", 77 }, { "description", "操场" } } } } } } } }));

    CMErrorPtr error;
    auto page = manager.getLastPartSchoolArchivesWithSchoolId(8, 0, &error);
    // Checked fatally because the next lines dereference the page and its first and last records.
    ASSERT_TRUE(page && page->size() == 2);
    // The reply's "id" becomes momentId, and the records keep the order of the reply, with 29
    // last.
    EXPECT_EQ(page->back()->momentId, 29);
    EXPECT_EQ(page->front()->type, "CLASS_NOTICE");

    EXPECT_FALSE(manager.getSchoolArchivesWithMinDataId(0, &error).has_value()) << "a dictionary is no list";
    // A success status with the wrong shape gives no list and no error either. A caller therefore
    // has to test the list itself, since a null error does not prove that there is one.
    EXPECT_EQ(error, nullptr);

    auto profile = manager.getSchoolArchivesDescriptionWithSchoolId(8, &error);
    ASSERT_NE(profile, nullptr);
    // The key "id" maps to a different field in each record: schoolId in the profile and
    // momentPicId in a section's picture.
    EXPECT_EQ(profile->schoolId, 8);
    ASSERT_EQ(profile->schoolDescriptions.size(), 1u);
    ASSERT_EQ(profile->schoolDescriptions[0]->descriptionPictures.size(), 1u);
    EXPECT_EQ(profile->schoolDescriptions[0]->descriptionPictures[0]->momentPicId, 77);

    // The replies above are dropped first so that the refusal is what the profile request now
    // meets.
    backend.clearScript();
    backend.on("GET", "/api/rest/v3/school/*", ScriptedReply::error(403, 7002, "无权限"));
    // A refused request gives a null profile and fills the error with the service's own message.
    EXPECT_EQ(manager.getSchoolArchivesDescriptionWithSchoolId(8, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorInfo, "无权限");
}

// The four flag methods take their result from the HTTP status alone. A 200 whose body says
// "success": false still counts as done, and so does a 204 with no body.
TEST_F(CloudManagerSchoolArchivesTest, FlagsFollowTheStatusWhateverTheBodySays)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool success;
        // Empty in the successful rows, where no error exists to compare it with.
        std::string errorText;
    };
    const std::vector<Case> cases {
        { "200 reporting failure", ScriptedReply::json({ { "success", false } }), true, "" },
        { "plain no", ScriptedReply::text("no"), true, "" },
        { "204", ScriptedReply::noContent(), true, "" },
        { "refused", ScriptedReply::error(400, 7003, "已归档"), false, "已归档" },
    };
    using Flag = std::function<bool(CloudManager&, CMErrorPtr*)>;
    SchoolMessage profile;
    // The four methods are wrapped in one signature so that each meets each reply, sixteen runs in
    // total.
    const std::vector<std::pair<std::string, Flag>> flags {
        { "archive", [](CloudManager& m, CMErrorPtr* e) { return m.setSchoolArchivesWithMomentId(31, e); } },
        { "take out", [](CloudManager& m, CMErrorPtr* e) { return m.cancelSchoolArchivesWithMomentId(31, e); } },
        { "cover",
          [](CloudManager& m, CMErrorPtr* e) {
              return m.createSchoolArchivesTitlePageWithImgae(picture(10, 10), kSchoolSectionScenery, e);
          } },
        { "profile edit", [&](CloudManager& m, CMErrorPtr* e) { return m.postKindergartenMessageWithImg(nullptr, profile, e); } },
    };
    for (const Case& c : cases) {
        for (const auto& [name, flag] : flags) {
            backend.clearScript();
            backend.on("POST", "/api/rest/v3/school/*", c.reply);
            // Declared anew for each run, so an error left by a refused run cannot be taken for
            // the result of the next.
            CMErrorPtr error;

            EXPECT_EQ(flag(manager, &error), c.success) << c.name << " " << name;
            // Holds in both directions: success must leave the error null and failure must set it.
            ASSERT_EQ(error == nullptr, c.success) << c.name << " " << name;
            if (error) {
                // The fixed 400 fits because the table has one refused row, which uses that
                // status. A second refused row with another status would need its own field in
                // Case.
                EXPECT_EQ(error->httpStatus, 400) << c.name << " " << name;
                EXPECT_EQ(error->errorInfo, c.errorText) << c.name << " " << name;
            }
        }
    }
}

TEST_F(CloudManagerSchoolArchivesTest, CoverIsScaledTo640AndLeavesTheErrorAloneOnSuccess)
{
    backend.on("POST", "/api/rest/v3/school/save/*", ScriptedReply::noContent());
    // A recognisable error is placed in the out parameter beforehand. The check after the save
    // compares pointers, so clearing the error or replacing it with an equal one would both fail.
    CMErrorPtr earlier = CMError::errorWithHttpStatus(500, 1, "earlier");
    CMErrorPtr error = earlier;

    ASSERT_TRUE(manager.createSchoolArchivesTitlePageWithImgae(picture(3000, 1500), kSchoolSectionScenery, &error));

    EXPECT_EQ(error, earlier) << "a saved cover leaves the caller's error as it was";
    RecordedRequest request = backend.lastRequest();
    ASSERT_TRUE(request.multipartValid);
    EXPECT_EQ(partNames(request), std::vector<std::string> { "cover" });
    platform::ImageInfo info = partImage(request.parts[0]);
    EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
    // The longer side is brought down to 640 and the shape is kept: 3000 by 1500 shrinks by
    // 640/3000, which gives 640 by 320.
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 320);

    // A kind is one path segment, whatever it holds.
    backend.clearRequests();
    (void)manager.createSchoolArchivesTitlePageWithImgae(picture(10, 10), "A/B?x=1", &error); // only the request is looked at
    // The slash, question mark and equals sign arrive as %2F, %3F and %3D. Unencoded, the kind
    // would add a path segment and start a query of its own, which the next check on the query
    // would also show.
    EXPECT_EQ(backend.lastRequest().path, "/api/rest/v3/school/save/A%2FB%3Fx%3D1/cover");
    EXPECT_EQ(queryWithoutSign(backend.lastRequest()), (QueryPairs { { "sessionKey", kAdminSessionKey } }));

    // A picture that cannot be encoded is refused unsent.
    backend.clearRequests();
    // A null image stands for one that cannot be encoded. The call returns false, puts a new error
    // in place of the earlier one and sends nothing.
    EXPECT_FALSE(manager.createSchoolArchivesTitlePageWithImgae(nullptr, kSchoolSectionScenery, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error, earlier);
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(CloudManagerSchoolArchivesTest, ProfileEditSendsTheRecordAndALogoOnlyWhenGiven)
{
    backend.on("POST", "/api/rest/v3/school/edit", ScriptedReply::text("ok"));
    SchoolMessage profile;
    profile.schoolId = 8;
    profile.fullName = "阳光幼儿园";

    // A null logo leaves that part out altogether, so the request holds the record alone.
    ASSERT_TRUE(manager.postKindergartenMessageWithImg(nullptr, profile, nullptr));
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(partNames(request), std::vector<std::string> { "schoolProfile" });
    nlohmann::json record = nlohmann::json::parse(request.parts[0].content);
    // The record's schoolId is written under the key "id", the same name the profile reply uses
    // for it.
    EXPECT_EQ(record["id"], 8);
    EXPECT_FALSE(record.contains("schoolId"));
    EXPECT_EQ(record["fullName"], "阳光幼儿园");
    // Looked up in the raw text because parsing drops the line breaks.
    EXPECT_NE(request.parts[0].content.find('\n'), std::string::npos) << "the record goes pretty-printed";

    ASSERT_TRUE(manager.postKindergartenMessageWithImg(picture(800, 1600), profile, nullptr));
    request = backend.lastRequest();
    EXPECT_EQ(partNames(request), (std::vector<std::string> { "schoolProfile", "logo" }));
    platform::ImageInfo info = partImage(request.parts[1]);
    // The limit applies to the longer side, which is the height here: 800 by 1600 times 0.4 gives
    // 320 by 640.
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 640);
}

// The completion receives the id as text when the service answers with plain text. A JSON object
// or a failed status gives no id, even if the object contains one.
TEST_F(CloudManagerSchoolArchivesTest, SectionTextAnswersTheIdOrNothing)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<std::string> id;
    };
    const std::vector<Case> cases {
        { "id", ScriptedReply::text("55"), "55" },
        { "json without text", ScriptedReply::json({ { "id", 55 } }), std::nullopt },
        { "failed", ScriptedReply::error(400, 7001, "x"), std::nullopt },
    };
    auto section = std::make_shared<SchoolDescriptionModel>();
    section->type = kSchoolSectionEnrolment;
    for (const Case& c : cases) {
        backend.clearScript();
        backend.clearRequests();
        backend.on("POST", kSectionPath, c.reply);
        bool called = false;
        // This value and the non-null error below are placeholders that none of the cases expects.
        // Seeing them replaced by nothing and by null proves that the completion passed those
        // values.
        std::optional<std::string> answered = "unset";
        CMErrorPtr answeredError = std::make_shared<CMError>();
        // Despite its name this call runs its completion before it returns, which is why the
        // lambda can capture the loop's locals by reference.
        manager.asyncCreateschoolArchivesDescriptionWithSchoolDescriptionModel(
            section, "招生简章正文", "3,4", [&](std::optional<std::string> id, CMErrorPtr error) {
                called = true;
                answered = std::move(id);
                answeredError = std::move(error);
            });

        EXPECT_TRUE(called) << c.name << ": called before returning";
        EXPECT_EQ(answered, c.id) << c.name;
        // The error stays null even for the refused request, so a caller can recognise a failure
        // only by the missing id.
        EXPECT_EQ(answeredError, nullptr) << c.name;
        RecordedRequest request = backend.lastRequest();
        // The kind on the wire is the text of kSchoolSectionEnrolment, which is SCHOOL_STUDENT.
        EXPECT_EQ(request.jsonBody(), (nlohmann::json { { "type", "SCHOOL_STUDENT" }, { "content", "招生简章正文" } }));
        EXPECT_EQ(request.queryValue("pictureIds"), "3,4");
    }

    // No record: the kind goes out empty. Typed ids cannot add parameters.
    backend.clearRequests();
    // The typed ids contain characters that would end the value and add a second session key. They
    // have to arrive as one "pictureIds" value, with the real key after it.
    manager.asyncCreateschoolArchivesDescriptionWithSchoolDescriptionModel(nullptr, "", "3&sessionKey=x#", nullptr);
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.jsonBody(), (nlohmann::json { { "type", "" }, { "content", "" } }));
    EXPECT_EQ(queryWithoutSign(request),
              (QueryPairs { { "pictureIds", "3&sessionKey=x#" }, { "sessionKey", kAdminSessionKey } }));
}

// The save posts the text first, takes the id from its reply and then sends one request per item
// to the address built from that id.
TEST_F(CloudManagerSchoolArchivesTest, SectionSaveSendsTextThenEachItemInOrder)
{
    backend.on("POST", kSectionPath, ScriptedReply::text("55"));
    backend.on("POST", kPicturesOf55, ScriptedReply::text("ok"));

    std::vector<Report> reports = saveSection({ keptPicture(77, "操场"), newPicture(1, 4000, 3000) }, "12,13");

    // Three reports for two items: one after the text, then one after each accepted item.
    EXPECT_EQ(reports, (std::vector<Report> { { true, 0 }, { true, 1 }, { true, 2 } }));
    std::vector<RecordedRequest> requests = backend.requests();
    // Checked fatally because the requests are read by index below.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, kSectionPath);
    EXPECT_EQ(requests[0].jsonBody(), (nlohmann::json { { "type", "SCHOOL_SCENERY" }, { "content", "园区一角" } }));
    EXPECT_EQ(requests[0].queryValue("pictureIds"), "12,13");

    // Starts at 1 because request 0 is the text, which goes to another address and has a JSON
    // body.
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, kPicturesOf55);
        EXPECT_EQ(queryWithoutSign(requests[i]), (QueryPairs { { "sessionKey", kAdminSessionKey } }));
        EXPECT_TRUE(requests[i].signatureValid);
        ASSERT_TRUE(requests[i].multipartValid);
    }
    // The kept picture sends its caption and id only.
    EXPECT_EQ(partNames(requests[1]), std::vector<std::string> { "momentPicture" });
    const std::string kept = requests[1].parts[0].content;
    // The comparison is exact, so a "pictureIndex" or any other extra key in a kept picture's
    // record would fail it.
    EXPECT_EQ(nlohmann::json::parse(kept), (nlohmann::json { { "description", "操场" }, { "id", 77 } }));
    EXPECT_NE(kept.find('\n'), std::string::npos) << "pretty-printed";

    // The new picture sends itself, scaled to 1920, with caption, position and id 0.
    EXPECT_EQ(partNames(requests[2]), (std::vector<std::string> { "picture", "momentPicture" }));
    const std::string added = part(requests[2], "momentPicture")->content;
    EXPECT_EQ(nlohmann::json::parse(added), (nlohmann::json { { "description", "" }, { "pictureIndex", 1 }, { "id", 0 } }));
    // Comparing parsed JSON ignores the order of keys, so the order caption, position, id is
    // checked by where the names stand in the raw text.
    EXPECT_LT(added.find("\"description\""), added.find("\"pictureIndex\""));
    EXPECT_LT(added.find("\"pictureIndex\""), added.find("\"id\""));
    platform::ImageInfo info = partImage(*part(requests[2], "picture"));
    EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
    // Section pictures have a larger limit than covers: 4000 by 3000 times 0.48 gives 1920 by
    // 1440.
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1440);
}

TEST_F(CloudManagerSchoolArchivesTest, SectionWithoutItemsEndsAtOnce)
{
    backend.on("POST", kSectionPath, ScriptedReply::text("55"));
    EXPECT_EQ(saveSection({}), (std::vector<Report> { { true, 0 } }));
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(CloudManagerSchoolArchivesTest, RefusedPictureIsTriedAgainAtMostThreeTimes)
{
    backend.on("POST", kSectionPath, ScriptedReply::text("55"));
    // The first item is refused twice (a failed status, then a JSON reply
    // without text) and accepted the third time.
    backend.on("POST", kPicturesOf55, ScriptedReply::error(500, 1, "busy"));
    // A success status is not enough for a picture; without plain text in the reply the attempt
    // counts as refused. Replies scripted for one address are used in turn and the last stays in
    // force, so "ok" also answers the second item.
    backend.on("POST", kPicturesOf55, ScriptedReply::json({ { "saved", false } }));
    backend.on("POST", kPicturesOf55, ScriptedReply::text("ok"));

    std::vector<Report> reports = saveSection({ newPicture(1, 50, 50), newPicture(2, 50, 50) });

    // The first { true, 0 } is the text and the next two are the refused attempts. The attempts
    // accepted for the two items give 1 and 2.
    EXPECT_EQ(reports, (std::vector<Report> { { true, 0 }, { true, 0 }, { true, 0 }, { true, 1 }, { true, 2 } }));
    // One text request, three attempts for the first item and one for the second.
    EXPECT_EQ(backend.requestCount(), 5u);

    // A picture never accepted ends the save after its third attempt; the
    // items after it are not sent.
    backend.clearScript();
    backend.clearRequests();
    backend.on("POST", kSectionPath, ScriptedReply::text("55"));
    backend.on("POST", kPicturesOf55, ScriptedReply::error(500, 1, "busy"));

    reports = saveSection({ newPicture(1, 50, 50), keptPicture(77, "") });

    // The first two refusals still report true because another attempt follows. The third reports
    // false, with the number of accepted items still 0.
    EXPECT_EQ(reports, (std::vector<Report> { { true, 0 }, { true, 0 }, { true, 0 }, { false, 0 } }));
    std::vector<RecordedRequest> requests = backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The second item is a kept picture and would send "momentPicture" alone. Finding both parts
    // in each request shows that the three attempts all belong to the first item.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(partNames(requests[i]), (std::vector<std::string> { "picture", "momentPicture" })) << i;
}

TEST_F(CloudManagerSchoolArchivesTest, SectionSaveFailsBeforeAnyPictureWithoutAUsableId)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    // The reply becomes part of the picture address, so it must be a usable id. Text with slashes
    // would lead to another path, and a lone space counts as empty.
    const std::vector<Case> cases {
        { "failed", ScriptedReply::error(400, 7001, "x") },
        { "json without text", ScriptedReply::json({ { "id", 55 } }) },
        { "not an id", ScriptedReply::text("55/../../user") },
        { "empty text", ScriptedReply::text(" ") },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        backend.clearRequests();
        backend.on("POST", kSectionPath, c.reply);
        // Picture requests would be accepted here, so the count of one below shows that the save
        // stopped by itself and was not halted by a refused picture.
        backend.on("POST", "/api/rest/v3/school/save/description/*", ScriptedReply::text("ok"));

        EXPECT_EQ(saveSection({ newPicture(1, 50, 50) }), (std::vector<Report> { { false, 0 } })) << c.name;
        EXPECT_EQ(backend.requestCount(), 1u) << c.name << ": no picture is sent";
    }
}

// The items are checked before the text is sent. One unusable item therefore stops the save with
// no request made, even though the kept picture before it is valid.
TEST_F(CloudManagerSchoolArchivesTest, NewItemWithoutAPictureRefusesTheWholeSave)
{
    backend.on("POST", kSectionPath, ScriptedReply::text("55"));
    // Has neither an image nor the mark of a kept picture, so there is nothing to upload for it.
    SubmitClassMonment empty;
    empty.pictureIndex = 1;

    EXPECT_EQ(saveSection({ keptPicture(77, ""), empty }), (std::vector<Report> { { false, 0 } }));
    EXPECT_EQ(backend.requestCount(), 0u) << "nothing is saved half";
}

// The asynchronous forms are all started before any result is awaited. Two of them are refused, so
// both flag values and the error text are seen coming back.
TEST_F(CloudManagerSchoolArchivesTest, TwinsPostToTheMainQueue)
{
    backend.on("GET", "/api/rest/v3/school/moment", ScriptedReply::json({ { { "id", 31 } } }));
    backend.on("GET", "/api/rest/v3/school/8/archives", ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", "/api/rest/v3/school/8/profile", ScriptedReply::json({ { "id", 8 } }));
    backend.on("POST", "/api/rest/v3/school/set/31/archived", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/v3/school/cancel/31/archived", ScriptedReply::error(400, 7003, "未归档"));
    backend.on("POST", "/api/rest/v3/school/save/SCHOOL_SCENERY/cover", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/v3/school/edit", ScriptedReply::error(400, 7004, "名称重复"));

    MainQueueOutcomes outcomes;
    // Makes a completion that notes its name, "yes" or "no", and the error text if there is one.
    // The name is copied into the inner lambda because the completion runs after flagNote has
    // returned.
    auto flagNote = [&](std::string name) {
        return [&outcomes, name](bool flag, CMErrorPtr error) {
            outcomes.note(name + (flag ? " yes" : " no") + (error ? " " + error->errorInfo : ""));
        };
    };
    manager.asyncGetSchoolArchivesWithMinDataId(0, [&](OptionalRecordList<SchoolArchivesModel> list, CMErrorPtr) {
        // 99 marks a missing list, so "moments 1" and the "archive 0" below are real lists, the
        // second one empty.
        outcomes.note("moments " + std::to_string(list ? list->size() : 99));
    });
    manager.asyncGetLastPartSchoolArchivesWithSchoolId(8, 0, [&](OptionalRecordList<SchoolArchivesModel> list, CMErrorPtr) {
        outcomes.note("archive " + std::to_string(list ? list->size() : 99));
    });
    manager.asyncGetSchoolArchivesDescriptionWithSchoolId(8, [&](std::shared_ptr<SchoolMessage> profile, CMErrorPtr) {
        outcomes.note("profile " + std::to_string(profile ? profile->schoolId : 0));
    });
    manager.asyncSetSchoolArchivesWithMomentId(31, flagNote("archive"));
    manager.asyncCancelSchoolArchivesWithMomentId(31, flagNote("take out"));
    manager.asyncCreateSchoolArchivesTitlePageWithImgae(picture(20, 20), kSchoolSectionScenery, flagNote("cover"));
    manager.asyncPostKindergartenMessageWithImg(nullptr, SchoolMessage {}, flagNote("edit"));

    // The calls finish in no fixed order, so the seven notes are compared sorted. The two that
    // begin with "archive" are the school archive's list and the archive flag.
    EXPECT_EQ(outcomes.waitForSorted(7),
              (std::vector<std::string> { "archive 0", "archive yes", "cover yes", "edit no 名称重复", "moments 1",
                                          "profile 8", "take out no 未归档" }));
}

}
}
