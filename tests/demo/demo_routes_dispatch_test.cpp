// How the demo answers by its routes before anyone signs in: a request no
// route takes is unknown, one only a signed-in user may make is refused as
// an expired session, and a guest's route answers; each area's seed hook
// readies what a person's run needs.
#include "demo_area_test_support.h"

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sprout {
namespace {

class DemoRoutesDispatchTest : public DemoAreaTest {};

TEST_F(DemoRoutesDispatchTest, WithoutASessionAnUnknownRequestIsToldApartFromOneThatNeedsASignIn)
{
    const std::string base = demo->baseUrl();
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* moreInfo;  // null: not checked
    };
    const Case cases[] = {
        { "GET", "/api/rest/v1/chat/config/unknown", 404, "演示服务器尚不支持此请求：GET /api/rest/v1/chat/config/unknown" },
        // A known path with a part the route does not take is no request of it.
        { "GET", "/api/rest/v1/chat/fetch/update/0/profile/", 404, nullptr },
        { "GET", "/api/rest/v1/relation/syncdata", 401, "登录已失效，请重新登录" },
        { "PUT", "/api/rest/v1/chat/send/1/101", 401, nullptr },
        // The wrong method for a known path is unknown too.
        { "DELETE", "/api/rest/v1/relation/syncdata", 404, nullptr },
        { "GET", "/api/rest/version", 200, nullptr },
        // A guest browses the show feed, and may not like a show.
        { "GET", "/api/rest/lumo/show/v40/index", 200, nullptr },
        { "POST", "/api/rest/lumo/show/v40/14001/liked", 401, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        int32_t status = 0;
        const std::string url = base + c.path;
        HttpResult reply = std::string_view(c.method) == "GET" ? HttpUtil::httpGet(url, {}, nullptr, &status)
            : std::string_view(c.method) == "PUT"              ? HttpUtil::httpPut(url, {}, nlohmann::json { { "x", 1 } }, &status)
            : std::string_view(c.method) == "POST"             ? HttpUtil::httpPost(url, {}, nullptr, &status)
                                                               : HttpUtil::httpDelete(url, {}, nullptr, &status);
        EXPECT_EQ(status, c.status);
        if (c.moreInfo) {
            ASSERT_TRUE(reply.isDictionary());
            EXPECT_EQ(reply.json().value("moreInfo", ""), c.moreInfo);
        }
    }
}

TEST_F(DemoRoutesDispatchTest, TheSeedHooksPointTheVideoRecorderAtTheDemoClipAndKeepAGivenOne)
{
    auto& settings = platform::Settings::shared();
    settings.clear("shortVideoInputFile");
    settings.set("shortVideoThumbnailFile", "/given/thumb.jpg");
    demo->seedAreas();
    auto clip = settings.value("shortVideoInputFile");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(std::filesystem::exists(*clip)) << *clip;
    EXPECT_EQ(std::filesystem::path(*clip).filename(), "clip.mp4");
    EXPECT_EQ(settings.value("shortVideoThumbnailFile"), "/given/thumb.jpg");
}

}
}
