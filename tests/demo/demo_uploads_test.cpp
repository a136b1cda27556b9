// What the demo keeps of what people upload: a file lives while a row names
// it (a deleted record's pictures and a replaced cover go; a deleted chat
// message's, notice's or child's, a replaced profile picture), a file is
// served only under its own area's address and a record's picture only to
// those who may see the record, what one person and the whole demo keep is
// bounded, a school kept from before keeps what its rows name and no more,
// and whatever is found in the place of the folder of uploads (a link, a
// file) is never changed.
#include "demo_sessions_test_support.h"

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "support/scratch.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Accounts are named by the phone number they sign in with. The two families are strangers to each
// other, so each serves as the outsider for the other's records, while the two teachers share
// class 102, which lets one delete what the other published.
constexpr const char* kFamily301 = "13900000001";   // 张伟, child 301 in class 101
constexpr const char* kFamily303 = "13900000003";   // 陈强, child 303 in class 102
constexpr const char* kTeacher101 = "13800000001";  // 王丽, teaches 101 and 102
constexpr const char* kTeacher102 = "13800000002";  // 李静, teaches 102

// Now, as a record's time: the newest record leads the family's timeline.
int64_t nowMs()
{
    // The wall clock and not a steady one, because the record's time is sent to the server as
    // milliseconds since the epoch.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A picture as the application sends one: JPEG bytes, `size` of them.
std::string picture(size_t size, char fill = 'p')
{
    // Only these first four bytes are a picture's; the rest is filler. Callers pick the exact
    // size, which the tests of the bounds count on, and no test can expect the bytes to decode as
    // an image.
    std::string bytes = "\xFF\xD8\xFF\xE0";
    // The larger of the two sizes is taken so that a small request never cuts the header:
    // picture(2) is 4 bytes long, picture(100) is 4 bytes of header and 96 of fill. Another fill
    // gives different bytes of the same length.
    bytes.resize(std::max<size_t>(size, bytes.size()), fill);
    return bytes;
}

// Wraps the requests of the application so that a test reads as uploads and deletions. Each test
// judges the outcome in two ways: by the status an address answers with, through statusOf, and by
// the number of files in the folder, through filesKept. Helpers that return a value can only use
// EXPECT, as ASSERT needs a void function, so a failed step is reported and the test goes on with
// an empty result unless it asserts on it.
class DemoUploadsTest : public DemoSessionsTest<> {
protected:
    // A growth record of the child kept to its family; its id.
    std::string createRecord(const std::string& session, int childId)
    {
        // Purview 0 keeps the record to the family, which the tests of who may see a picture start
        // from. The time is now so that the record stands at the head of the timeline picturesOf
        // reads. The reply's body is the bare id, which the caller puts into later addresses.
        HttpResult created = HttpUtil::httpPut(url("/api/rest/lumo/show/v40/create", session), {},
            { { "childId", childId }, { "recordTime", nowMs() }, { "purview", 0 }, { "content", "家里的照片" } });
        auto text = created.responseString();
        EXPECT_TRUE(text && !text->empty());
        return text ? *text : std::string();
    }

    // Adds a picture to the record; the status.
    int addPicture(const std::string& session, const std::string& recordId, const std::string& bytes)
    {
        int32_t status = 0;
        // The status is returned and not checked here, since the tests of the bounds expect 507
        // from the same call that others expect 200 from. Each call adds one more picture to the
        // record and replaces none.
        HttpUtil::httpPostMultipart(url("/api/rest/lumo/show/v40/create/picture", session, "childRecordIds=" + recordId), {},
            { { "picture", bytes } }, &status);
        return status;
    }

    // The addresses of the record's pictures, as the family's timeline lists them.
    std::vector<std::string> picturesOf(const std::string& session, int childId, const std::string& recordId)
    {
        std::vector<std::string> found;
        HttpResult records = HttpUtil::httpGet(url("/api/rest/lumo/show/v40/fetch/" + std::to_string(childId), session));
        // The id is compared as text because createRecord hands it over as the reply's text. A
        // record that is not in the list gives an empty result, the same as one without pictures,
        // so callers check the size before they take an element.
        for (const auto& record : records.json())
            if (std::to_string(record.value("id", 0)) == recordId)
                for (const auto& picture : record["childRecordPictures"])
                    found.push_back(picture.value("picture", ""));
        return found;
    }

    // A new record of the child kept to its family, with one picture; the
    // picture's address.
    std::string recordPicture(const std::string& session, int childId, std::string* recordId = nullptr)
    {
        // Goes the whole way of a real upload: create the record, add the picture, then read the
        // address back from the timeline, as the upload's own reply is not used for it.
        const std::string record = createRecord(session, childId);
        EXPECT_EQ(addPicture(session, record, picture(100)), 200);
        const auto pictures = picturesOf(session, childId, record);
        EXPECT_EQ(pictures.size(), 1u);
        if (recordId)
            *recordId = record;
        // An empty address instead of reading past the end when the upload failed; callers that go
        // on to use it assert that it is not empty.
        return pictures.empty() ? std::string() : pictures[0];
    }

    // Asks for a file and tells only how the demo answered. Without a session no key is sent at
    // all, which is a different case from sending a wrong one. The key is added with a question
    // mark, so the address must not carry a query of its own.
    int statusOf(const std::string& address, const std::string& session = {})
    {
        int32_t status = 0;
        HttpUtil::httpGet(demo->baseUrl() + address + (session.empty() ? "" : "?sessionKey=" + session), {}, nullptr, &status);
        return status;
    }

    // Sends a picture to a chat; the message as the demo answers it.
    nlohmann::json sendPicture(const std::string& session, const std::string& chat, const std::string& bytes, int32_t* status)
    {
        // Type 2 goes with a picture as the raw body, where a text is sent as type 1. The chat is
        // a piece of the path, such as "1/101" for the chat of class 101. In the answer, "content"
        // is the picture's address and "id" is what revoking and deleting take.
        return HttpUtil::httpPost(url("/api/rest/v1/chat/send/" + chat, session, "type=2&duration=0"), {},
            nlohmann::json { { kRawDataPostBody, bytes } }, status).json();
    }

    // The address of a profile picture sent as the Me tab sends it.
    std::string sendProfilePicture(const std::string& session, const std::string& bytes)
    {
        int32_t status = 0;
        // The reply's body is the new picture's address as plain text, which the caller can pass
        // to statusOf as it is.
        auto text = HttpUtil::httpPost(url("/api/rest/v1/user/picture", session), {}, nlohmann::json { { kRawDataPostBody, bytes } }, &status)
                        .responseString();
        EXPECT_EQ(status, 200);
        return text.value_or("");
    }

    // Counts what lies directly in the folder, whatever it is, so a file left on disk shows even
    // when its address already answers 404. Chat pictures are kept in the database and do not
    // appear in this number.
    size_t filesKept() const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(demo->filesFolder()))
            ++count;
        return count;
    }
};

