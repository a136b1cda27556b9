// Parent-child tasks against the fake back end: publishing and changing a
// task with its pictures, the comment's parts, the setting and the share.
#include "moment_test_support.h"

#include "core/model/class_moment_records.h"
#include "core/model/publish_records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Each test gets its own submission and log. Class 5 of the profile and the task id 301 that the
// back end answers reappear in the expected addresses, so changing either number means changing
// both sides.
class WeekTaskTest : public ClassGroupTest {
protected:
    void SetUp() override
    {
        ClassGroupTest::SetUp();
        submission.momentProfile = std::make_shared<ClassMomentProfile>();
        submission.momentProfile->classId = 5;
        submission.momentProfile->title = "一起种豆芽";
        submission.momentProfile->content = "记录每天的变化";
    }

    // The default picture is built anew for each call. Its 3000 by 1500 size is large enough to be
    // scaled down on upload, while passing nullptr gives an item without a picture.
    static std::shared_ptr<PublicPublishModel> item(int32_t index, std::optional<std::string> caption,
                                                    platform::UIImagePtr image = picture(3000, 1500))
    {
        auto model = std::make_shared<PublicPublishModel>();
        model->image = std::move(image);
        model->descriptionStr = std::move(caption);
        model->pictureIndex = index;
        return model;
    }

    // Scripts the answer to the task's creation and a catch-all "ok" for the POSTs that follow it.
    // The default text 301 is the id from which the picture addresses are then built.
    void scriptCreation(ScriptedReply created = ScriptedReply::text("301"))
    {
        backend.on("PUT", base + "/5/weektask/create", std::move(created));
        backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    }

    SubmitPublicPublishModel submission;
    ProgressLog log;
    // Members are initialised in the order of their declaration, so base has to stand before the
    // two strings put together from it.
    const std::string base = kMomentBase;
    const std::string createTask = "PUT " + base + "/5/weektask/create";
    const std::string newPicture = "POST " + base + "/301/picture/create";
};

