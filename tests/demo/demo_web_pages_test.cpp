// The demo's web pages as the in-app browser fetches them: unsigned, read
// by the real engine, the result page filled from its own address with
// every value escaped; anything else off the API stays refused.
#include "demo/demo_backend.h"

#include "platform/ui/web_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sprout {
namespace {

// GoogleTest builds a new fixture for each test, so every test runs against its own backend and
// engine and no page state carries over. The engine is declared after the backend and is therefore
// destroyed first, while the server it talked to still exists.
struct DemoWebPagesTest : ::testing::Test {
    std::unique_ptr<DemoBackend> demo;
    platform::CurlWebEngine engine;

    DemoWebPagesTest()
    {
        std::string error;
        demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
        // An ASSERT would not compile in a constructor, and this EXPECT doesn't stop the test.
        // That is why each test begins by asserting the backend before load() dereferences it.
        EXPECT_TRUE(demo) << error;
    }

    // The path is appended to the base address as it stands, so it needs its leading slash and its
    // query already percent-encoded.
    platform::WebLoadResult load(const std::string& path)
    {
        return engine.load(platform::NSURLRequest::requestWithURL(demo->baseUrl() + path), "test ios_lumokin");
    }
};

}

TEST_F(DemoWebPagesTest, HelpPagesAreServedUnsignedWithTheirLinks)
{
    ASSERT_TRUE(demo);
    auto help = load("/app/help/index.shtml");
    ASSERT_TRUE(help.page);
    EXPECT_EQ(help.page->statusCode, 200);
    EXPECT_EQ(help.page->title, "帮助中心");
    ASSERT_FALSE(help.page->links.empty());
    EXPECT_EQ(help.page->links[0].href, demo->baseUrl() + "/app/help/rules.shtml");
    // Native calls stay as the page wrote them.
    auto member = load("/app/pay/member.shtml?with_authenticate=app_native&sessionKey=K");
    ASSERT_TRUE(member.page);
    ASSERT_EQ(member.page->links.size(), 2u);
    // The expected prefix is the percent-encoded form of {"action":"payment". With no base address
    // in front of it, it also shows that the link was not resolved as a relative one.
    EXPECT_TRUE(member.page->links[0].href.starts_with("corvil_native_call:%7B%22action%22%3A%22payment%22"));
}

TEST_F(DemoWebPagesTest, TheResultPageShowsTheOutcomeEscaped)
{
    ASSERT_TRUE(demo);
    auto succeeded = load("/app/pay/result.shtml?result=succeed&orderNumber=A1&sessionKey=K");
    ASSERT_TRUE(succeeded.page);
    EXPECT_NE(succeeded.page->text.find("支付成功，谢谢！"), std::string::npos) << succeeded.page->text;
    EXPECT_NE(succeeded.page->text.find("订单号：A1"), std::string::npos);
    // Markup in the order number stays text.
    auto injected = load("/app/pay/result.shtml?result=failed&orderNumber=%3Ca%20href%3D%22x%22%3Ebad%3C%2Fa%3E");
    ASSERT_TRUE(injected.page);
    EXPECT_NE(injected.page->text.find("支付没有完成。"), std::string::npos);
    EXPECT_NE(injected.page->text.find("订单号：<a href=\"x\">bad</a>"), std::string::npos) << injected.page->text;
    // The order number decodes to an anchor element. Had it been taken as markup, the text would
    // show just "bad" and a second link would be counted here.
    EXPECT_EQ(injected.page->links.size(), 1u);
}

TEST_F(DemoWebPagesTest, ANewsArticleIsItsOwnPageLinkingToTheOther)
{
    ASSERT_TRUE(demo);
    auto first = load("/app/teacher/news/detail_1.shtml");
    ASSERT_TRUE(first.page);
    EXPECT_EQ(first.page->statusCode, 200);
    EXPECT_EQ(first.page->title, "春季开学家长须知");
    ASSERT_EQ(first.page->links.size(), 1u);
    EXPECT_EQ(first.page->links[0].href, demo->baseUrl() + "/app/teacher/news/detail_2.shtml");
    // In turn: a number with no article, a number with a trailing letter, no number, and another
    // page name. An error status still yields a page, so the status is what tells them apart.
    for (const char* path : { "/app/teacher/news/detail_9.shtml", "/app/teacher/news/detail_1x.shtml", "/app/teacher/news/detail_.shtml",
             "/app/teacher/news/list.shtml" }) {
        auto missing = load(path);
        ASSERT_TRUE(missing.page) << path;
        EXPECT_EQ(missing.page->statusCode, 404) << path;
    }
}

TEST_F(DemoWebPagesTest, ATopicPostAndItsCircleArePagesLinkingToEachOther)
{
    ASSERT_TRUE(demo);
    auto post = load("/app/topic/post/detail_11101.shtml");
    ASSERT_TRUE(post.page);
    EXPECT_EQ(post.page->statusCode, 200);
    EXPECT_EQ(post.page->title, "孩子不爱吃青菜怎么办？");
    EXPECT_NE(post.page->text.find("把青菜切碎包进饺子里"), std::string::npos) << post.page->text;
    ASSERT_EQ(post.page->links.size(), 1u);
    EXPECT_EQ(post.page->links[0].href, demo->baseUrl() + "/app/topic/post/group_11001.shtml");
    auto circle = load("/app/topic/post/group_11001.shtml");
    ASSERT_TRUE(circle.page);
    EXPECT_EQ(circle.page->statusCode, 200);
    EXPECT_EQ(circle.page->title, "育儿交流");
    // The count and the first link rest on the default fixture's posts for circle 11001; adding a
    // post there changes both.
    ASSERT_EQ(circle.page->links.size(), 12u) << "each post of the circle";
    EXPECT_EQ(circle.page->links[0].href, demo->baseUrl() + "/app/topic/post/detail_11101.shtml") << "newest first";
    // An existing circle's number under an unknown page kind is refused just as an unknown number
    // is.
    for (const char* path : { "/app/topic/post/detail_1.shtml", "/app/topic/post/group_1.shtml", "/app/topic/post/create_11001.shtml",
             "/app/topic/post/detail_11101x.shtml" }) {
        auto missing = load(path);
        ASSERT_TRUE(missing.page) << path;
        EXPECT_EQ(missing.page->statusCode, 404) << path;
    }
}

TEST_F(DemoWebPagesTest, OtherAddressesStayRefusedUnsigned)
{
    ASSERT_TRUE(demo);
    // These get 403, where an unknown article or post gets 404. The second puts a served page
    // behind the API prefix, and the third starts with a served page's address before climbing out
    // of it.
    for (const char* path : { "/app/help/missing.shtml", "/api/rest/app/help/index.shtml", "/app/help/index.shtml/../../school.sql" }) {
        auto result = load(path);
        ASSERT_TRUE(result.page) << path;
        EXPECT_EQ(result.page->statusCode, 403) << path;
    }
}

}
