// A teacher's parent invitations against the fake back end: the addresses
// and bodies, which answers count as success, and the invited parent's own
// profile completion with its scaled picture.
#include "class_group_test_support.h"

#include "core/model/classmate_records.h"
#include "core/model/school_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Drives the teacher's invitation calls and the invited parent's profile completion against
// scripted replies. The two builders make the input records; a test then scripts a reply for a
// verb and path, calls the manager, and checks the returned value, the error and the request that
// the back end recorded. The script has to be in place before the call, because the synchronous
// methods have their answer by the time they return. Tests of the asynchronous forms keep the main
// loop running until the completions have changed a flag or counter that lives on the test's
// stack.
class CloudManagerParentInvitesTest : public ClassGroupTest {
protected:
    // The id 77 is set although no expected body contains it: the list test compares whole bodies,
    // so an id that slipped into the request would fail there.
    static std::shared_ptr<Teacher> contact(const std::string& name, const std::string& phone)
    {
        auto teacher = std::make_shared<Teacher>();
        teacher->name = name;
        teacher->phone = phone;
        teacher->teacherId = 77;
        return teacher;
    }
    static TeacherInvitePO single(const std::string& name, const std::string& phone)
    {
        TeacherInvitePO invite;
        invite.inviteeUserName = name;
        invite.inviteePhone = phone;
        return invite;
    }
};

TEST_F(CloudManagerParentInvitesTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kSessionKey;
    // Each row gives a name, the call, the verb, the path and the query pairs. Results are dropped
    // because this test looks at the wire and not at the answer.
    const std::vector<WireCase> cases {
        { "open invitations", [](CloudManager& m) { m.getInviteListWithClassId(5, nullptr); }, "GET",
          "/api/rest/v4/teacher/invite/list/5", { { "sessionKey", key } } },
        { "one parent",
          [](CloudManager& m) { (void)m.inviteSingleParentWithTeacherInvitePO(single("李", "13800000001"), 5, nullptr); },
          "PUT", "/api/rest/v4/teacher/invite/add/5/single", { { "sessionKey", key } } },
        { "several parents",
          [](CloudManager& m) { (void)m.inviteMutableParentWithTeacherInvitePOArray({ contact("李", "1") }, 5, nullptr); },
          "PUT", "/api/rest/v4/teacher/invite/add/5/list", { { "sessionKey", key } } },
        { "send again", [](CloudManager& m) { (void)m.reSendInviteWithInviteId(41, nullptr); }, "POST",
          "/api/rest/v4/teacher/invite/resend/41", { { "sessionKey", key } } },
        { "withdraw", [](CloudManager& m) { (void)m.cancelInviteWithInviteId(41, nullptr); }, "DELETE",
          "/api/rest/v4/teacher/invite/cancel/41", { { "sessionKey", key } } },
    };
    // The wildcard covers the rows of one verb. The list request is answered with an array, the
    // shape it accepts, and the writing requests with the plain text "ok".
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::text("ok"));
    expectWire(backend, manager, cases);
}

TEST_F(CloudManagerParentInvitesTest, OneParentIsSentAsItsPhoneAndNameOnly)
{
    backend.on("PUT", "/api/rest/v4/teacher/invite/add/5/single", ScriptedReply::text("ok"));
    // The quotes in the name must survive JSON escaping, and the spaces in the phone must arrive
    // as typed. The id and the password are filled in to show that neither reaches the body.
    TeacherInvitePO invite = single("李\"老\"师", "138 0000 0001");
    invite.inviteId = 9;
    invite.inviteePass = "not sent";

    ASSERT_TRUE(manager.inviteSingleParentWithTeacherInvitePO(invite, 5, nullptr));

    // Compares the whole object, so one extra key is enough to fail. Key order does not matter,
    // since both sides are parsed JSON.
    EXPECT_EQ(backend.lastRequest().jsonBody(),
              (nlohmann::json { { "inviteePhone", "138 0000 0001" }, { "inviteeUserName", "李\"老\"师" } }));
}

TEST_F(CloudManagerParentInvitesTest, SeveralParentsGoAsOneListInTheOrderGiven)
{
    backend.on("PUT", "/api/rest/v4/teacher/invite/add/5/list", ScriptedReply::text("ok"));

    ASSERT_TRUE(manager.inviteMutableParentWithTeacherInvitePOArray(
        { contact("甲", "13800000001"), contact("乙", "13800000002"), contact("丙", "13800000003") }, 5, nullptr));

    RecordedRequest request = backend.lastRequest();
    // The outer braces hold three objects, not key and value pairs, so nlohmann builds an array.
    // Arrays compare element by element, which is what checks the order of the parents.
    EXPECT_EQ(request.jsonBody(), (nlohmann::json { { { "inviteePhone", "13800000001" }, { "inviteeUserName", "甲" } },
                                                    { { "inviteePhone", "13800000002" }, { "inviteeUserName", "乙" } },
                                                    { { "inviteePhone", "13800000003" }, { "inviteeUserName", "丙" } } }));
    // Looks at the raw text, because parsing the body would lose the line breaks.
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "sent pretty-printed";
}