TEST_F(DemoUploadsTest, AFileGoesWithTheLastRowThatNamesIt)
{
    const std::string family = sessionOf(kFamily301);
    // The tests compare with this count and not with zero, so they hold whatever the folder has in
    // it when they begin.
    const size_t before = filesKept();

    // A deleted record's pictures go with it.
    const std::string recordId = createRecord(family, 301);
    ASSERT_EQ(addPicture(family, recordId, picture(100, 'a')), 200);
    ASSERT_EQ(addPicture(family, recordId, picture(100, 'b')), 200);
    const auto pictures = picturesOf(family, 301, recordId);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(filesKept(), before + 2);
    // Served before the deletion: without this, the 404 below could also come from an address that
    // never worked.
    EXPECT_EQ(statusOf(pictures[0]), 200);
    int32_t status = 0;
    HttpUtil::httpDelete(url("/api/rest/lumo/show/v40/delete/" + recordId, family), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    for (const auto& address : pictures)
        EXPECT_EQ(statusOf(address), 404) << address;
    // The 404 shows that the address is dead, the count that the bytes are gone from disk too;
    // either could be true without the other.
    EXPECT_EQ(filesKept(), before);

    // A deleted topic post's pictures go with it.
    const std::string topic = HttpUtil::httpPost(url("/api/rest/topic/v40/create/topic_post", family), {},
        { { "groupId", 11001 }, { "title", "手工" }, { "content", "纸船" } }).responseString().value_or("");
    // The topic's id becomes part of the next address, so an empty one would send the picture to a
    // different address altogether.
    ASSERT_FALSE(topic.empty());
    HttpUtil::httpPostMultipart(url("/api/rest/topic/v40/create/" + topic + "/picture", family), {},
        { { "picture", picture(100) }, { "pictureIndex", "1" } }, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(filesKept(), before + 1);
    HttpUtil::httpDelete(url("/api/rest/topic/v40/delete/" + topic, family), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(filesKept(), before);

    // A cover replaced five times leaves the last one alone.
    std::vector<std::string> covers;
    // Each round sends a cover and then reads its address back from the child's profile, so the
    // list holds the addresses the family would really be shown, in the order they replaced one
    // another.
    for (char fill : { '1', '2', '3', '4', '5' }) {
        HttpUtil::httpPost(url("/api/rest/v1/child/recordcover/301", family), {},
            nlohmann::json { { kRawDataPostBody, picture(100, fill) } }, &status);
        ASSERT_EQ(status, 200);
        HttpResult house = HttpUtil::httpGet(url("/api/rest/lumo/show/v40/showHouse", family, "childId=301"));
        covers.push_back(house.json()["childProfile"].value("recordCover", ""));
    }
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list. With five
    // covers it checks the first four, and the last is checked on its own below.
    for (size_t i = 0; i + 1 < covers.size(); ++i)
        EXPECT_EQ(statusOf(covers[i]), 404) << "replaced cover " << i + 1;
    EXPECT_EQ(statusOf(covers.back()), 200);
    // The record's two files and the topic's one are gone again by now, so the one file above the
    // starting count is the last cover.
    EXPECT_EQ(filesKept(), before + 1);

    // Pictures kept by a request then refused (a reading reply to a book
    // the school does not have) are not left behind.
    HttpResult reply = HttpUtil::httpPostMultipart(url("/api/rest/v4/book/reply/save", family), {},
        { { "pictureBookReply", R"({"bookId":999999,"content":"这本书很好看，孩子很喜欢"})" }, { "firstPicture", picture(100) } }, &status);
    // The refusal is recognised by its code in the body, wherever it stands there. The count after
    // it is still one above the start, for the cover, so the reply's picture has added nothing.
    EXPECT_NE(reply.json().dump().find("7103"), std::string::npos) << reply.json().dump();
    EXPECT_EQ(filesKept(), before + 1);
}

TEST_F(DemoUploadsTest, ARecordsPictureGoesOnlyToThoseWhoMaySeeTheRecord)
{
    const std::string family = sessionOf(kFamily301);
    const std::string recordId = createRecord(family, 301);
    ASSERT_EQ(addPicture(family, recordId, picture(100)), 200);
    const auto pictures = picturesOf(family, 301, recordId);
    ASSERT_EQ(pictures.size(), 1u);

    // One row for each kind of asker. The text is printed when its row fails and says why that
    // answer is expected; an empty session makes statusOf send no key.
    struct Case {
        const char* who;
        std::string session;
        int status;
    };
    const Case cases[] = {
        { "no session, as the image loader asks: the address is the permission", "", 200 },
        { "the family", family, 200 },
        { "a teacher of the child's class, the record kept to the family", sessionOf(kTeacher101), 403 },
        { "another family", sessionOf(kFamily303), 403 },
        { "a session nobody holds", "not-a-session", 403 },
    };
    // The address is asked for with a scaling suffix, so the rule is shown to hold for the scaled
    // form as well as for the plain one. A stranger gets 403 and not 404 here, since the file
    // exists and it is the key that is turned away.
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(pictures[0] + "@!scale-640", c.session), c.status) << c.who;

    // Made public, it is everyone's.
    int32_t status = 0;
    // The request carries no body. The change shows in the next check, where the other family that
    // was answered 403 above now gets 200 for the same picture.
    HttpUtil::httpPost(url("/api/rest/lumo/show/v40/edit/purview/" + recordId, family), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(statusOf(pictures[0], sessionOf(kFamily303)), 200);
}

TEST_F(DemoUploadsTest, UploadsPastAPersonsOrTheDemosBoundAreRefusedAndKeepNothing)
{
    // Small enough for a few pictures of 1000 bytes to reach: three fill one person's share, and
    // two more from somebody else fill the whole demo's.
    platform::Settings::shared().set("demoUploadBytesPerPerson", "3000");
    platform::Settings::shared().set("demoUploadBytesInAll", "5000");
    const std::string first = sessionOf(kFamily301);
    const std::string second = sessionOf(kFamily303);
    const std::string firstRecord = createRecord(first, 301);
    const std::string secondRecord = createRecord(second, 303);
    const size_t before = filesKept();

    // Two pictures of one request that together pass the bound: the one
    // kept first goes with the refused request.
    int32_t status = 0;
    // Each picture fits the share of 3000 alone, but the two make 4000. The request is refused at
    // the second one, when the first has already been taken, so the count below shows whether the
    // refusal undoes the whole request. The book has to exist, or the reply would be refused for
    // that instead.
    HttpUtil::httpPostMultipart(url("/api/rest/v4/book/reply/save", first), {},
        { { "pictureBookReply", R"({"bookId":16001,"content":"这本书很好看，孩子很喜欢"})" }, { "firstPicture", picture(2000) },
            { "secondPicture", picture(2000) } }, &status);
    EXPECT_EQ(status, 507);
    EXPECT_EQ(filesKept(), before);

    // One person fills their own share.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(addPicture(first, firstRecord, picture(1000)), 200) << i;
    // The three pictures before make exactly 3000 and were accepted, so the bound itself may be
    // reached and only passing it is refused. Sent by hand and not through addPicture because the
    // words of the refusal are needed too.
    HttpResult refused = HttpUtil::httpPostMultipart(url("/api/rest/lumo/show/v40/create/picture", first, "childRecordIds=" + firstRecord),
        {}, { { "picture", picture(1000) } }, &status);
    EXPECT_EQ(status, 507);
    EXPECT_NE(refused.json().value("moreInfo", "").find("上限"), std::string::npos) << refused.json().dump();
    EXPECT_EQ(picturesOf(first, 301, firstRecord).size(), 3u) << "the refused picture is in no record";
    // Three uploads of identical bytes make three files and count as 3000: equal pictures are not
    // merged into one.
    EXPECT_EQ(filesKept(), before + 3) << "nor on disk";

    // Another fills what is left of the whole demo's; then nobody uploads,
    // a chat picture (kept in the database) included.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(addPicture(second, secondRecord, picture(1000)), 200) << i;
    // She has used 2000 of her own 3000, so a third picture would fit her share. It is the whole
    // demo's bound that refuses it: 3000 and 2000 are already the 5000 it allows.
    EXPECT_EQ(addPicture(second, secondRecord, picture(1000)), 507);
    // The teacher has uploaded nothing yet and 100 bytes are far below her share, so this refusal
    // too can only come from the whole demo's bound, which is therefore checked for pictures that
    // never reach the folder.
    HttpResult chat = HttpUtil::httpPost(url("/api/rest/v1/chat/send/1/101", sessionOf(kTeacher101), "type=2&duration=0"), {},
        nlohmann::json { { kRawDataPostBody, picture(100) } }, &status);
    EXPECT_EQ(status, 507) << chat.json().dump();
    EXPECT_EQ(filesKept(), before + 5);

    // Deleting a record gives its share back.
    HttpUtil::httpDelete(url("/api/rest/lumo/show/v40/delete/" + firstRecord, first), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    // The deletion frees 3000 of the 5000. The picture brings this family to exactly 3000 of its
    // own and the demo to 3000 in all, so both bounds let it through.
    EXPECT_EQ(addPicture(second, secondRecord, picture(1000)), 200);
}

TEST_F(DemoUploadsTest, DeletingWhatSheSentGivesHerRoomBack)
{
    platform::Settings::shared().set("demoUploadBytesPerPerson", "3000");
    const std::string teacher = sessionOf(kTeacher101);
    int32_t status = 0;
    std::vector<nlohmann::json> sent;
    for (int i = 0; i < 3; ++i) {
        // Each answer is kept whole, since the deletion below needs the message's id and the check
        // after it needs the address in its content.
        sent.push_back(sendPicture(teacher, "1/101", picture(1000), &status));
        ASSERT_EQ(status, 200) << i;
    }
    sendPicture(teacher, "1/101", picture(1000), &status);
    ASSERT_EQ(status, 507) << "her share is full";

    // One withdrawn and deleted, the others deleted: nothing of them is
    // served, to anyone, and her share is hers again.
    HttpUtil::httpPost(url("/api/rest/v1/chat/revoke/" + std::to_string(sent[0].value("id", 0)), teacher), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    for (const auto& message : sent) {
        HttpUtil::httpDelete(url("/api/rest/v1/chat/delete/" + std::to_string(message.value("id", 0)), teacher), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
    }
    for (const auto& message : sent) {
        EXPECT_EQ(statusOf(message.value("content", "")), 404) << message.dump();
        // Asked with her own session as well: 404 and not 403 shows that the picture is gone, not
        // merely kept from strangers.
        EXPECT_EQ(statusOf(message.value("content", ""), teacher), 404) << message.dump();
    }
    // Three pictures of 1000 fit again only if all 3000 came back; had one message kept its room,
    // the third upload would be refused.
    for (int i = 0; i < 3; ++i) {
        sendPicture(teacher, "1/101", picture(1000), &status);
        EXPECT_EQ(status, 200) << i;
    }
}

TEST_F(DemoUploadsTest, EachAreasFileGoesWithTheLastRowThatNamesIt)
{
    // The session and the status are shared by the blocks below, each of which covers one kind of
    // row that can name a file. The trace names the block in a failure's message. A failed ASSERT
    // leaves the whole test, so the blocks after it do not run.
    const std::string teacher = sessionOf(kTeacher101);
    int32_t status = 0;
    {
        SCOPED_TRACE("a chat picture withdrawn");
        auto message = sendPicture(teacher, "1/101", picture(100), &status);
        ASSERT_EQ(status, 200);
        const std::string address = message.value("content", "");
        EXPECT_EQ(statusOf(address), 200);
        HttpUtil::httpPost(url("/api/rest/v1/chat/revoke/" + std::to_string(message.value("id", 0)), teacher), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(statusOf(address), 404);
    }
    {
        SCOPED_TRACE("a chat picture deleted, its address typed in a text by another");
        auto sent = sendPicture(teacher, "1/101", picture(100), &status);
        ASSERT_EQ(status, 200);
        const std::string address = sent.value("content", "");
        // Another person sends the picture's address as an ordinary text, type 1. The chat then
        // still holds a message with exactly that address after the picture's own message is
        // deleted, which a search through the contents alone would take for a use of the file.
        HttpUtil::httpPut(url("/api/rest/v1/chat/send/1/101", sessionOf(kFamily301), "type=1"), {},
            nlohmann::json { { kRawDataPostBody, address } }, &status);
        ASSERT_EQ(status, 200);
        HttpUtil::httpDelete(url("/api/rest/v1/chat/delete/" + std::to_string(sent.value("id", 0)), teacher), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(statusOf(address), 404) << "a text keeps nobody's file";
    }
    {
        SCOPED_TRACE("a profile picture replaced");
        std::vector<std::string> pictures;
        // Each upload takes the place of the one before it, so by the end two replacements have
        // happened and only the third address may still answer.
        for (char fill : { 'x', 'y', 'z' })
            pictures.push_back(sendProfilePicture(teacher, picture(200, fill)));
        EXPECT_EQ(statusOf(pictures[0]), 404);
        EXPECT_EQ(statusOf(pictures[1]), 404);
        EXPECT_EQ(statusOf(pictures[2]), 200);
    }
    {
        SCOPED_TRACE("a notice deleted, its cover its first picture");
        const size_t before = filesKept();
        // A notice with a picture takes three requests: create it, add the picture under the id
        // that came back, then report that the transfer is complete. The notice itself travels as
        // JSON text inside a form field.
        HttpResult created = HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/101/create", teacher), {},
            { { "ClassMoment", R"({"type":"CLASS_NOTICE","title":"开放日","content":"欢迎家长来园"})" } }, &status);
        const std::string momentId = created.responseString().value_or("");
        ASSERT_EQ(status, 200) << momentId;
        HttpUtil::httpPutMultipart(url("/api/rest/v3/school/class/moment/101/create/" + momentId + "/picture", teacher), {},
            { { "picture", picture(100) }, { "pictureIndex", "1" } }, &status);
        ASSERT_EQ(status, 200);
        HttpUtil::httpPost(url("/api/rest/v3/school/class/moment/notify_transfer_completed/" + momentId, teacher), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        HttpResult detail = HttpUtil::httpGet(url("/api/rest/v3/school/class/moment/" + momentId + "/detail", teacher));
        const std::string cover = detail.json().value("cover", "");
        ASSERT_FALSE(cover.empty()) << detail.json().dump();
        EXPECT_EQ(statusOf(cover), 200);
        // No cover was sent, yet the notice has one, and there is a single new file: cover and
        // first picture name the same file. Deleting the notice must therefore remove it although
        // two places named it.
        EXPECT_EQ(filesKept(), before + 1);
        HttpUtil::httpPost(url("/api/rest/v3/school/class/moment/delete/" + momentId, teacher), {},
            nlohmann::json { { "reason", "发错了" } }, &status);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(statusOf(cover), 404);
        EXPECT_EQ(filesKept(), before);
    }
    {
        SCOPED_TRACE("a task deleted with its picture and a family's reply with its picture");
        // The task is published by one teacher of class 102 and deleted further down by the other,
        // because the reason for a deletion is expected to reach a publisher who did not delete it
        // herself.
        const std::string publisher = sessionOf(kTeacher102);
        const std::string family = sessionOf(kFamily303);
        HttpResult created = HttpUtil::httpPut(url("/api/rest/v3/school/class/moment/102/weektask/create", publisher), {},
            nlohmann::json { { "title", "找秋天" }, { "content", "和宝宝找一找秋天的颜色" } }, &status);
        const std::string taskId = created.responseString().value_or("");
        ASSERT_EQ(status, 200) << taskId;
        HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/" + taskId + "/picture/create", publisher), {},
            { { "picture", picture(100) }, { "pictureIndex", "1" } }, &status);
        ASSERT_EQ(status, 200);
        HttpUtil::httpPost(url("/api/rest/v3/school/class/moment/notify_transfer_completed/" + taskId, publisher), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        // This picture is named by the family's reply and not by the task, so deleting the task
        // has to reach the replies and their files as well.
        HttpResult reply = HttpUtil::httpPutMultipart(url("/api/rest/v3/school/class/moment/reply/" + taskId, family), {},
            { { "content", "我们找到了红色的枫叶" }, { "firstPicture", picture(100, 'r') } }, &status);
        ASSERT_EQ(status, 200);
        const std::string replyPicture = reply.json().value("firstPicture", "");
        HttpResult detail = HttpUtil::httpGet(url("/api/rest/v3/school/class/moment/" + taskId + "/detail", family));
        // Asserted before the first element is taken, as the address is read from it on the next
        // line.
        ASSERT_EQ(detail.json()["momentPictures"].size(), 1u) << detail.json().dump();
        const std::string taskPicture = detail.json()["momentPictures"][0].value("picture", "");
        EXPECT_EQ(statusOf(taskPicture), 200);
        EXPECT_EQ(statusOf(replyPicture), 200);

        // Sent with the session of the teacher who did not publish the task. The reason given here
        // is the text looked for in the publisher's inbox below.
        HttpUtil::httpPost(url("/api/rest/v3/school/class/moment/delete/" + taskId, teacher), {},
            nlohmann::json { { "reason", "任务重复了" } }, &status);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(statusOf(taskPicture), 404);
        EXPECT_EQ(statusOf(replyPicture), 404);
        HttpUtil::httpGet(url("/api/rest/v3/school/class/moment/" + taskId + "/detail", family), {}, nullptr, &status);
        EXPECT_EQ(status, 404) << "the task is gone with its replies";
        // The whole line is searched for, so the deleting teacher's name, the kind of post and the
        // reason all have to be right.
        const nlohmann::json inbox = demoWholeInbox(demo->baseUrl(), publisher);
        EXPECT_NE(inbox.dump().find("王丽删除了您发布的【亲子任务】，原因：任务重复了"), std::string::npos)
            << "the reason reaches the teacher who published it: " << inbox.dump();
    }
    {
        // Stands last because it removes child 303, whose family signs in for the reply to the
        // task in the block above.
        SCOPED_TRACE("a child deleted by its only guardian");
        const std::string family = sessionOf(kFamily303);
        const size_t before = filesKept();
        std::string recordId;
        const std::string address = recordPicture(family, 303, &recordId);
        ASSERT_FALSE(address.empty());
        HttpUtil::httpDelete(url("/api/rest/v1/child/delete/303", family), {}, nullptr, &status);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(statusOf(address), 404);
        EXPECT_EQ(filesKept(), before);
        HttpResult records = HttpUtil::httpGet(url("/api/rest/lumo/show/v40/fetch/303", teacher));
        EXPECT_EQ(records.json().dump().find(recordId), std::string::npos) << records.json().dump();
    }
}

TEST_F(DemoUploadsTest, AFileIsServedOnlyUnderItsOwnAreasAddressAndNeverToAnEndedSession)
{
    const std::string family = sessionOf(kFamily301);
    const std::string own = recordPicture(family, 301);
    ASSERT_FALSE(own.empty());
    // From an address like "/demo/growth_record/uploads/ab12.jpg" the name is "ab12.jpg" and the
    // stem "ab12". The stem is needed for the areas below whose addresses are put together with an
    // ending of their own.
    const std::string name = own.substr(own.rfind('/') + 1);
    const std::string stem = name.substr(0, name.find('.'));

    // The record is the family's only: under another area's address its
    // picture is nobody's, signed in or not.
    const std::string outsider = sessionOf(kFamily303);
    // Each address carries the name of a file that exists, under an area it does not belong to.
    // Were it served there, the check of who may see the record would be passed by, so even the
    // family, who may see the picture, gets 404.
    for (const std::string& elsewhere : { "/demo/kindergarten/" + name, "/demo/picture_books/uploads/" + name,
             "/demo/composefiles/" + stem + ".jpg", "/demo/topicfiles/" + stem + ".jpg", "/demo/files/" + name }) {
        EXPECT_EQ(statusOf(elsewhere), 404) << elsewhere;
        EXPECT_EQ(statusOf(elsewhere, outsider), 404) << elsewhere;
        EXPECT_EQ(statusOf(elsewhere, family), 404) << elsewhere;
    }
    // The file was there all along, so the refusals above came from the addresses and not from a
    // missing file.
    EXPECT_EQ(statusOf(own, family), 200);

    // A key signed out, or one nobody was given, gets no file at any
    // address, the school's own pictures included.
    const std::string signedOut = sessionOf(kTeacher101);
    int32_t status = 0;
    HttpUtil::httpPost(url("/api/rest/v3/logout", signedOut), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    // The same teacher signs in again after signing out. The old key is then refused because it
    // has ended and not because of the person, whose new key still works at the end of the test.
    const std::string teacher = sessionOf(kTeacher101);
    auto chat = sendPicture(teacher, "1/101", picture(100), &status);
    ASSERT_EQ(status, 200);
    // The answer is 403 even for the addresses that gave 404 above, so a bad key is turned away
    // before the file is looked for. The literal is wrapped in std::string because a braced list
    // in a range-for must have one element type.
    for (const std::string& address : { own, "/demo/kindergarten/" + name, "/demo/picture_books/uploads/" + name,
             "/demo/composefiles/" + stem + ".jpg", "/demo/topicfiles/" + stem + ".jpg", chat.value("content", ""),
             std::string("/demo/pictures/moment-1.png") })
        for (const std::string& key : { signedOut, std::string("not-a-session") })
            EXPECT_EQ(statusOf(address, key), 403) << address << " with " << key;
    EXPECT_EQ(statusOf(chat.value("content", ""), teacher), 200);
    // With no key at all the school's own picture is served, so it was the bad key that closed the
    // address above.
    EXPECT_EQ(statusOf("/demo/pictures/moment-1.png"), 200);
}

// An account just made keeps a small share until it is a member of a
// school, and such accounts together a small part of the whole: a handful
// of strangers cannot take the school's room, while its members upload as
// before.
TEST_F(DemoUploadsTest, ANewAccountHasASmallShareUntilItIsAMemberOfASchool)
{
    platform::Settings::shared().set("demoUploadBytesPerNewcomer", "4000");
    platform::Settings::shared().set("demoUploadBytesInAll", "80000");  // newcomers together: 10000
    // Makes an account from nothing in the order the server needs: ask for a verification code,
    // register with it, sign in. The result is the session key, and the account has no child and
    // no class yet.
    auto newcomer = [&](const std::string& phone) {
        int32_t status = 0;
        HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v1/verificationCode?action=register", {}, nlohmann::json { { "phone", phone } }, &status);
        EXPECT_EQ(status, 200);
        HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v4/user/register", {},
            nlohmann::json { { "account", phone }, { "password", "secret123" }, { "displayName", "新家长" }, { "verificationCode", "246810" } },
            &status);
        EXPECT_EQ(status, 200);
        return HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", phone }, { "password", "secret123" } }).json()["userLoginResult"].value("sessionKey", "");
    };
    // Gives the status back, since callers expect both 200 and 507, and hands over the refusal's
    // words when asked, because they tell which of the two bounds was met.
    auto uploadProfile = [&](const std::string& session, size_t size, std::string* refusal = nullptr) {
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpPost(url("/api/rest/v1/user/picture", session), {},
            nlohmann::json { { kRawDataPostBody, picture(size) } }, &status);
        if (refusal)
            *refusal = reply.json().value("moreInfo", "");
        return status;
    };

    const std::string first = newcomer("13712340001");
    std::string refusal;
    ASSERT_EQ(uploadProfile(first, 3000), 200);
    // A profile picture replaces the one before it, yet the 3000 still count while the new 2000
    // come in: 5000 is past the 4000 allowed, although only 2000 would have remained.
    EXPECT_EQ(uploadProfile(first, 2000, &refusal), 507);
    // The refusal tells the person the size of the share, 4000 bytes being shown as 4 KB.
    EXPECT_NE(refusal.find("4 KB"), std::string::npos) << refusal;

    // Newcomers together stop at theirs; a member is not touched.
    ASSERT_EQ(uploadProfile(newcomer("13712340002"), 3500), 200);
    // The 3600 bytes fit this account's own 4000. Together with the 3000 and 3500 of the two
    // before, however, they make 10100, just past the 10000 newcomers share, and the words are
    // those for full storage and not for a full share.
    EXPECT_EQ(uploadProfile(newcomer("13712340003"), 3600, &refusal), 507);
    EXPECT_NE(refusal.find("存储空间已满"), std::string::npos) << refusal;
    // A member's 6000 bytes would pass both of the newcomers' bounds, 4000 for one and 10000
    // together, and are taken all the same.
    EXPECT_EQ(uploadProfile(sessionOf(kFamily301), 6000), 200);

    // A child of hers in a class makes her a member: her share is a member's.
    int32_t status = 0;
    HttpResult relation = HttpUtil::httpPut(url("/api/rest/v1/relation/child/create", first), {},
        nlohmann::json { { "displayName", "小新" }, { "birthday", 1500000000000 }, { "gender", 1 }, { "createBy", "MOTHER" } }, &status);
    ASSERT_EQ(status, 200);
    // The same 5000 against 4000 as before: having a child is not enough, the child has to be in a
    // class.
    EXPECT_EQ(uploadProfile(first, 2000), 507) << "a child in no class leaves her new";
    const int64_t child = relation.json()["children"].at(0).value("id", int64_t { 0 });
    // Joining the class is the step that turns the account into a member's; nothing else about it
    // changes between the refusal above and the upload below.
    HttpUtil::httpPut(url("/api/rest/v3/school/class/23100/join/" + std::to_string(child) + "/recruit", first), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    // At 6000 the picture alone is larger than a newcomer's share, so its acceptance cannot be
    // owed to room that was freed.
    EXPECT_EQ(uploadProfile(first, 6000), 200);
}

// The text of a file, or "" when it cannot be read.
std::string contentsOf(const std::filesystem::path& path)
{
    // A file that cannot be opened puts nothing into the text, so a missing file and an empty one
    // look alike. The tests write words into their files so that a lost or emptied one fails the
    // comparison.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoUploadsFolderTest, WhatIsFoundInTheFoldersPlaceStaysAndStopsTheSchoolWithTheReason)
{
    const std::filesystem::path home = testScratchFolder() / "demo-uploads-in-place";
    // Cleared at the start as well as at the end, since a run that stopped at a failed ASSERT
    // leaves its folder behind.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "elsewhere");
    std::string error;
    {
        SCOPED_TRACE("a file, for a school made afresh and for one resumed");
        // What start returns is held only until the end of this statement, so the demo stops at
        // once and leaves a kept school on disk for the resumed case below.
        ASSERT_TRUE(DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home))) << error;
        std::filesystem::remove_all(DemoBackend::keptFilesIn(home));
        std::ofstream(DemoBackend::keptFilesIn(home)) << "a file of mine";
        // The order matters: the resumed case comes first, while the kept school from above is
        // still there, and the second round deletes it so that the demo has to make a new one.
        for (bool afresh : { false, true }) {
            if (afresh)
                std::filesystem::remove(DemoBackend::keptFileIn(home));
            // Emptied before each start so that the words left by the round before cannot satisfy
            // the checks.
            error.clear();
            EXPECT_FALSE(DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home))) << afresh;
            EXPECT_NE(error.find("is a file, not a folder"), std::string::npos) << error;
            EXPECT_NE(error.find("move the file elsewhere or remove it"), std::string::npos) << error;
            EXPECT_EQ(contentsOf(DemoBackend::keptFilesIn(home)), "a file of mine");
        }
        // The link below takes this same path and could not be created while the file is there.
        std::filesystem::remove(DemoBackend::keptFilesIn(home));
    }
    {
        SCOPED_TRACE("a link, for a school made afresh");
        std::filesystem::remove(DemoBackend::keptFileIn(home));
        std::filesystem::create_directory_symlink(home / "elsewhere", DemoBackend::keptFilesIn(home));
        // The name has the form the stray upload has in the next test, 32 hexadecimal digits and
        // an ending. A clean-up of unnamed uploads that followed the link would pick exactly such
        // a file.
        std::ofstream(home / "elsewhere" / "0123456789abcdef0123456789abcdef.jpg") << "mine too";
        error.clear();
        EXPECT_FALSE(DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home)));
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
        // Both sides are checked: the link itself has not been replaced by a folder, and what it
        // leads to has not been emptied.
        EXPECT_TRUE(std::filesystem::is_symlink(DemoBackend::keptFilesIn(home)));
        EXPECT_EQ(contentsOf(home / "elsewhere" / "0123456789abcdef0123456789abcdef.jpg"), "mine too");
    }
    std::filesystem::remove_all(home);
}

TEST(DemoUploadsFolderTest, ASchoolKeptFromBeforeKeepsWhatItsRowsNameAndNothingElse)
{
    const std::filesystem::path home = testScratchFolder() / "demo-uploads-from-before";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::string stray = "fedcba9876543210fedcba9876543210.jpg";
    // These outlive the block below, in which the first demo runs and stops, because the second
    // demo is asked for the same record and pictures.
    std::string record;
    std::string recordPicture;
    std::string chatPicture;
    std::string error;
    {
        // Held inside the block so that this demo has ended before the test edits its database and
        // starts another on the same home.
        auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
        auto session = [&](const char* account) {
            return HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
                nlohmann::json { { "account", account }, { "password", kDemoSessionsPassword } }).json()["userLoginResult"].value("sessionKey", "");
        };
        const std::string family = session(kFamily301);
        int32_t status = 0;
        record = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/lumo/show/v40/create?sessionKey=" + family, {},
            { { "childId", 301 }, { "recordTime", nowMs() }, { "purview", 0 }, { "content", "旧的照片" } }).responseString().value_or("");
        HttpUtil::httpPostMultipart(demo->baseUrl() + "/api/rest/lumo/show/v40/create/picture?childRecordIds=" + record + "&sessionKey=" + family,
            {}, { { "picture", picture(100) } }, &status);
        ASSERT_EQ(status, 200);
        // The picture just sent is the one file in the folder, so its name gives the address
        // without asking the timeline. The chat picture is sent after this and goes to the
        // database.
        for (const auto& entry : std::filesystem::directory_iterator(demo->filesFolder()))
            recordPicture = "/demo/growth_record/uploads/" + entry.path().filename().string();
        chatPicture = HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v1/chat/send/1/101?type=2&duration=0&sessionKey=" + session(kTeacher101), {},
            nlohmann::json { { kRawDataPostBody, picture(100) } }, &status).json().value("content", "");
        ASSERT_EQ(status, 200);
        platform::Settings::shared().reset();
    }
    // As a school kept before its files were listed: no list, no counts, a
    // file and a chat file nothing names.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DemoBackend::keptFileIn(home).c_str(), &db), SQLITE_OK);
    std::string drop;
    {
        sqlite3_stmt* triggers = nullptr;
        // The triggers are looked up by name and their drop statements gathered for later.
        // Dropping a table in SQLite takes along only the triggers attached to that table; one on
        // another table that mentions it would stay and fail when it fires.
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'trigger' and name like 'demo_uploads%'", -1, &triggers, nullptr);
        while (sqlite3_step(triggers) == SQLITE_ROW)
            drop += std::string("drop trigger ") + reinterpret_cast<const char*>(sqlite3_column_text(triggers, 0)) + ";";
        // Finished before the changes are made: SQLite refuses to drop a table while a query is
        // still being read, and an unfinished statement would also keep the connection from
        // closing.
        sqlite3_finalize(triggers);
    }
    // The triggers go first, then the table, then the chat file is added, so that nothing is left
    // to note the new row. No message names that file.
    const std::string before = drop + "drop table demo_uploads;"
        "insert into chat_files (name, bytes) values ('00112233445566778899aabbccddeeff', x'FFD8FFE0');";
    ASSERT_EQ(sqlite3_exec(db, before.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // The counterpart on disk of the chat file above: an upload that no row names, put in place
    // while no demo is running.
    std::ofstream(DemoBackend::keptFilesIn(home) / stray) << "nothing names me";

    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    demo->useAsServer();
    auto statusOf = [&](const std::string& address) {
        int32_t status = 0;
        HttpUtil::httpGet(demo->baseUrl() + address, {}, nullptr, &status);
        return status;
    };
    // Gone as soon as the demo has started, without any request: the leftovers are cleared while
    // the kept school is taken up again.
    EXPECT_FALSE(std::filesystem::exists(DemoBackend::keptFilesIn(home) / stray));
    // The row's name has no ending, while the address adds ".jpg" to it.
    EXPECT_EQ(statusOf("/demo/files/00112233445566778899aabbccddeeff.jpg"), 404);
    EXPECT_EQ(statusOf(recordPicture), 200);
    EXPECT_EQ(statusOf(chatPicture), 200);

    // Listed again, they go with their rows.
    const std::string family = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
        nlohmann::json { { "account", kFamily301 }, { "password", kDemoSessionsPassword } }).json()["userLoginResult"].value("sessionKey", "");
    int32_t status = 0;
    HttpUtil::httpDelete(demo->baseUrl() + "/api/rest/lumo/show/v40/delete/" + record + "?sessionKey=" + family, {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    // Shows that the new start has put back what the test had dropped, for the deletion of a
    // record takes its file along again.
    EXPECT_EQ(statusOf(recordPicture), 404);
    EXPECT_TRUE(std::filesystem::is_empty(DemoBackend::keptFilesIn(home)));
    // The demo is ended before its home is deleted, so that its database is not removed while in
    // use.
    demo.reset();
    platform::Settings::shared().reset();
    std::filesystem::remove_all(home);
}

// The help desk keeps a person's newest pictures within a quarter of their
// share: the oldest go as new ones come (a picture-only message with its
// row, one with words keeps them), with their room, so what the person
// uploads elsewhere is taken however many they sent; a school kept from
// before holds only the newest, and goes on so.
TEST(DemoUploadsHelpDeskTest, TheHelpDeskKeepsOnlyAPersonsNewestPictures)
{
    const std::filesystem::path home = testScratchFolder() / "demo-uploads-help-desk";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    platform::Settings::shared().set("demoUploadBytesPerPerson", "40000");  // the desk keeps 10000
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    demo->useAsServer();
    auto signIn = [&] {
        return HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", kFamily301 }, { "password", kDemoSessionsPassword } }).json()["userLoginResult"].value("sessionKey", "");
    };
    // Sends one message with a picture of 3000 bytes, and empty words make it a picture-only
    // message. It expects 200 each time: the desk is never full for the person, it makes room
    // instead.
    auto toTheDesk = [&](const std::string& session, const std::string& words) {
        int32_t status = 0;
        HttpResult sent = HttpUtil::httpPutMultipart(demo->baseUrl() + "/api/rest/v4/user/feedback/send?sessionKey=" + session, {},
            { { "feedbackModel", nlohmann::json { { "content", words }, { "type", 1 } }.dump() }, { "picture", picture(3000) } }, &status);
        EXPECT_EQ(status, 200) << sent.json().dump();
        return sent.json();
    };
    auto statusOf = [&](const std::string& address) {
        int32_t status = 0;
        HttpUtil::httpGet(demo->baseUrl() + address, {}, nullptr, &status);
        return status;
    };

    std::string session = signIn();
    std::vector<nlohmann::json> sent;
    // Eight pictures make 24000 bytes against the desk's 10000. Three are 9000 and fit, a fourth
    // would make 12000, so from the fourth on the oldest goes each time and the pictures numbered
    // 5, 6 and 7 remain. Only number 1 has words.
    for (int i = 0; i < 8; ++i)
        sent.push_back(toTheDesk(session, i == 1 ? "第二张的说明" : ""));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(statusOf(sent[i].value("picture", "")), i < 5 ? 404 : 200) << "picture " << i;
    HttpResult conversation = HttpUtil::httpGet(demo->baseUrl() + "/api/rest/v4/user/feedback/fetch/update/0?sessionKey=" + session);
    std::vector<int64_t> ids;
    for (const auto& message : conversation.json()) {
        ids.push_back(message.value("id", int64_t { 0 }));
        // The message with words keeps its row and its text, while its picture is now empty and
        // does not point to an address that no longer answers.
        if (message.value("id", int64_t { 0 }) == sent[1].value("id", int64_t { 0 })) {
            EXPECT_EQ(message.value("content", ""), "第二张的说明");
            EXPECT_EQ(message.value("picture", ""), "");
        }
    }
    // Number 1 stays for its words and 5 to 7 for their pictures, while 0, 2, 3 and 4 lose their
    // rows. Counting instead of searching also catches a message listed twice, and other messages
    // in the conversation do no harm.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::count(ids.begin(), ids.end(), sent[i].value("id", int64_t { 0 })), i == 1 || i >= 5 ? 1 : 0) << "message " << i;
    int32_t status = 0;
    // With the 9000 still at the desk this makes 39000 of 40000. Had the pictures that went kept
    // their room, it would be 24000 and 30000, and refused.
    HttpUtil::httpPost(demo->baseUrl() + "/api/rest/v1/user/picture?sessionKey=" + session, {},
        nlohmann::json { { kRawDataPostBody, picture(30000) } }, &status);
    EXPECT_EQ(status, 200) << "the rest of her share is hers";

    // Kept and started again: the same three, and the bound holds on.
    demo.reset();
    demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    demo->useAsServer();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(statusOf(sent[i].value("picture", "")), i < 5 ? 404 : 200) << "picture " << i << " after the restart";
    session = signIn();
    // She has 39000 of her 40000 in use, so 3000 more would pass her whole share. The message is
    // taken because the oldest picture at the desk, number 5, makes way and the total stays at
    // 39000; number 6 is not touched.
    const std::string newest = toTheDesk(session, "").value("picture", "");
    EXPECT_EQ(statusOf(newest), 200);
    EXPECT_EQ(statusOf(sent[5].value("picture", "")), 404);
    EXPECT_EQ(statusOf(sent[6].value("picture", "")), 200);
    demo.reset();
    platform::Settings::shared().reset();
    std::filesystem::remove_all(home);
}

TEST(DemoUploadsFolderTest, AFolderOfUploadsLinkedElsewhereIsNeverChanged)
{
    const std::filesystem::path home = testScratchFolder() / "demo-uploads-linked";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "elsewhere");
    ::chmod((home / "elsewhere").c_str(), 0755);
    std::string error;
    // A school kept in the home, then its folder of uploads replaced by a link.
    ASSERT_TRUE(DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home))) << error;
    // The folder has to be gone before the link can be made in its place. The kept school itself
    // stays, so the start below is a resumed one.
    std::filesystem::remove_all(DemoBackend::keptFilesIn(home));
    std::filesystem::create_directory_symlink(home / "elsewhere", DemoBackend::keptFilesIn(home));

    auto resumed = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    EXPECT_FALSE(resumed) << "a resumed school keeps no files through a link";
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    struct stat status {};
    ASSERT_EQ(::stat((home / "elsewhere").c_str(), &status), 0);
    // The mask drops the bits for the kind of file and leaves the permissions, which must be the
    // ones set above: preparing the uploads folder through the link would have changed a folder
    // that is not the demo's.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    // Nor was anything written through the link before the start was given up.
    EXPECT_TRUE(std::filesystem::is_empty(home / "elsewhere"));
    std::filesystem::remove_all(home);
}

}
}
