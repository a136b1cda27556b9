/*
 * Checks the string rules that decide how the in-app browser treats an address: whether it belongs
 * to the service, when the session key is added or removed, whether the menu shows, and what ids
 * or native calls a link carries. The functions take text and return values, so most tests are
 * tables of input and expected output. Which hosts count comes from shared settings that the
 * fixture fills in before each test and clears afterwards.
 */
#include "app/common/web/web_address.h"

#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/web_view.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

using namespace sprout;

namespace {

struct WebAddressTest : ::testing::Test {
    WebAddressTest()
    {
        auto& settings = platform::Settings::shared();
        settings.set("webHost", "www.corvil.com");
        settings.set("apiHost", "api.corvil.com");
        // The port is used when an address is built from a path; the host checks below accept the
        // web host with another port too.
        settings.set("webPort", "80");
    }
    ~WebAddressTest() override
    {
        auto& settings = platform::Settings::shared();
        // The settings are shared by the process, so the hosts set here must not reach other
        // suites.
        for (const char* key : { "webHost", "apiHost", "webPort" })
            settings.clear(key);
    }
};

}

TEST_F(WebAddressTest, OnlyTheExactWebOrApiHostOverHttpIsTheService)
{
    struct Case {
        const char* url;
        bool service;
        // Narrower than service: the api host belongs to the service but is not the web host.
        bool webHost;
    };
    // What counts is the parsed host, compared whole and without regard to case; the port is
    // ignored. The web host as a prefix, in the query, in the path or before an @ does not count,
    // since in those addresses the real host is another one. An address without a scheme has no
    // host and fails too.
    const Case cases[] = {
        { "http://www.corvil.com/app/help.shtml", true, true },
        { "https://WWW.CORVIL.COM:8443/x?a=1", true, true },
        { "http://api.corvil.com/rest", true, false },
        { "http://www.corvil.com.evil.test/app", false, false },
        { "http://evil.test/?next=www.corvil.com", false, false },
        { "http://www.corvil.com@evil.test/", false, false },
        { "http://evil.test/www.corvil.com/", false, false },
        { "ftp://www.corvil.com/file", false, false },
        { "javascript:alert('www.corvil.com')", false, false },
        { "www.corvil.com/app", false, false },
        { "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isServiceWebAddress(c.url), c.service);
        EXPECT_EQ(isWebHostAddress(c.url), c.webHost);
    }
}

TEST_F(WebAddressTest, CleaningAddsSchemeKeyAndDecidesTheMenu)
{
    struct Case {
        const char* in;
        const char* out;
        bool menu;
    };
    // The key "K+1" must appear as K%2B1, because a bare plus in a query can be read as a space.
    // It is joined with & when there is a query and with ? when there is none, and it goes in
    // front of the fragment. The second case shows that the request for the key is recognised in
    // the fragment as well.
    const Case cases[] = {
        // No scheme: "http://" first, before any other rule.
        { "www.corvil.com/app/a.shtml?with_authenticate=app_native", "http://www.corvil.com/app/a.shtml?with_authenticate=app_native&sessionKey=K%2B1",
            true },
        { "http://www.corvil.com/app/a.shtml#with_authenticate=app_native", "http://www.corvil.com/app/a.shtml?sessionKey=K%2B1#with_authenticate=app_native",
            true },
        { "http://api.corvil.com/a?with_authenticate=app_native", "http://api.corvil.com/a?with_authenticate=app_native&sessionKey=K%2B1", true },
        // The key is there already: left alone, no menu.
        { "http://www.corvil.com/a?sessionKey=OLD&with_authenticate=app_native", "http://www.corvil.com/a?sessionKey=OLD&with_authenticate=app_native",
            false },
        // Another host never gets the key, whatever its address says.
        { "http://evil.test/a?with_authenticate=app_native&u=www.corvil.com", "http://evil.test/a?with_authenticate=app_native&u=www.corvil.com", true },
        { "http://www.corvil.com.evil.test/a?with_authenticate=app_native", "http://www.corvil.com.evil.test/a?with_authenticate=app_native", true },
        // The menu is switched off only by the service's own pages.
        { "http://www.corvil.com/a?options_disabled=true", "http://www.corvil.com/a?options_disabled=true", false },
        { "http://www.corvil.com/a?options_disabled=true&with_authenticate=app_native",
            "http://www.corvil.com/a?options_disabled=true&with_authenticate=app_native&sessionKey=K%2B1", false },
        { "http://evil.test/a?options_disabled=true", "http://evil.test/a?options_disabled=true", true },
        { "https://example.com/", "https://example.com/", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        CleanedWebAddress cleaned = cleanWebAddress(c.in, "K+1");
        EXPECT_EQ(cleaned.url, c.out);
        // The menu flag is decided along with the address, so one call serves both the request and
        // the more button.
        EXPECT_EQ(cleaned.haveRightItem, c.menu);
    }
}

TEST_F(WebAddressTest, SharedAddressDropsOnlyTheSessionKey)
{
    // The from mark is added just when a key was taken out, and it goes before the fragment. The
    // parameter name has to match whole: mysessionKey stays.
    const std::pair<const char*, const char*> cases[] = {
        { "http://www.corvil.com/a.shtml?sessionKey=K&a=1", "http://www.corvil.com/a.shtml?a=1&from=corvil" },
        { "http://www.corvil.com/a.shtml?x=2&sessionKey=K", "http://www.corvil.com/a.shtml?x=2&from=corvil" },
        { "http://www.corvil.com/a.shtml?sessionKey=K", "http://www.corvil.com/a.shtml?from=corvil" },
        { "http://www.corvil.com/a.shtml?x=2&sessionKey=K#top", "http://www.corvil.com/a.shtml?x=2&from=corvil#top" },
        // Without the key the address is shared as it is.
        { "http://www.corvil.com/a.shtml?a=1", "http://www.corvil.com/a.shtml?a=1" },
        { "http://www.corvil.com/a.shtml?mysessionKey=1", "http://www.corvil.com/a.shtml?mysessionKey=1" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(sharedWebAddress(in), out) << in;
}

TEST_F(WebAddressTest, UserAgentGetsTheMarkOnce)
{
    auto& defaults = platform::UserDefaults::standard();
    userAgentAppendingCustomStr("Agent/1.0");
    // The mark is appended after a space and takes effect for web views through the shared
    // defaults.
    EXPECT_EQ(platform::UIWebView::effectiveUserAgent(), "Agent/1.0 ios_lumokin");
    // A text that carries the mark already changes nothing.
    userAgentAppendingCustomStr("Other ios_lumokin");
    EXPECT_EQ(platform::UIWebView::effectiveUserAgent(), "Agent/1.0 ios_lumokin");
    EXPECT_EQ(userAgentWithWebMark("A ios_lumokin"), "A ios_lumokin");
    // The defaults outlive this test, so the agent registered above is replaced.
    defaults.registerDefaults({ { "UserAgent", "" } });
}

TEST_F(WebAddressTest, IdentifiersFromNumbersAndTexts)
{
    // Texts are read leniently: leading space and a sign are accepted, and reading stops at the
    // first character that is no digit, so " 12abc" gives 12 and "abc" gives 0. Fractions are cut
    // off (12.9 gives 12), null, arrays and objects give 0, and a number too large stops at the
    // 64-bit maximum instead of wrapping.
    const std::pair<nlohmann::json, std::int64_t> cases[] = {
        { 12, 12 }, { "12", 12 }, { " 12abc", 12 }, { "abc", 0 }, { "-7", -7 }, { "+3x", 3 }, { 12.9, 12 },
        { nullptr, 0 }, { nlohmann::json::array({ 1 }), 0 }, { nlohmann::json::object(), 0 },
        { "99999999999999999999", std::numeric_limits<std::int64_t>::max() },
    };
    for (const auto& [value, id] : cases)
        EXPECT_EQ(webIdentifier(value), id) << value.dump();
}

TEST_F(WebAddressTest, TopicIdsAndTheNewBrowserMarker)
{
    // The id is the text between the marker word and ".shtml"; a query after that is ignored.
    EXPECT_EQ(getDataIdFromUrl("http://www.corvil.com/app/topic/post/detail_42.shtml?x=1", "detail_"), "42");
    EXPECT_EQ(getDataIdFromUrl("http://www.corvil.com/app/topic/post/group_7.shtml", "group_"), "7");
    // The first split word counts, wherever it is.
    EXPECT_EQ(getDataIdFromUrl("http://www.corvil.com/group_x/app/topic/post/group_7.shtml", "group_"), "x/app/topic/post/group_7");
    // Without ".shtml" there is no id, even though the marker word is there.
    EXPECT_EQ(getDataIdFromUrl("http://www.corvil.com/app/topic/post/detail_42", "detail_"), std::nullopt);
    // Both occurrences are replaced, also the one inside the value of b. The address then holds no
    // marker, so the browser it is opened in does not open yet another one.
    EXPECT_EQ(replacingNewWebviewMarker("http://h/p?a=1&new_webview=true&b=new_webview=true"), "http://h/p?a=1&1=1&b=1=1");
}

TEST_F(WebAddressTest, NativeCallLinksOnlyAsTheWholeAddress)
{
    // Percent-encoded JSON with the action "topicpost" and the content 12. The link's payload is
    // decoded first and parsed second.
    std::string payload = "%7B%22action%22%3A%22topicpost%22%2C%22content%22%3A12%7D";
    auto object = nativeCallObject("corvil_native_call:" + payload);
    ASSERT_TRUE(object);
    EXPECT_EQ((*object)["action"], "topicpost");
    // Inside another address (a query value) it is not a native call.
    EXPECT_FALSE(nativeCallObject("http://www.corvil.com/?x=corvil_native_call:" + payload));
    // Not JSON, not an object, not UTF-8: nothing.
    EXPECT_FALSE(nativeCallObject("corvil_native_call:%7Bbroken"));
    // Decodes to [1,2], which is valid JSON but no object.
    EXPECT_FALSE(nativeCallObject("corvil_native_call:%5B1%2C2%5D"));
    // The bytes FF and FE can't occur in UTF-8.
    EXPECT_FALSE(nativeCallObject("corvil_native_call:%FF%FE"));
}

TEST_F(WebAddressTest, ImagePreviewLinksGiveTheTappedPicture)
{
    auto urls = imagePreviewUrls("corvil_image_preview:"
        + platform::urlEncode(R"({"srcList":["/files/a.jpg","http://x/b.jpg","/files/c.jpg"],"currentPic":"/files/c.jpg"})"));
    ASSERT_TRUE(urls);
    EXPECT_EQ(urls->srcList.size(), 3u);
    // The index is the place of currentPic in srcList: c.jpg is third, so 2.
    EXPECT_EQ(urls->currentIndex(), 2u);
    auto broken = imagePreviewUrls("corvil_image_preview:%5B%5D");
    // A link with the right prefix but an unusable payload ([] here) still gives a result, with no
    // pictures and index 0. Check that the list isn't empty before using the index. An address
    // that merely contains the prefix gives no result at all.
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->srcList.empty());
    EXPECT_EQ(broken->currentIndex(), 0u);
    EXPECT_FALSE(imagePreviewUrls("http://www.corvil.com/corvil_image_preview:%7B%7D"));
}

TEST_F(WebAddressTest, PagePathsJoinOnlyTheWebHost)
{
    // The configured port is written out even when it is 80, the default for http.
    EXPECT_EQ(webHostAddressWithPath("/app/pay/result.shtml"), "http://www.corvil.com:80/app/pay/result.shtml");
    // A path must start with exactly one slash and may not carry a query, a fragment, spaces,
    // backslashes, quotes or ampersands. The leading @ shows why: put straight after the host, it
    // would turn the web host into user information and make what follows the real host.
    for (const char* bad : { "", "app/x", "//evil.test/x", "/x?y=1", "/x#y", "/a b", "/a\\b", "/a\"b", "/a&b", "@evil.test/" })
        EXPECT_EQ(webHostAddressWithPath(bad), std::nullopt) << bad;
}