TEST_F(CloudManagerParentInvitesTest, EachRequestHasItsOwnRuleForSuccess)
{
    using Call = std::function<bool(CloudManager&, CMErrorPtr*)>;
    // The four lambdas share one signature so that the table below can pair any request with any
    // reply. The class and invitation ids are fixed here and play no part in the outcome.
    const Call one = [](CloudManager& m, CMErrorPtr* e) {
        return m.inviteSingleParentWithTeacherInvitePO(single("李", "1"), 5, e);
    };
    const Call several = [](CloudManager& m, CMErrorPtr* e) {
        return m.inviteMutableParentWithTeacherInvitePOArray({ contact("李", "1") }, 5, e);
    };
    const Call again = [](CloudManager& m, CMErrorPtr* e) { return m.reSendInviteWithInviteId(41, e); };
    const Call withdraw = [](CloudManager& m, CMErrorPtr* e) { return m.cancelInviteWithInviteId(41, e); };
    // The flag and the error are expected separately, since a refusal can come without an error:
    // "fail" at status 200 gives false and leaves the error null.
    struct Case {
        const char* name;
        Call call;
        ScriptedReply reply;
        bool expected;
        bool hasError;
    };
    // A single invitation succeeds on any answer of 200, even a JSON object saying "fail". The
    // other three requests want the text "ok", so an empty reply or a JSON string "OK" gives false
    // without an error. A failed status gives false and an error for all four.
    const std::vector<Case> cases {
        { "one parent, ok", one, ScriptedReply::text("ok"), true, false },
        { "one parent, any answer of 200", one, ScriptedReply::json({ { "result", "fail" } }), true, false },
        { "one parent, error", one, ScriptedReply::error(400, 7001, "手机号已邀请"), false, true },
        { "several, ok", several, ScriptedReply::text("ok"), true, false },
        { "several, other text", several, ScriptedReply::text("fail"), false, false },
        { "several, error", several, ScriptedReply::error(400, 7001, "手机号已邀请"), false, true },
        { "again, ok", again, ScriptedReply::text("ok"), true, false },
        { "again, empty", again, ScriptedReply::noContent(), false, false },
        { "again, error", again, ScriptedReply::error(500, 0, "x"), false, true },
        { "withdraw, ok", withdraw, ScriptedReply::text("ok"), true, false },
        { "withdraw, quoted ok", withdraw, ScriptedReply::json("OK"), false, false },
        { "withdraw, error", withdraw, ScriptedReply::error(404, 0, "邀请不存在"), false, true },
    };
    for (const Case& c : cases) {
        // Replies to the same route are used up in order, so without this the reply of the
        // previous row could answer the current one.
        backend.clearScript();
        backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
        for (const char* method : { "PUT", "POST", "DELETE" })
            backend.on(method, "/api/rest/v4/teacher/invite/*", c.reply);
        // Starts with an error already set. The rows without an error therefore pass only if the
        // call resets the pointer to null, not if it merely leaves it alone.
        CMErrorPtr error = CMError::errorWithHttpStatus(1, 1, "stale");
        EXPECT_EQ(c.call(manager, &error), c.expected) << c.name;
        EXPECT_EQ(error != nullptr, c.hasError) << c.name;
    }

    // The table checks just whether an error exists. This part checks what it carries: the HTTP
    // status, the service's own code and the message, each from its own place in the reply.
    backend.clearScript();
    backend.on("DELETE", "/api/rest/v4/teacher/invite/cancel/41", ScriptedReply::error(404, 2030, "邀请不存在"));
    CMErrorPtr error;
    withdraw(manager, &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->httpStatus, 404);
    EXPECT_EQ(error->serviceStatus, 2030);
    EXPECT_EQ(error->errorInfo, "邀请不存在");
}

