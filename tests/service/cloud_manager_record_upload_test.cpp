// Growth-record publishing and the fire-and-forget uploads against the fake
// back end: the request sequence, the progress calls, the bounded picture
// retries and what ends a sequence early.
#include "child_record_test_support.h"
#include "picture_test_support.h"

#include "core/model/class_child_model.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/ui/alert.h"
#include "platform/ui/image.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// Publishes growth records and checks the chain that follows: one create request, whose reply text
// names the record ids, then one PUT per picture carrying those ids. The helper publish() starts
// the background sequence, waits for it to end and returns the progress calls as short strings,
// which the tests compare with the replies they scripted and the requests that were recorded. The
// last tests cover the alert for a record that cannot be sent and the uploads that report no
// progress.
constexpr const char* kRecordCreatePath = "/api/rest/v2/child/record/create";
constexpr const char* kRecordPicturePath = "/api/rest/v3/child/record/create/picture";

// Picture i is 30 + i wide, so three pictures measure 30, 31 and 32 and the width tells which one
// a request carries.
std::vector<platform::UIImagePtr> pictures(size_t count)
{
    std::vector<platform::UIImagePtr> list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(picture(30 + static_cast<int>(i), 20));
    return list;
}

json recordForm()
{
    return { { "childId", 7 }, { "content", "第一次骑车" }, { "purview", 1 } };
}

class RecordUploadTest : public ChildRecordTest {
protected:
    // Publishes and waits for the sequence to end; the progress calls as
    // "yes i" / "no i", in order.
    std::vector<std::string> publish(json record, std::vector<platform::UIImagePtr> images,
                                     ChildRecordSender sender = ChildRecordSender::Family, std::string children = "")
    {
        // The callback runs on another thread and holds its own references to these, so they
        // outlive this function even if a call came late.
        auto calls = std::make_shared<std::vector<std::string>>();
        auto mutex = std::make_shared<std::mutex>();
        auto mainThreadCalls = std::make_shared<std::atomic<int>>(0);
        manager.asyncPutChildRecord(std::move(record), std::move(images), std::move(children), sender,
                                    [calls, mutex, mainThreadCalls](bool success, uint64_t count) {
                                        // Counted here and checked after the wait, so that the
                                        // expectation is evaluated once on the test's own thread.
                                        if (platform::isMainThread())
                                            ++*mainThreadCalls;
                                        std::lock_guard lock(*mutex);
                                        calls->push_back((success ? "yes " : "no ") + std::to_string(count));
                                    });
        // The publishing call returns before its work is done, so the list is complete only after
        // this wait.
        settle();
        EXPECT_EQ(mainThreadCalls->load(), 0) << "progress runs on the background task";
        std::lock_guard lock(*mutex);
        return *calls;
    }

    // Leaves out the create request, so index 0 is the first picture attempt.
    std::vector<RecordedRequest> pictureRequests() const { return requestsTo(backend, "PUT", kRecordPicturePath); }
};

TEST_F(RecordUploadTest, CreateThenOnePutPerPictureWithFreshKeysAndProgressInOrder)
{
    backend.on("PUT", kRecordCreatePath, ScriptedReply::text("5001"));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));

    // The number is the count of pictures already delivered. A call comes before each attempt and
    // one more closes the sequence, so three pictures give 0, 1 and 2 before their uploads and 3
    // at the end.
    EXPECT_EQ(publish(recordForm(), pictures(3)), (std::vector<std::string> { "yes 0", "yes 1", "yes 2", "yes 3" }));

    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].path, kRecordCreatePath);
    EXPECT_EQ(queryWithoutSign(requests[0]), (std::vector<std::pair<std::string, std::string>> { { "sessionKey", kParentKey } }));
    EXPECT_EQ(requests[0].jsonBody(), recordForm());
    // The parsed comparison above ignores layout; this one fixes the exact bytes.
    EXPECT_EQ(requests[0].body, platform::prettyJson(recordForm())) << "the record goes pretty-printed, as raw bytes";
    std::set<std::string> keys;
    for (size_t i = 1; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].path, kRecordPicturePath);
        auto query = queryWithoutSign(requests[i]);
        ASSERT_EQ(query.size(), 3u);
        EXPECT_EQ(query[0], (std::pair<std::string, std::string> { "childRecordIds", "5001" }));
        EXPECT_EQ(query[1].first, "pictureKey");
        // The test does not know the key's value. It checks the length here, and after the loop
        // that the three keys differ.
        EXPECT_EQ(query[1].second.size(), 36u);
        keys.insert(query[1].second);
        EXPECT_EQ(query[2], (std::pair<std::string, std::string> { "sessionKey", kParentKey }));
        std::vector<uint8_t> bytes(requests[i].body.begin(), requests[i].body.end());
        auto info = platform::readImageInfo(bytes);
        ASSERT_TRUE(info);
        // Request 0 is the create, so request i carries picture i - 1: request 3 must be 32 wide.
        EXPECT_EQ(info.value().width, 30 + static_cast<int>(i) - 1) << "pictures go in display order, unscaled";
    }
    EXPECT_EQ(keys.size(), 3u);
}