TEST_F(WeekTaskTest, PublishingSendsTheTaskThenEachItemAndLeavesTheCloseToTheCaller)
{
    scriptCreation();
    submission.pubModelArray = { item(1, "第一天"), item(2, std::nullopt) };
    manager.asyncCreateWeekTaskPictureWithSubPubPubilshModel(submission, log.idCallback());
    settle();

    // The whole list is compared, so a closing notice sent by the publish itself would fail here.
    EXPECT_EQ(requestLines(backend), (Lines { createTask, newPicture, newPicture }));
    // The number counts the pictures done: 0 once the task exists, then 1 and 2 after the uploads.
    // The last field is the task's id.
    EXPECT_EQ(log.entries(), (Lines { "YES 0 301", "YES 1 301", "YES 2 301" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].jsonBody()["title"], "一起种豆芽");
    EXPECT_EQ(requests[0].jsonBody()["classId"], 5);
    // An item without a caption still sends its description part, as empty text, and the picture
    // index travels as text.
    const std::vector<std::pair<std::string, std::string>> expected { { "第一天", "1" }, { "", "2" } };
    for (size_t i = 0; i < expected.size(); ++i) {
        const RecordedRequest& upload = requests[1 + i];
        ASSERT_EQ(partNames(upload), (Lines { "description", "pictureIndex", "picture" }));
        EXPECT_EQ(upload.parts[0].content, expected[i].first);
        EXPECT_EQ(upload.parts[1].content, expected[i].second);
        platform::ImageInfo info = partImage(upload.parts[2].content);
        // Both sides shrink by 0.64: 3000 becomes 1920 and 1500 becomes 960, so the shape stays
        // two to one.
        EXPECT_EQ(info.width, 1920);
        EXPECT_EQ(info.height, 960);
    }
}

TEST_F(WeekTaskTest, PublishingOutcomes)
{
    struct Case {
        const char* name;
        ScriptedReply created;
        std::vector<std::shared_ptr<PublicPublishModel>> items;
        // Without a value here the catch-all "ok" of scriptCreation answers the pictures.
        std::optional<ScriptedReply> pictureReply;
        Lines requests;
        Lines callbacks;
    };
    // A refused task, or an answer such as "30 1" that is no id, ends the run before any picture,
    // with an empty id in the callback. A refused picture is tried three times; the count stays at
    // 0 and item b is never sent. A picture that cannot be encoded sends no picture request at
    // all, yet the callback still carries 301, because the task already exists by then.
    const std::vector<Case> cases {
        { "no items", ScriptedReply::text("301"), {}, std::nullopt, { createTask }, { "YES 0 301" } },
        { "task refused", ScriptedReply::error(500, 1, "x"), { item(1, "a") }, std::nullopt, { createTask }, { "NO 0 " } },
        { "task answered no id", ScriptedReply::text("30 1"), { item(1, "a") }, std::nullopt, { createTask }, { "NO 0 " } },
        { "picture refused three times", ScriptedReply::text("301"), { item(1, "a"), item(2, "b") },
          ScriptedReply::error(500, 1, "x"), { createTask, newPicture, newPicture, newPicture },
          { "YES 0 301", "YES 0 301", "YES 0 301", "NO 0 301" } },
        { "picture that cannot be encoded", ScriptedReply::text("301"), { item(1, "a", nullptr) }, std::nullopt,
          { createTask }, { "NO 0 301" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all rows, so replies, requests and log entries left from the row
        // before would spoil the exact lists compared below.
        backend.clearScript();
        backend.clearRequests();
        log.clear();
        if (c.pictureReply)
            backend.on("POST", base + "/301/picture/create", *c.pictureReply);
        scriptCreation(c.created);
        submission.pubModelArray = c.items;
        manager.asyncCreateWeekTaskPictureWithSubPubPubilshModel(submission, log.idCallback());
        // The publish runs asynchronously, so requests and log may be read only after it has
        // settled.
        settle();
        EXPECT_EQ(requestLines(backend), c.requests);
        EXPECT_EQ(log.entries(), c.callbacks);
    }
}

TEST_F(WeekTaskTest, ChangingSendsKeptPicturesByTheirIdThenNewOnesThenCloses)
{
    backend.on("POST", base + "/301/weektask/edit", ScriptedReply::text("301"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    submission.weekTaskReq = std::make_shared<WeekTaskRequest>();
    submission.weekTaskReq->title = "种豆芽（第二周）";
    submission.weekTaskReq->pictureIds = "29,30";
    // A kept picture needs no image: the flag together with picId 31 sends it to /31/picture/edit
    // with just its caption and index. When publishing, a null image ends the run instead.
    auto kept = item(1, "原图", nullptr);
    kept->picId = 31;
    kept->isNotSubmitImg = true;
    submission.pubModelArray = { kept, item(2, "新图") };
    ClassMomentProfile task;
    task.classMomentId = 301;

    manager.asyncEditWeekTaskPictureWithSubPubPubilshModel(submission, task, log.idCallback());
    settle();

    // Unlike publishing, changing a task sends the closing notice itself, after the last picture.
    EXPECT_EQ(requestLines(backend), (Lines { "POST " + base + "/301/weektask/edit", "POST " + base + "/31/picture/edit",
                                              newPicture, "POST " + base + "/notify_transfer_completed/301" }));
    // Four requests give three callbacks, as the closing notice reports no step of its own.
    EXPECT_EQ(log.entries(), (Lines { "YES 0 301", "YES 1 301", "YES 2 301" }));
    auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The body comes from weekTaskReq and not from the profile, whose content is filled in; the
    // unset content goes out as empty text.
    EXPECT_EQ(requests[0].jsonBody(),
              (nlohmann::json { { "title", "种豆芽（第二周）" }, { "content", "" }, { "pictureIds", "29,30" } }));
    EXPECT_EQ(partNames(requests[1]), (Lines { "description", "pictureIndex" }));
    EXPECT_EQ(partNames(requests[2]), (Lines { "description", "pictureIndex", "picture" }));
}

TEST_F(WeekTaskTest, CommentSendsTheTextAndAtMostThreePictures)
{
    backend.on("PUT", base + "/reply/301",
               ScriptedReply::json({ { "id", 77 }, { "content", "做完了" }, { "firstPicture", "/p/1.jpg" } }));
    // The error starts out non-null, so finding nullptr afterwards proves that the call cleared
    // it.
    CMErrorPtr error = std::make_shared<CMError>();
    auto reply = manager.weekTaskCommentWithClassMomentId(
        301, "做完了", { picture(4000, 1000), picture(10, 10), picture(20, 20), picture(30, 30) }, &error);

    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->momentReplyId, 77);
    EXPECT_EQ(reply->firstPicture, "/p/1.jpg");
    EXPECT_EQ(error, nullptr);
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(queryWithoutSign(request), (std::vector<std::pair<std::string, std::string>> { { "sessionKey", kSessionKey } }));
    // Four pictures were passed but only three parts exist for them, so the 30 by 30 one is
    // dropped. The assertion also guards the indexing below.
    ASSERT_EQ(partNames(request), (Lines { "content", "firstPicture", "secondPicture", "thirdPicture" }));
    EXPECT_EQ(request.parts[0].content, "做完了");
    EXPECT_EQ(partImage(request.parts[1].content).width, 1920);
    // Part 0 is the text, so part 3 is the third picture; at 20 wide it is not enlarged, while the
    // 4000 wide one comes down to 1920.
    EXPECT_EQ(partImage(request.parts[3].content).width, 20);

    backend.on("PUT", base + "/reply/302", ScriptedReply::error(500, 1, "x"));
    // The first call left error null, so a new object is needed to show that a failed call clears
    // it too.
    error = std::make_shared<CMError>();
    EXPECT_EQ(manager.weekTaskCommentWithClassMomentId(302, "x", {}, &error), nullptr);
    EXPECT_EQ(error, nullptr) << "task requests never hand an error to the caller";
}

TEST_F(WeekTaskTest, SettingShareAndCloseReadTheirAnswers)
{
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        ScriptedReply reply;
        std::function<nlohmann::json(CloudManager&)> call;
        nlohmann::json expected;
    };
    // The wrappers turn each answer into JSON, so that flags, a text and a missing text can share
    // one expected column.
    auto read = [](CloudManager& m) { return nlohmann::json(m.weekTaskGetSettingContinueToUseWIthClassId(5, nullptr)); };
    auto save = [](CloudManager& m) { return nlohmann::json(m.weekTaskSettingContinueToUseWithClassId(5, nullptr)); };
    auto share = [](CloudManager& m) {
        auto text = m.sharedWeekTaskWithClassMomentId(301);
        // A missing share text becomes JSON null, which the "share object" row expects through
        // nullptr.
        return text ? nlohmann::json(*text) : nlohmann::json();
    };
    auto closeTask = [](CloudManager& m) { return nlohmann::json(m.createWeekTaskSuccessNoticeWithMomentId("301", nullptr)); };
    const std::string settings = base + "/5/course/settings";
    // Answers are matched exactly: "true" in lower case and "saved" both count as false, and so
    // does "TRUE" when it comes with status 500.
    const std::vector<Case> cases {
        { "setting TRUE", "GET", settings, ScriptedReply::text("TRUE"), read, true },
        { "setting FALSE", "GET", settings, ScriptedReply::text("FALSE"), read, false },
        { "setting lower case", "GET", settings, ScriptedReply::text("true"), read, false },
        { "setting failed", "GET", settings, ScriptedReply::text("TRUE", 500), read, false },
        { "save ok", "POST", settings + "/save", ScriptedReply::text("ok"), save, true },
        { "save other", "POST", settings + "/save", ScriptedReply::text("saved"), save, false },
        { "share text", "PUT", "/api/rest/v1/share/class_course/301", ScriptedReply::text("k3Y"), share, "k3Y" },
        { "share object", "PUT", "/api/rest/v1/share/class_course/301", ScriptedReply::json({ { "key", "k" } }), share,
          nullptr },
        { "close ok", "POST", base + "/notify_transfer_completed/301", ScriptedReply::text("ok"), closeTask, true },
        { "close refused", "POST", base + "/notify_transfer_completed/301", ScriptedReply::error(500, 1, "x"), closeTask,
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        backend.on(c.method, c.path, c.reply);
        EXPECT_EQ(c.call(manager), c.expected);
        // One request for failing rows as well: these calls are not repeated the way a refused
        // picture is.
        ASSERT_EQ(backend.requestCount(), 1u);
        EXPECT_EQ(backend.lastRequest().method, c.method);
        EXPECT_EQ(backend.lastRequest().path, c.path);
        EXPECT_EQ(backend.lastRequest().body, "");
    }
}

TEST_F(WeekTaskTest, TwinsPostToTheMainQueueAndSkipAnEmptyCompletion)
{
    backend.on("GET", base + "/5/course/settings", ScriptedReply::text("TRUE"));
    // The completion captures these locals by reference, so the test must not return before it has
    // run.
    std::atomic<bool> done { false };
    bool kept = false;
    manager.asyncWeekTaskGetSettingContinueToUseWIthClassId(5, [&](bool flag, CMErrorPtr error) {
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_EQ(error, nullptr);
        kept = flag;
        // Set last, so that kept already holds its value when the loop below sees done.
        done = true;
    });
    // The completion is posted to the main queue, so this thread has to run the main loop for it
    // to arrive; waiting without running it would never end.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, 10s));
    EXPECT_TRUE(kept);

    backend.clearRequests();
    manager.asyncCreateWeekTaskWithClassMomentProfile(*submission.momentProfile, nullptr);
    manager.asyncCreateWeekTaskPictureWithSubPubPubilshModel(submission, nullptr);
    manager.asyncSharedWeekTaskWithClassMomentId(301, nullptr);
    settle();
    // One request for each call: the submission has no items, so the picture variant sends just
    // its task. The null completions must not be called.
    EXPECT_EQ(backend.requestCount(), 3u);
}

}
}