TEST_F(CloudManagerParentInvitesTest, InvitationListIsAListOrNothing)
{
    // An empty array must give a list with no entries, which callers can tell apart from no list
    // at all.
    backend.on("GET", "/api/rest/v4/teacher/invite/list/5", ScriptedReply::json(nlohmann::json::array()));
    auto empty = manager.getInviteListWithClassId(5, nullptr);
    ASSERT_TRUE(empty) << "an empty list is a list";
    EXPECT_TRUE(empty->empty());

    // One brace level decides the shape: here an object inside a list makes an array of one, while
    // the reply for class 7 further down is a bare object.
    backend.on("GET", "/api/rest/v4/teacher/invite/list/6",
               ScriptedReply::json({ { { "id", 41 }, { "inviteeUserName", "李" }, { "inviteePhone", "13800000001" } } }));
    // The completion captures this by reference, so the test must not return before the wait below
    // has seen it set.
    std::atomic<bool> done { false };
    manager.asyncGetInvitedListWithClassId(6, [&](OptionalRecordList<TeacherInvitePO> invites, CMErrorPtr error) {
        EXPECT_TRUE(platform::isMainThread());
        ASSERT_TRUE(invites);
        ASSERT_EQ(invites->size(), 1u);
        EXPECT_EQ((*invites)[0]->inviteId, 41);
        EXPECT_EQ((*invites)[0]->inviteePhone, "13800000001");
        EXPECT_EQ(error, nullptr);
        // Set last, so the waiting side sees it only after the checks are through. A failed ASSERT
        // leaves the lambda early and the flag stays false.
        done = true;
    });
    waitFor(done);

    // An object at status 200 is no list, yet it is no error either, so callers see both a missing
    // result and a null error.
    backend.on("GET", "/api/rest/v4/teacher/invite/list/7", ScriptedReply::json({ { "id", 41 } }));
    CMErrorPtr error;
    EXPECT_FALSE(manager.getInviteListWithClassId(7, &error));
    EXPECT_EQ(error, nullptr);
}

TEST_F(CloudManagerParentInvitesTest, TwinsPostTheFlagAndTheError)
{
    // The two calls use different verbs and ids, so each finds its own reply whichever of them
    // runs first.
    backend.on("POST", "/api/rest/v4/teacher/invite/resend/41", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/v4/teacher/invite/cancel/42", ScriptedReply::error(500, 0, "稍后"));
    std::atomic<int> done { 0 };
    manager.asyncReSendInviteWithInviteId(41, [&](bool ok, CMErrorPtr error) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(error, nullptr);
        ++done;
    });
    manager.asyncCancelInviteWithInviteId(42, [&](bool ok, CMErrorPtr error) {
        EXPECT_FALSE(ok);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorInfo, "稍后");
        ++done;
    });
    // Runs the main loop until both completions have counted, for ten seconds at most. If the
    // ASSERT in the second one fails, its increment is skipped, the count stops at 1 and this line
    // fails as well.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load() == 2; }, std::chrono::seconds(10)));
}

// The invited parent completes the profile with a picture: one multipart
// request with the record and the picture scaled to 640 on its longer side.
TEST_F(CloudManagerParentInvitesTest, InvitedParentsPictureIsScaledAndSentWithTheRecord)
{
    backend.on("POST", "/api/rest/v4/teacher/invite/complete", ScriptedReply::text("ok"));
    InviteCompleteInfo info;
    info.inviteId = 41;
    info.displayName = "李妈妈";
    info.password = "secret1";
    // A portrait picture, so the longer side is the height. Scaling by width would give 640 by
    // 1920 and fail the checks below.
    auto headerImg = platform::UIImage::imageWithImage(
        platform::Image::filled(1000, 3000, platform::PixelFormat::Rgb8, { 10, 20, 30, 255 }));

    ASSERT_TRUE(manager.completeInvitedParentMessageWithCompleteInfo(info, headerImg, nullptr));

    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    // These two are ASSERTs because the code below indexes parts 0 and 1. The record comes first
    // and the picture second.
    ASSERT_TRUE(request.multipartValid);
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "userInfo");
    EXPECT_EQ(nlohmann::json::parse(request.parts[0].content),
              (nlohmann::json { { "inviteId", 41 }, { "displayName", "李妈妈" }, { "password", "secret1" } }));
    EXPECT_EQ(request.parts[1].name, "userPicture");
    std::vector<uint8_t> bytes(request.parts[1].content.begin(), request.parts[1].content.end());
    auto picture = platform::readImageInfo(bytes);
    ASSERT_TRUE(picture);
    // The source was plain Rgb8 pixels, so the encoding to JPEG happens inside the call.
    EXPECT_EQ(picture.value().format, platform::ImageFormat::Jpeg);
    // 1000 * 640 / 3000 is 213.33, so 212 to 214 is accepted and the rounding is left open. The
    // height has to be exactly 640.
    EXPECT_NEAR(picture.value().width, 213, 1);
    EXPECT_EQ(picture.value().height, 640);
}

}
}
