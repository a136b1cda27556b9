// What the demo keeps of what people upload: a file lives while a row names
// it (a deleted record's pictures and a replaced cover go), a record's
// picture goes only to those who may see the record, what one person and
// the whole demo keep is bounded, and a folder of uploads linked elsewhere
// is never changed.
#include "demo_sessions_test_support.h"

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "support/scratch.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr const char* kFamily301 = "13900000001";   // 张伟, child 301 in class 101
constexpr const char* kFamily303 = "13900000003";   // 陈强, child 303 in class 102
constexpr const char* kTeacher101 = "13800000001";  // 王丽, teaches 101 and 102

// Now, as a record's time: the newest record leads the family's timeline.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A picture as the application sends one: JPEG bytes, `size` of them.
std::string picture(size_t size, char fill = 'p')
{
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes.resize(std::max<size_t>(size, bytes.size()), fill);
    return bytes;
}

class DemoUploadsTest : public DemoSessionsTest<> {
protected:
    // A growth record of the child kept to its family; its id.
    std::string createRecord(const std::string& session, int childId)
    {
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
        HttpUtil::httpPostMultipart(url("/api/rest/lumo/show/v40/create/picture", session, "childRecordIds=" + recordId), {},
            { { "picture", bytes } }, &status);
        return status;
    }

    // The addresses of the record's pictures, as the family's timeline lists them.
    std::vector<std::string> picturesOf(const std::string& session, int childId, const std::string& recordId)
    {
        std::vector<std::string> found;
        HttpResult records = HttpUtil::httpGet(url("/api/rest/lumo/show/v40/fetch/" + std::to_string(childId), session));
        for (const auto& record : records.json())
            if (std::to_string(record.value("id", 0)) == recordId)
                for (const auto& picture : record["childRecordPictures"])
                    found.push_back(picture.value("picture", ""));
        return found;
    }

    int statusOf(const std::string& address, const std::string& session = {})
    {
        int32_t status = 0;
        HttpUtil::httpGet(demo->baseUrl() + address + (session.empty() ? "" : "?sessionKey=" + session), {}, nullptr, &status);
        return status;
    }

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
    const size_t before = filesKept();

    // A deleted record's pictures go with it.
    const std::string recordId = createRecord(family, 301);
    ASSERT_EQ(addPicture(family, recordId, picture(100, 'a')), 200);
    ASSERT_EQ(addPicture(family, recordId, picture(100, 'b')), 200);
    const auto pictures = picturesOf(family, 301, recordId);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(filesKept(), before + 2);
    EXPECT_EQ(statusOf(pictures[0]), 200);
    int32_t status = 0;
    HttpUtil::httpDelete(url("/api/rest/lumo/show/v40/delete/" + recordId, family), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    for (const auto& address : pictures)
        EXPECT_EQ(statusOf(address), 404) << address;
    EXPECT_EQ(filesKept(), before);

    // A deleted topic post's pictures go with it.
    const std::string topic = HttpUtil::httpPost(url("/api/rest/topic/v40/create/topic_post", family), {},
        { { "groupId", 11001 }, { "title", "手工" }, { "content", "纸船" } }).responseString().value_or("");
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
    for (char fill : { '1', '2', '3', '4', '5' }) {
        HttpUtil::httpPost(url("/api/rest/v1/child/recordcover/301", family), {},
            nlohmann::json { { kRawDataPostBody, picture(100, fill) } }, &status);
        ASSERT_EQ(status, 200);
        HttpResult house = HttpUtil::httpGet(url("/api/rest/lumo/show/v40/showHouse", family, "childId=301"));
        covers.push_back(house.json()["childProfile"].value("recordCover", ""));
    }
    for (size_t i = 0; i + 1 < covers.size(); ++i)
        EXPECT_EQ(statusOf(covers[i]), 404) << "replaced cover " << i + 1;
    EXPECT_EQ(statusOf(covers.back()), 200);
    EXPECT_EQ(filesKept(), before + 1);

    // Pictures kept by a request then refused (a reading reply to a book
    // the school does not have) are not left behind.
    HttpResult reply = HttpUtil::httpPostMultipart(url("/api/rest/v4/book/reply/save", family), {},
        { { "pictureBookReply", R"({"bookId":999999,"content":"这本书很好看，孩子很喜欢"})" }, { "firstPicture", picture(100) } }, &status);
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
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(pictures[0] + "@!scale-640", c.session), c.status) << c.who;

    // Made public, it is everyone's.
    int32_t status = 0;
    HttpUtil::httpPost(url("/api/rest/lumo/show/v40/edit/purview/" + recordId, family), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(statusOf(pictures[0], sessionOf(kFamily303)), 200);
}

TEST_F(DemoUploadsTest, UploadsPastAPersonsOrTheDemosBoundAreRefusedAndKeepNothing)
{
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
    HttpUtil::httpPostMultipart(url("/api/rest/v4/book/reply/save", first), {},
        { { "pictureBookReply", R"({"bookId":16001,"content":"这本书很好看，孩子很喜欢"})" }, { "firstPicture", picture(2000) },
            { "secondPicture", picture(2000) } }, &status);
    EXPECT_EQ(status, 507);
    EXPECT_EQ(filesKept(), before);

    // One person fills their own share.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(addPicture(first, firstRecord, picture(1000)), 200) << i;
    HttpResult refused = HttpUtil::httpPostMultipart(url("/api/rest/lumo/show/v40/create/picture", first, "childRecordIds=" + firstRecord),
        {}, { { "picture", picture(1000) } }, &status);
    EXPECT_EQ(status, 507);
    EXPECT_NE(refused.json().value("moreInfo", "").find("上限"), std::string::npos) << refused.json().dump();
    EXPECT_EQ(picturesOf(first, 301, firstRecord).size(), 3u) << "the refused picture is in no record";
    EXPECT_EQ(filesKept(), before + 3) << "nor on disk";

    // Another fills what is left of the whole demo's; then nobody uploads,
    // a chat picture (kept in the database) included.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(addPicture(second, secondRecord, picture(1000)), 200) << i;
    EXPECT_EQ(addPicture(second, secondRecord, picture(1000)), 507);
    HttpResult chat = HttpUtil::httpPost(url("/api/rest/v1/chat/send/1/101", sessionOf(kTeacher101), "type=2&duration=0"), {},
        nlohmann::json { { kRawDataPostBody, picture(100) } }, &status);
    EXPECT_EQ(status, 507) << chat.json().dump();
    EXPECT_EQ(filesKept(), before + 5);

    // Deleting a record gives its share back.
    HttpUtil::httpDelete(url("/api/rest/lumo/show/v40/delete/" + firstRecord, first), {}, nullptr, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(addPicture(second, secondRecord, picture(1000)), 200);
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
    std::filesystem::remove_all(DemoBackend::keptFilesIn(home));
    std::filesystem::create_directory_symlink(home / "elsewhere", DemoBackend::keptFilesIn(home));

    auto resumed = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    EXPECT_FALSE(resumed) << "a resumed school keeps no files through a link";
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    struct stat status {};
    ASSERT_EQ(::stat((home / "elsewhere").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_TRUE(std::filesystem::is_empty(home / "elsewhere"));
    std::filesystem::remove_all(home);
}

}
}