TEST_F(RecordUploadTest, FailedPictureIsTriedAgainUnderANewKeyThenTheSequenceGoesOn)
{
    backend.on("PUT", kRecordCreatePath, ScriptedReply::text("5001,5002"));
    // Replies to one route are used in the order they were added: the first picture gets "ok", the
    // second gets the 500 and then "ok" on its next attempt.
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::error(500, 0, ""));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));

    // "yes 1" appears twice because the second picture was started twice while the delivered count
    // stood at 1.
    EXPECT_EQ(publish(recordForm(), pictures(2)), (std::vector<std::string> { "yes 0", "yes 1", "yes 1", "yes 2" }));

    auto sent = pictureRequests();
    ASSERT_EQ(sent.size(), 3u) << "the picture that arrived is not sent again";
    // Both ids travel in one parameter, so a picture is sent once for the two records and not once
    // for each.
    EXPECT_EQ(sent[0].queryValue("childRecordIds"), "5001,5002");
    // The retry repeats the same bytes under a new key, which the next line completes by comparing
    // the bodies.
    EXPECT_NE(sent[1].queryValue("pictureKey"), sent[2].queryValue("pictureKey"));
    EXPECT_EQ(sent[1].body, sent[2].body);
}

TEST_F(RecordUploadTest, PictureThatKeepsFailingEndsTheSequenceAfterThreeAttempts)
{
    backend.on("PUT", kRecordCreatePath, ScriptedReply::text("5001"));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));
    // The last reply added goes on answering, so this one error serves each attempt after the
    // first picture.
    backend.on("PUT", kRecordPicturePath, ScriptedReply::error(500, 0, ""));

    // One start for the first picture, three for the second, then the closing "no" with the one
    // picture that had arrived.
    EXPECT_EQ(publish(recordForm(), pictures(3)),
              (std::vector<std::string> { "yes 0", "yes 1", "yes 1", "yes 1", "no 1" }));
    auto sent = pictureRequests();
    ASSERT_EQ(sent.size(), 4u) << "one for the first picture, three for the second, none for the third";
    std::set<std::string> keys;
    for (const auto& request : sent)
        keys.insert(request.queryValue("pictureKey").value_or(""));
    // A request without a key would add an empty string, and several of those would collapse into
    // one entry, so a count of four also shows that the keys are there.
    EXPECT_EQ(keys.size(), 4u);
}

TEST_F(RecordUploadTest, PictureThatCannotBeEncodedEndsTheSequenceUnsent)
{
    backend.on("PUT", kRecordCreatePath, ScriptedReply::text("5001"));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));
    auto images = pictures(1);
    // The good picture after the null one shows that the sequence ends here and does not skip
    // ahead.
    images.push_back(nullptr);
    images.push_back(picture(40, 20));
    // There is no "yes 1", because the missing picture fails before an attempt begins.
    EXPECT_EQ(publish(recordForm(), images), (std::vector<std::string> { "yes 0", "no 1" }));
    EXPECT_EQ(pictureRequests().size(), 1u);
}

TEST_F(RecordUploadTest, CreateThatFailsOrNamesNoIdsSendsNoPicture)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    // The reply text becomes a query value of the picture requests, so it has to be a plain list
    // of ids. A text with a further parameter in it or with a gap between two commas is refused as
    // a whole, although its status is 200.
    const std::vector<Case> cases {
        { "failed", ScriptedReply::error(500, 0, "") },
        { "json object", ScriptedReply::json({ { "id", 5001 } }) },
        { "not an id", ScriptedReply::text("5001&sessionKey=x") },
        { "empty id", ScriptedReply::text("5001,,5002") },
        { "empty", ScriptedReply::text("") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        backend.on("PUT", kRecordCreatePath, c.reply);
        // A picture request would be answered with success, so one sent by mistake shows up in the
        // checks below.
        backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));
        EXPECT_EQ(publish(recordForm(), pictures(2)), (std::vector<std::string> { "no 0" }));
        EXPECT_TRUE(pictureRequests().empty());
    }
}

