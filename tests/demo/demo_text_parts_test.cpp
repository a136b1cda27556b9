// A multipart body's texts are told from its files by each part's name, as
// the application sends them, never by their first bytes: a text that begins
// as a picture or a sound does keeps its limit and its UTF-8 check, the
// captions sent with pictures keep theirs, a text holding a NUL is refused
// rather than cut short, and a picture stays a file whatever its bytes.
#include "demo_area_test_support.h"

#include "service/http_util.h"
#include "service/request_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout {
namespace {

std::string characters(size_t units, std::string start = {})
{
    for (size_t i = 0; i < units; ++i)
        start += "字";
    return start;
}

// A JPEG's first bytes, then bytes no text holds.
const std::string kPicture = std::string("\xFF\xD8\xFF\xE0", 4) + std::string("\xC3\x28\x00\xFE", 4) + std::string(64, 'p');

class DemoTextPartsTest : public DemoAreaTest {
protected:
    struct Answer {
        int32_t status { 0 };
        std::string moreInfo;
    };

    Answer send(const char* method, const std::string& path, const MultipartParts& parts)
    {
        const std::string url = demo->baseUrl() + "/api/rest" + path + "?sessionKey=" + manager.getSessionKey();
        Answer answer;
        HttpResult reply = std::string(method) == "PUT" ? HttpUtil::httpPutMultipart(url, {}, parts, &answer.status)
                                                        : HttpUtil::httpPostMultipart(url, {}, parts, &answer.status);
        if (reply.isDictionary())
            answer.moreInfo = reply.json().value("moreInfo", "");
        return answer;
    }
};

TEST_F(DemoTextPartsTest, TextPartsKeepTheirLimitsWhateverTheyBeginWithAndPicturesPass)
{
    ASSERT_TRUE(signIn("13800000001", "sprout2026"));
    const std::string tooLong200 = "字数超过200限制";
    const std::string tooLong1000 = "字数超过1000限制";
    const std::string notUtf8 = "请求中的文字不是有效的UTF-8编码";
    const std::string tooMuch = "请求中的文字太长";
    const std::string withNul = "请求中的文字含有空字符";
    // Parts of a caption's length, beginning as a GIF, that together pass
    // the texts one request may carry.
    MultipartParts manyCaptions;
    for (int i = 0; i < 80; ++i)
        manyCaptions.emplace_back("description", characters(4900, "GIF8"));

    struct Case {
        const char* what;
        const char* method;
        std::string path;
        MultipartParts parts;
        std::string refusal;
    };
    const std::vector<Case> cases {
        { "a task reply of 310 units beginning as a GIF", "PUT", "/v3/school/class/moment/reply/1", { { "content", characters(306, "GIF8") } },
          tooLong200 },
        { "a task reply beginning as an MP3, not UTF-8", "PUT", "/v3/school/class/moment/reply/1",
          { { "content", std::string("ID3\xFF\xFE", 5) + "回复" } }, notUtf8 },
        { "a task reply beginning with a JPEG's marker", "PUT", "/v3/school/class/moment/reply/1", { { "content", kPicture } }, notUtf8 },
        { "a topic picture's description of 2.1 MB beginning as a GIF", "POST", "/topic/v40/create/1/picture",
          { { "picture", kPicture }, { "description", "GIF8" + std::string(2'100'000, 'a') } }, tooMuch },
        { "eighty captions that pass the texts of one request together", "POST", "/topic/v40/create/1/picture", manyCaptions, tooMuch },
        { "a class moment picture's caption of 1001 units", "PUT", "/v3/school/class/moment/101/create/1/picture",
          { { "picture", kPicture }, { "description", characters(1001) } }, tooLong1000 },
        { "a notice picture's caption of 1001 units", "PUT", "/v4/school/class/notice/create/1/picture",
          { { "picture", kPicture }, { "description", characters(1001) } }, tooLong1000 },
        { "an edited notice picture's caption of 1001 units", "POST", "/v4/school/class/notice/edit/1/picture",
          { { "picture", kPicture }, { "description", characters(1001) } }, tooLong1000 },
        { "a caption holding a NUL", "POST", "/v4/school/class/notice/edit/1/picture",
          { { "picture", kPicture }, { "description", std::string("T6005-a\0b", 9) } }, withNul },
        { "a JSON text part holding a NUL", "POST", "/topic/v40/reply/create/1",
          { { "topicPostReply", R"({"content":"T6005-a\u0000b"})" } }, withNul },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer = send(c.method, c.path, c.parts);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.moreInfo, c.refusal);
    }

    // A chat text, the whole body, beginning as a GIF is a text too.
    int32_t status = 0;
    HttpResult chat = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + manager.getSessionKey(), {},
        rawBody(std::string("GIF8-a\0b", 8)), &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(chat.isDictionary() ? chat.json().value("moreInfo", "") : "", withNul);

    // The application's own picture, bytes no text holds, is a file.
    const Answer cover = send("POST", "/lumo/show/v41/cover", { { "picture", kPicture } });
    EXPECT_EQ(cover.status, 200) << cover.moreInfo;
    // A caption within its limit passes the common checks; the handler
    // answers for the picture it names.
    const Answer caption = send("POST", "/v4/school/class/notice/edit/1/picture", { { "picture", kPicture }, { "description", characters(1000) } });
    EXPECT_NE(caption.moreInfo, tooLong1000);
    EXPECT_NE(caption.moreInfo, notUtf8);
}

}
}