TEST_F(RecordUploadTest, RecordWithoutPicturesEndsAfterTheCreate)
{
    backend.on("PUT", kRecordCreatePath, ScriptedReply::text("5001"));
    // With nothing to upload, the closing call is the only one and reports a count of 0.
    EXPECT_EQ(publish(recordForm(), {}), (std::vector<std::string> { "yes 0" }));
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(RecordUploadTest, TeachersRecordGoesToTheChildrenItNames)
{
    backend.on("PUT", "/api/rest/v2/child/record/byteacher/*", ScriptedReply::text("61,62"));
    backend.on("PUT", kRecordPicturePath, ScriptedReply::text("ok"));
    EXPECT_EQ(publish(recordForm(), pictures(1), ChildRecordSender::Teacher, "7,8"),
              (std::vector<std::string> { "yes 0", "yes 1" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The comma between the children is escaped, so both ids stay in one path segment.
    EXPECT_EQ(requests[0].path, "/api/rest/v2/child/record/byteacher/7%2C8");
    // The pictures go to the record ids from the reply, not to the children 7 and 8 named in the
    // call.
    EXPECT_EQ(requests[1].queryValue("childRecordIds"), "61,62");
}

TEST_F(RecordUploadTest, RecordThatCannotBeSentShowsAFixedAlertAndLogsTheDetails)
{
    std::vector<std::string> logged;
    std::mutex logMutex;
    // The observer writes to locals of this test from whichever thread logs, hence the mutex, and
    // it has to be removed before they go out of scope.
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(logMutex);
        logged.emplace_back(line);
    });
    // The alert history is shared by the whole process, and the count of one below holds only from
    // an empty start.
    platform::AlertCenter::shared().clearHistory();

    // An array is valid JSON but no record, so the sequence ends before the create and no request
    // is made.
    EXPECT_EQ(publish(json::array({ 1, 2 }), pictures(1)), (std::vector<std::string> { "no 0" }));
    platform::setLogObserver({});

    EXPECT_EQ(backend.requestCount(), 0u);
    const auto& shown = platform::AlertCenter::shared().history();
    ASSERT_EQ(shown.size(), 1u);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(shown[0]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "错误");
    // The user sees a fixed sentence; the reason, "not an object", is looked for in the log lines
    // instead.
    EXPECT_EQ(alert->message(), "成长记录发送失败，请稍后再试");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "OK" }));
    std::lock_guard lock(logMutex);
    bool detailsLogged = false;
    for (const auto& line : logged)
        detailsLogged = detailsLogged || line.find("not an object") != std::string::npos;
    EXPECT_TRUE(detailsLogged);
    // Closes the alert so that it does not stay open for the tests that follow.
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(RecordUploadTest, FireAndForgetUploadsSendTheirBytesRaw)
{
    const std::string key = kParentKey;
    expectRequests(backend, {
        { "cover", [](CloudManager& m) { (void)m.postChildRecordCover("JPEGBYTES"); }, "POST", "/api/rest/v1/child/recordcover/7",
          { { "sessionKey", key } } },
        { "user picture", [](CloudManager& m) { m.asyncPostUserPicture("JPEGBYTES"); }, "POST", "/api/rest/v1/user/picture",
          { { "sessionKey", key } } },
        { "display name", [](CloudManager& m) { m.asyncPostUserDisplayName("小明妈妈"); }, "PUT", "/api/rest/v1/user/displayname",
          { { "sessionKey", key } } },
    });
    // The last request is the display name, and its body is the bare text without JSON quotes
    // around it.
    EXPECT_EQ(backend.lastRequest().body, "小明妈妈");
}

TEST_F(RecordUploadTest, CoverWithoutACurrentChildGoesToChildZero)
{
    // The current child and the list are both emptied, so the account has no child left to name in
    // the path.
    manager.cachedAccount()->setChildModel(nullptr);
    manager.cachedAccount()->children.clear();
    backend.on("POST", "/api/rest/v1/child/recordcover/0", ScriptedReply::text("ok"));
    manager.asyncPostChildRecordCover("JPEGBYTES");
    // The asynchronous call has to finish before the last request can be read.
    settle();
    auto request = backend.lastRequest();
    EXPECT_EQ(request.path, "/api/rest/v1/child/recordcover/0");
    EXPECT_EQ(request.body, "JPEGBYTES");
}

}
}
