// The transport against the fake back end: what goes on the wire, what comes
// back, and what the error mapping is told.
#include "service_test_support.h"
#include "session_test_support.h"

#include "service/http_util.h"

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/media/curl_handle_pool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace sprout {
namespace {

using HttpUtilTest = ServiceTest;

// Runs HttpUtil end to end against a fake back end. A test scripts a reply for a verb and path,
// sends a request, then compares the recorded request, the returned result and status, and what
// the error hooks were told. Panels and messages are read after hooks.drainMainQueue(), because
// they are delivered on the main queue. Tests that change the settings, the log observer or the
// curl handle pool restore them, since these are shared by the whole process.
TEST_F(HttpUtilTest, JsonPostGoesOutPrettyPrintedSignedAndStamped)
{
    backend.on("POST", "/api/rest/v1/user/feedback", ScriptedReply::json({ { "id", 7 } }));
    nlohmann::json parameters = { { "content", "园长好" }, { "count", 3 } };
    // Starts at a value no reply gives, so the check below proves that the call wrote it.
    int32_t status = -1;

    HttpResult result = HttpUtil::httpPost(url("/api/rest/v1/user/feedback?sessionKey=abc"), {}, parameters, &status);

    EXPECT_EQ(status, 200);
    EXPECT_EQ(result.json(), nlohmann::json({ { "id", 7 } }));
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/rest/v1/user/feedback");
    // The caller's own parameter keeps its place and the signature is appended as the last one.
    ASSERT_EQ(request.query.size(), 2u);
    EXPECT_EQ(request.query[0], std::make_pair(std::string("sessionKey"), std::string("abc")));
    EXPECT_EQ(request.query[1].first, "sign");
    EXPECT_TRUE(request.signatureValid);
    EXPECT_TRUE(request.reqtimeValid) << request.header("reqtime");
    EXPECT_EQ(request.headerCount("Content-Type"), 1u);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.jsonBody(), parameters);
    // A compact dump of these parameters would hold no line break at all.
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "the body is pretty-printed";
    EXPECT_NE(request.header("Accept-Encoding"), "") << "compressed replies are announced";
}

TEST_F(HttpUtilTest, RawBodyIsSentByteForByteAndOtherEntriesIgnored)
{
    backend.on("PUT", "/rest/search/topic", ScriptedReply::json(nlohmann::json::array()));
    const std::string bytes("\x00\xff[1,2]\r\n\x80", 9);

    // Raw data may come as a JSON string or as JSON binary, and both must leave unchanged. The
    // bytes are not valid UTF-8, so they could not pass through a JSON dump; the second entry must
    // not reach the body.
    for (const nlohmann::json& raw : { nlohmann::json(bytes), nlohmann::json::binary({ bytes.begin(), bytes.end() }) }) {
        HttpUtil::httpPut(url("/rest/search/topic"), {}, { { kRawDataPostBody, raw }, { "ignored", 1 } });

        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.body, bytes);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_TRUE(request.signatureValid);
    }
}

TEST_F(HttpUtilTest, RequestsWithoutParametersCarryNoBody)
{
    backend.on("GET", "/api/rest/v4/app/config", ScriptedReply::json({ { "a", 1 } }));
    backend.on("DELETE", "/api/rest/v3/topic/post/9", ScriptedReply::noContent());

    HttpUtil::httpGet(url("/api/rest/v4/app/config"));
    // Copied before the DELETE goes out, because lastRequest() then answers with that one.
    RecordedRequest get = backend.lastRequest();
    HttpUtil::httpDelete(url("/api/rest/v3/topic/post/9"));
    RecordedRequest del = backend.lastRequest();

    for (const RecordedRequest& request : { get, del }) {
        EXPECT_TRUE(request.body.empty()) << request.method;
        EXPECT_TRUE(request.signatureValid) << request.method;
        // The content type is sent even when there is no body to describe.
        EXPECT_EQ(request.header("Content-Type"), "application/json") << request.method;
    }
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(del.method, "DELETE");
}

TEST_F(HttpUtilTest, CallerHeadersFollowTheFixedOnesAndLaterValuesReplaceEarlier)
{
    backend.on("POST", "/api/rest/v1/user/picture", ScriptedReply::text("ok"));
    // The two spellings of X-Extra differ only in case, so they count as one header and the later
    // value wins.
    HttpHeaders headers {
        { "transfer-coding", "chunked" },
        { "X-Extra", "first" },
        { "x-extra", "second" },
        { "X-Injected", "a\r\nEvil: yes" },
    };

    HttpUtil::httpPost(url("/api/rest/v1/user/picture"), headers, { { "a", 1 } });

    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.header("transfer-coding"), "chunked");
    EXPECT_EQ(request.headerCount("X-Extra"), 1u);
    EXPECT_EQ(request.header("X-Extra"), "second");
    // Written as it stands, the line break in the value would begin a header named Evil. The whole
    // entry is left out, not just the part after the break.
    EXPECT_FALSE(request.hasHeader("Evil"));
    EXPECT_FALSE(request.hasHeader("X-Injected"));
    EXPECT_TRUE(request.reqtimeValid);
}

TEST_F(HttpUtilTest, MultipartBodyHasTheExactWireForm)
{
    backend.on("POST", "/api/rest/v3/child/record/create/picture", ScriptedReply::text("ok"));
    // The length is given because the fifth byte is NUL, where a plain C string would stop.
    const std::string picture("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    MultipartParts parts { { "picture", picture }, { "info", "{\"a\":1}" } };
    int32_t status = 0;

    HttpResult result = HttpUtil::httpPostMultipart(url("/api/rest/v3/child/record/create/picture?id=5"), {}, parts, &status);

    EXPECT_EQ(status, 200);
    EXPECT_EQ(result.responseString(), "ok");
    // Written out byte by byte, since the comparison is exact: no blank follows the colon or the
    // semicolons, the part name is repeated as its filename, parts keep the order given, and the
    // last boundary ends in two extra dashes.
    const std::string expected = "--asdfaksjasdf\r\n"
                                 "Content-Disposition:form-data;name=\"picture\";filename=\"picture\"\r\n"
                                 "\r\n"
        + picture + "\r\n"
                    "--asdfaksjasdf\r\n"
                    "Content-Disposition:form-data;name=\"info\";filename=\"info\"\r\n"
                    "\r\n"
                    "{\"a\":1}\r\n"
                    "--asdfaksjasdf--\r\n";
    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data;boundary=asdfaksjasdf");
    EXPECT_EQ(request.header("Charset"), "UTF-8");
    EXPECT_EQ(request.header("Connection"), "Keep-Alive");
    EXPECT_TRUE(request.reqtimeValid);
    EXPECT_TRUE(request.signatureValid);
    // The caller's query survives next to the appended signature.
    EXPECT_EQ(request.queryValue("id"), "5");
}

TEST_F(HttpUtilTest, MultipartBoundaryIsReplacedWhenAPartContainsIt)
{
    backend.on("PUT", "/api/rest/v4/user/feedback/send", ScriptedReply::json({ { "ok", true } }));
    // Holds the closing line of the usual boundary. A reader splitting on that boundary would end
    // the whole body after "abc" and lose the second part.
    const std::string tricky = "abc\r\n--asdfaksjasdf--\r\nxyz";
    MultipartParts parts { { "file", tricky }, { "note", "plain" } };

    HttpUtil::httpPutMultipart(url("/api/rest/v4/user/feedback/send"), {}, parts);

    RecordedRequest request = backend.lastRequest();
    EXPECT_NE(request.header("Content-Type"), "multipart/form-data;boundary=asdfaksjasdf");
    // These two stop the test before parts is indexed, which would be undefined on a shorter list.
    ASSERT_TRUE(request.multipartValid);
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].filename, "file");
    EXPECT_EQ(request.parts[0].content, tricky);
    EXPECT_EQ(request.parts[1].content, "plain");
}

TEST_F(HttpUtilTest, MultipartWithoutPartsSendsAnEmptyBody)
{
    backend.on("POST", "/api/rest/v1/child/recordcover", ScriptedReply::text("ok"));

    HttpUtil::httpPostMultipart(url("/api/rest/v1/child/recordcover"), {}, {});

    // Without parts not even a closing boundary is written, and the signature is then made over an
    // empty body.
    RecordedRequest request = backend.lastRequest();
    EXPECT_TRUE(request.body.empty());
    EXPECT_TRUE(request.signatureValid);
}

// One scripted reply and the result it must turn into. With expectBytes set, expectedJson is not
// consulted and the raw bytes are compared instead.
struct ReplyShapeCase {
    const char* name;
    ScriptedReply reply;
    nlohmann::json expectedJson;  // when the result is JSON
    bool expectBytes;
};

TEST_F(HttpUtilTest, ReplyShapes)
{
    const std::string notText("\xff\xfe\x00\x01", 4);
    ScriptedReply compressed = ScriptedReply::json({ { "big", std::string(2000, 'x') } });
    compressed.gzip = true;
    // An empty reply becomes an empty object. Plain text and a bare number are wrapped under
    // "responseString", so callers still receive JSON. Nulls vanish from objects but stay in
    // arrays, where removing one would shift the rest: [null, {"a": null, "b": 1}] becomes [null,
    // {"b": 1}]. Bytes that are not UTF-8 stay bytes.
    const std::vector<ReplyShapeCase> cases {
        { "no content", ScriptedReply::noContent(), nlohmann::json::object(), false },
        { "plain ok", ScriptedReply::text("ok"), { { "responseString", "ok" } }, false },
        { "bare number is text", ScriptedReply::text("12345", 200, "application/json"), { { "responseString", "12345" } }, false },
        { "array with nulls",
          ScriptedReply::text(R"([null, {"a": null, "b": 1}, [null, {"c": null}]])", 200, "application/json"),
          nlohmann::json::parse(R"([null, {"b": 1}, [null, {}]])"), false },
        { "nested nulls",
          ScriptedReply::text(R"({"x": null, "n": {"y": null, "z": 2}, "l": [null, {"w": null}]})", 200, "application/json"),
          nlohmann::json::parse(R"({"n": {"z": 2}, "l": [null, {}]})"), false },
        { "compressed reply", compressed, { { "big", std::string(2000, 'x') } }, false },
        { "bytes that are not text", ScriptedReply::text(notText, 200, "image/png"), nullptr, true },
    };
    for (const ReplyShapeCase& c : cases) {
        // Every row uses the same path, so the reply of the row before is cleared first.
        backend.clearScript();
        backend.on("GET", "/api/rest/v2/reply", c.reply);
        int32_t status = 0;

        HttpResult result = HttpUtil::httpGet(url("/api/rest/v2/reply"), {}, nullptr, &status);

        EXPECT_EQ(status, c.reply.status) << c.name;
        if (c.expectBytes) {
            EXPECT_TRUE(result.isBytes()) << c.name;
            EXPECT_EQ(result.bytes(), notText) << c.name;
        } else {
            EXPECT_TRUE(result.isJson()) << c.name;
            EXPECT_EQ(result.json(), c.expectedJson) << c.name;
        }
    }
    // None of these shapes may count as a failure, so after the whole table the hooks must have
    // stayed silent.
    hooks.drainMainQueue();
    EXPECT_TRUE(hooks.messages().empty());
    EXPECT_TRUE(hooks.panels().empty());
}

TEST_F(HttpUtilTest, HtmlServerErrorIsReturnedAndToldInWordsOfItsStatus)
{
    const std::string page = "<html><body>Internal error</body></html>";
    // The same page answers a JSON post and a multipart post, because both ways of sending have to
    // report the failure.
    backend.on("POST", "/api/rest/v2/class/join", ScriptedReply::text(page, 500, "text/html"));
    backend.on("POST", "/api/rest/v3/upload", ScriptedReply::text(page, 500, "text/html"));

    int32_t jsonStatus = 0;
    HttpResult json = HttpUtil::httpPost(url("/api/rest/v2/class/join"), {}, { { "a", 1 } }, &jsonStatus);
    int32_t multipartStatus = 0;
    HttpResult multipart = HttpUtil::httpPostMultipart(url("/api/rest/v3/upload"), {}, { { "p", "x" } }, &multipartStatus);

    EXPECT_EQ(jsonStatus, 500);
    EXPECT_EQ(multipartStatus, 500);
    // The caller receives the markup untouched; it is kept out of the panel only.
    EXPECT_EQ(json.responseString(), page);
    EXPECT_EQ(multipart.responseString(), page);
    hooks.drainMainQueue();
    EXPECT_EQ(hooks.signOuts(), 0);
    EXPECT_TRUE(hooks.messages().empty());
    // A page of markup is no message: both workers tell the status's words.
    using Panel = std::pair<std::string, std::string>;
    const Panel told { "操作失败", "服务器出了点问题，请稍后再试" };
    EXPECT_EQ(hooks.panels(), (std::vector<Panel> { told, told }));
}

TEST_F(HttpUtilTest, ServiceErrorReachesTheErrorMapping)
{
    backend.on("PUT", "/api/rest/v1/user/password", ScriptedReply::error(403, 2013, "old password wrong"));
    backend.on("POST", "/api/rest/v3/school/class", ScriptedReply::error(400, 7005, "班级已满"));

    HttpUtil::httpPut(url("/api/rest/v1/user/password"), {}, { { "password", "x" } });
    HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class"), {}, { { "p", "x" } });

    hooks.drainMainQueue();
    using Panel = std::pair<std::string, std::string>;
    // Code 2013 has fixed words that replace the English text of the service, while 7005 passes
    // the service's text on. The second request is multipart, so both ways of sending are covered.
    EXPECT_EQ(hooks.panels(), (std::vector<Panel> { { "操作失败", "原密码不对" }, { "操作失败", "班级已满" } }));
}

TEST_F(HttpUtilTest, UnauthorizedSignsOutWithoutPanel)
{
    // The same value is sent as sessionKey below, so the refusal concerns the session that is
    // stored.
    storeSignedInParent("old");
    backend.on("GET", "/api/rest/v4/checkdata", ScriptedReply::error(401, 2001, "expired"));
    int32_t status = 0;

    HttpUtil::httpGet(url("/api/rest/v4/checkdata?sessionKey=old"), {}, nullptr, &status);

    EXPECT_EQ(status, 401);
    // Counted before the queue is drained: the sign-out happens on the requesting thread, before
    // httpGet returns.
    EXPECT_EQ(hooks.signOuts(), 1);
    hooks.drainMainQueue();
    EXPECT_TRUE(hooks.panels().empty());
}

TEST_F(HttpUtilTest, NoReplyGivesStatusZeroNullAndOneNetworkMessagePerRequest)
{
    std::string deadUrl;
    {
        // Lives only inside this block. Its address was a real one, and once it is destroyed
        // nothing listens there, so connecting fails.
        FakeBackend gone;
        deadUrl = gone.baseUrl() + "/api/rest/v1/login";
    }
    backend.on("GET", "/api/rest/v1/dropped", ScriptedReply::dropped());

    int32_t refusedStatus = -1;
    HttpResult refused = HttpUtil::httpPost(deadUrl, {}, { { "a", 1 } }, &refusedStatus);
    int32_t droppedStatus = -1;
    HttpResult dropped = HttpUtil::httpGet(url("/api/rest/v1/dropped"), {}, nullptr, &droppedStatus);
    // Passes no status pointer, which is allowed; the null result alone then tells the caller that
    // no reply came.
    HttpResult multipart = HttpUtil::httpPostMultipart(deadUrl, {}, { { "p", "x" } });

    EXPECT_EQ(refusedStatus, 0);
    EXPECT_EQ(droppedStatus, 0);
    EXPECT_TRUE(refused.isNull());
    EXPECT_TRUE(dropped.isNull());
    EXPECT_TRUE(multipart.isNull());
    hooks.drainMainQueue();
    // Three requests without a reply give three messages; repeats are not merged.
    EXPECT_EQ(hooks.messages(), std::vector<std::string>(3, "连接不上服务器，请检查网络"));
}

// The exit ends a request waiting on its reply at once, sends no later one,
// and tells nobody the server is unreachable.
TEST_F(HttpUtilTest, TheExitCancelsAPendingRequestAndRefusesLaterOnes)
{
    ScriptedReply pending = ScriptedReply::json({ { "late", 1 } });
    // Far longer than the ten seconds waited below, so an early end cannot come from the reply.
    pending.delay = std::chrono::seconds(60);
    backend.on("GET", "/api/rest/v1/pending", pending);
    auto& pool = platform::CurlHandlePool::shared();
    // Undoes the cancellation however the test ends, a failed ASSERT included. The pool is shared,
    // and later tests could send nothing without this.
    struct Resume {
        ~Resume() { platform::CurlHandlePool::shared().resumeTransfersForTesting(); }
    } resume;

    int32_t status = -1;
    std::promise<HttpResult> answered;
    auto result = answered.get_future();
    std::thread request([&] { answered.set_value(HttpUtil::httpGet(url("/api/rest/v1/pending"), {}, nullptr, &status)); });
    // The request must have reached the server before the cancel; otherwise only the refusal of
    // new requests would be tested.
    ASSERT_TRUE(backend.waitForRequests(1));
    pool.cancelEveryTransfer();
    const bool ended = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended)
        pool.resumeTransfersForTesting();
    // The thread writes status through a reference, so it is joined before status is read.
    request.join();
    ASSERT_TRUE(ended) << "the request waited for its reply";
    EXPECT_TRUE(result.get().isNull());
    EXPECT_EQ(status, 0);

    EXPECT_TRUE(HttpUtil::httpGet(url("/api/rest/v1/pending")).isNull());
    // Still the one request from before the cancel: the second call returned null without reaching
    // the server.
    EXPECT_EQ(backend.requestCount(), 1u) << "nothing is sent once the exit began";
    hooks.drainMainQueue();
    EXPECT_TRUE(hooks.messages().empty());
}

// The user is told the same for every lost exchange, but the log names the
// kind, so a time-out is not taken for a refused connection.
TEST_F(HttpUtilTest, EachKindOfLostExchangeIsLoggedByItsKind)
{
    std::string deadUrl;
    {
        FakeBackend gone;
        deadUrl = gone.baseUrl() + "/api/rest/v1/login";
    }
    backend.on("GET", "/api/rest/v1/dropped", ScriptedReply::dropped());
    ScriptedReply slow = ScriptedReply::json({ { "a", 1 } });
    // Longer than the one second time-out set further down, so this reply comes too late.
    slow.delay = std::chrono::seconds(2);
    backend.on("GET", "/api/rest/v1/slow", slow);
    // A server that answers a TLS greeting with plain text at once.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system choose a free one; getsockname then reads the
    // chosen port back for the address below.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Serves a single connection. accept blocks until the TLS case connects, so the thread can be
    // joined only after the loop has run.
    std::thread plainServer([listener] {
        int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            // The write below sends one byte less than the array holds, leaving out the
            // terminating NUL.
            const char reply[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            (void)::write(client, reply, sizeof reply - 1);
            ::close(client);
        }
    });
    std::string plainAsTls = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/rest/v1/tls";

    struct Case {
        std::string address;
        const char* kind;
    };
    // Each address fails at another stage: connecting, waiting on a dropped exchange, the TLS
    // handshake, and the time limit. The first also carries a session key, which must not turn up
    // in the log.
    const Case cases[] = {
        { deadUrl + "?sessionKey=SECRET", "cannot connect" },
        { url("/api/rest/v1/dropped"), "connection lost" },
        { plainAsTls, "secure connection failed" },
        { url("/api/rest/v1/slow"), "timed out" },
    };
    platform::Settings::shared().set("requestTimeoutSeconds", "1");
    for (const auto& c : cases) {
        // Fresh for each case, so a kind logged by one case cannot satisfy the next.
        std::mutex mutex;
        std::vector<std::string> lines;
        platform::setLogObserver([&](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
        int32_t status = -1;
        HttpResult result = HttpUtil::httpGet(c.address, {}, nullptr, &status);
        // Removed while mutex and lines still exist, since the observer refers to both and they
        // end with this round of the loop.
        platform::setLogObserver({});
        EXPECT_EQ(status, 0) << c.kind;
        EXPECT_TRUE(result.isNull()) << c.kind;
        std::lock_guard lock(mutex);
        // Matches the kind between ": " and " (", as in ": timed out (", so the word turning up
        // elsewhere in a line is not enough.
        auto said = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("No reply from ") != std::string::npos && line.find(std::string(": ") + c.kind + " (") != std::string::npos;
        });
        EXPECT_NE(said, lines.end()) << c.kind;
        for (const auto& line : lines)
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    }
    platform::Settings::shared().clear("requestTimeoutSeconds");
    plainServer.join();
    ::close(listener);
    hooks.drainMainQueue();
    // One message for each of the four cases, all in the same words whatever the kind.
    EXPECT_EQ(hooks.messages(), std::vector<std::string>(4, "连接不上服务器，请检查网络"));
}

TEST_F(HttpUtilTest, ExchangeLimitsFromTheSettingsFailTheRequestCleanly)
{
    // 8 MB of one letter compresses to a few kilobytes on the wire.
    ScriptedReply inflating = ScriptedReply::json({ { "big", std::string(8 << 20, 'x') } });
    inflating.gzip = true;
    backend.on("GET", "/api/rest/v2/inflating", inflating);
    ScriptedReply slow = ScriptedReply::json({ { "a", 1 } });
    slow.delay = std::chrono::seconds(2);
    backend.on("GET", "/api/rest/v2/slow", slow);
    // The cap is 1 MiB and the reply unpacks to 8 MiB. Its compressed form would fit easily, so
    // the cap has to count the unpacked bytes.
    platform::Settings::shared().set("maxReplyBytes", std::to_string(1 << 20));
    platform::Settings::shared().set("requestTimeoutSeconds", "1");

    int32_t inflatedStatus = -1;
    HttpResult inflated = HttpUtil::httpGet(url("/api/rest/v2/inflating"), {}, nullptr, &inflatedStatus);
    int32_t slowStatus = -1;
    HttpResult late = HttpUtil::httpGet(url("/api/rest/v2/slow"), {}, nullptr, &slowStatus);
    // Both limits are cleared before the third request, which asks for the same large reply under
    // the defaults and so shows that the cap alone stopped the first.
    platform::Settings::shared().clear("maxReplyBytes");
    platform::Settings::shared().clear("requestTimeoutSeconds");
    int32_t allowedStatus = -1;
    HttpResult allowed = HttpUtil::httpGet(url("/api/rest/v2/inflating"), {}, nullptr, &allowedStatus);

    EXPECT_EQ(inflatedStatus, 0);
    EXPECT_TRUE(inflated.isNull());
    EXPECT_EQ(slowStatus, 0) << "the shortened time-out ends the wait";
    EXPECT_TRUE(late.isNull());
    EXPECT_EQ(allowedStatus, 200) << "the default cap lets a large reply through";
    ASSERT_TRUE(allowed.isJson());
    // Takes a reference, which avoids copying 8 MiB just to measure it.
    EXPECT_EQ(allowed.json()["big"].get_ref<const std::string&>().size(), size_t(8 << 20));
}

TEST_F(HttpUtilTest, AReplyOfCountlessTinyValuesIsNotBuiltEvenUnderTheByteCap)
{
    // Each "{}" costs three bytes on the wire and a few hundred parsed.
    std::string bomb = "[";
    for (int i = 0; i < 100000; ++i)
        bomb += i ? ",{}" : "{}";
    // The text is now 300,001 bytes long: two brackets, 100,000 pairs of braces and 99,999 commas.
    // That is well under the 1 MiB cap set below, so the byte count is not what keeps it from
    // being parsed.
    bomb += "]";
    backend.on("GET", "/api/rest/v2/bomb", ScriptedReply::text(bomb));
    // The counterpart: 2,000 rows with an id and a title each, a list a caller could really ask
    // for, which must still be parsed.
    nlohmann::json page = nlohmann::json::array();
    for (int i = 0; i < 2000; ++i)
        page.push_back({ { "id", i }, { "title", "第" + std::to_string(i) + "条" } });
    backend.on("GET", "/api/rest/v2/page", ScriptedReply::json(page));
    platform::Settings::shared().set("maxReplyBytes", std::to_string(1 << 20));

    HttpResult refused = HttpUtil::httpGet(url("/api/rest/v2/bomb"));
    HttpResult taken = HttpUtil::httpGet(url("/api/rest/v2/page"));
    platform::Settings::shared().clear("maxReplyBytes");

    EXPECT_FALSE(refused.isArray()) << "it stays text, never parsed";
    // The refused reply is not lost; its full text comes back under "responseString".
    EXPECT_EQ(refused.json().value("responseString", "").size(), bomb.size());
    ASSERT_TRUE(taken.isArray()) << "a real page of the same size is read";
    EXPECT_EQ(taken.json().size(), 2000u);
}

TEST_F(HttpUtilTest, AReplyThatIsNotJsonIsLoggedAsAShortPrefixAndItsLength)
{
    std::string page = "<html>" + std::string(100000, 'p') + "</html>";
    backend.on("GET", "/api/rest/v2/page", ScriptedReply::text(page));
    std::mutex mutex;
    std::vector<std::string> lines;
    // Keeps only the line that reports the reply, so other logging by the request does not disturb
    // the count below.
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        if (line.find("response message:") != std::string_view::npos)
            lines.emplace_back(line);
    });

    HttpResult result = HttpUtil::httpGet(url("/api/rest/v2/page"));
    platform::setLogObserver({});

    EXPECT_EQ(result.json().value("responseString", ""), page) << "the caller still gets the whole text";
    std::lock_guard lock(mutex);
    // Stops here unless there is exactly one line, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 512u);
    EXPECT_NE(lines[0].find("<html>ppp"), std::string::npos);
    // The page is 100,013 bytes long, and the line must give that full length although it shows
    // just the beginning.
    EXPECT_NE(lines[0].find("(" + std::to_string(page.size()) + " bytes)"), std::string::npos);
}

TEST_F(HttpUtilTest, SignatureOverALongBodyMatchesAnIndependentComputation)
{
    backend.on("POST", "/api/rest/v2/child/record/create", ScriptedReply::json({ { "id", 1 } }));
    // 250 letters, longer than the 100 bytes that enter the signature, so signing the whole body
    // would give another result.
    std::string body;
    for (int i = 0; i < 250; ++i)
        body.push_back(static_cast<char>('A' + i % 26));

    HttpUtil::httpPost(url("/api/rest/v2/child/record/create?sessionKey=k&childId=3"), {}, { { kRawDataPostBody, body } });

    RecordedRequest request = backend.lastRequest();
    const std::string signedText = "/api/rest/v2/child/record/create?sessionKey=k&childId=3";
    // The signature covers the path with its query, then the salt, then the first 100 bytes of the
    // body. The order matters, because the hash runs over the joined text.
    std::string input = signedText + std::string(FakeBackend::kTestSalt) + body.substr(0, 100);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    // The 32 bytes of the digest become 44 base64 characters and a closing NUL, which fits into
    // 64.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, sizeof digest);
    // The base64 text is expected in the target as it stands, without percent escapes for
    // characters such as "+" or "=".
    EXPECT_EQ(request.target, signedText + "&sign=" + reinterpret_cast<const char*>(encoded));
}

TEST_F(HttpUtilTest, EncodedQueryValueArrivesIntactAsOneParameter)
{
    backend.on("GET", "/api/rest/v2/school/query", ScriptedReply::json(nlohmann::json::array()));
    // Holds the characters that separate parts of an address, a plus sign, and a literal "%26".
    // The last must arrive as "%26" and not as "&", so the value may be decoded only once.
    const std::string value = "a&b=c#d 幼儿园+%26";

    HttpUtil::httpGet(url("/api/rest/v2/school/query?name=" + platform::urlEncode(value) + "&sessionKey=s"));

    RecordedRequest request = backend.lastRequest();
    // The three are name, sessionKey and sign; an "&" left unescaped inside the value would add a
    // fourth.
    ASSERT_EQ(request.query.size(), 3u) << request.target;
    EXPECT_EQ(request.query[0].first, "name");
    EXPECT_EQ(request.query[0].second, value);
    EXPECT_EQ(request.query[1].second, "s");
    EXPECT_TRUE(request.signatureValid);
}

TEST_F(HttpUtilTest, RawChineseInTheQueryIsEscapedAndTheSignatureCoversTheEscapedForm)
{
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(nlohmann::json::array()));

    HttpUtil::httpGet(url("/api/rest/v4/book/list?title=小熊 故事&offset=0"));

    RecordedRequest request = backend.lastRequest();
    // Cuts off the appended signature. The blank becomes %20 and each Chinese character three
    // escaped bytes, such as %E5%B0%8F for the first, while the "&" and "=" between parameters
    // stay as they are.
    EXPECT_EQ(request.rawQuery.substr(0, request.rawQuery.find("&sign=")),
              "title=%E5%B0%8F%E7%86%8A%20%E6%95%85%E4%BA%8B&offset=0");
    // Decoding gives back the text the caller wrote, so the escaping was applied exactly once.
    EXPECT_EQ(request.queryValue("title"), "小熊 故事");
    EXPECT_TRUE(request.signatureValid);
}

TEST_F(HttpUtilTest, LoggedAddressesAndParametersKeepNoSecrets)
{
    backend.on("PUT", "/api/rest/v1/user/password", ScriptedReply::text("ok"));
    std::mutex mutex;
    std::vector<std::string> lines;
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });

    HttpUtil::httpPut(url("/api/rest/v1/user/password?sessionKey=SESSION123"), {},
                      { { "password", "hunter22" }, { "phone", "13800000000" } });
    platform::setLogObserver({});

    // The signature is made during the call, so its value is taken from the request the back end
    // recorded.
    std::string sign = *backend.lastRequest().queryValue("sign");
    std::lock_guard lock(mutex);
    bool sawAddress = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("SESSION123"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
        EXPECT_EQ(line.find(sign), std::string::npos) << line;
        // Without this the checks above would also pass if nothing had been logged.
        sawAddress = sawAddress || line.find("URI:") != std::string::npos;
    }
    EXPECT_TRUE(sawAddress);
}

TEST_F(HttpUtilTest, ParametersAreLoggedOnOneRedactedLineAndRawBytesNot)
{
    backend.on("POST", "/api/rest/v1/user/profile", ScriptedReply::text("ok"));
    backend.on("GET", "/api/rest/v1/user/profile", ScriptedReply::text("ok"));
    std::mutex mutex;
    std::vector<std::string> params;
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        if (line.find("param:") != std::string_view::npos)
            params.emplace_back(line);
    });

    // The display name must stay readable while the other values are hidden. The number under
    // contacts sits in an array, so hiding plain string values alone would miss it.
    HttpUtil::httpPost(url("/api/rest/v1/user/profile"), {},
                       { { "displayName", "李梅" }, { "password", "hunter22" }, { "sessionKey", "SESSION123" },
                         { "cellphone", "13800000000" }, { "verifyCode", "246810" }, { "contacts", { "13912345678" } } });
    HttpUtil::httpGet(url("/api/rest/v1/user/profile"));
    HttpUtil::httpPost(url("/api/rest/v1/user/profile"), {}, { { kRawDataPostBody, std::string("{\"bankCard\":\"6222020200112233\"}") } });
    platform::setLogObserver({});

    std::lock_guard lock(mutex);
    // Three requests leave two lines: the first post with its parameters, and the GET as
    // "param:nil".
    ASSERT_EQ(params.size(), 2u) << "the raw body logs nothing";
    const std::string& sent = params[0];
    EXPECT_NE(sent.find("\"displayName\":\"李梅\""), std::string::npos) << sent;
    EXPECT_EQ(sent.find('\n'), std::string::npos) << "one line: " << sent;
    for (const char* secret : { "hunter22", "SESSION123", "13800000000", "246810", "13912345678" })
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret << " in " << sent;
    EXPECT_NE(params[1].find("param:nil"), std::string::npos) << params[1];
}

TEST_F(HttpUtilTest, ConcurrentRequestsAreAllSentSignedAndAnswered)
{
    backend.on("GET", "/api/rest/v1/parallel", ScriptedReply::json({ { "ok", 1 } }));
    constexpr int kThreads = 6;
    constexpr int kEach = 4;
    // Atomic, because six threads add to it at once.
    std::atomic<int> answered { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                int32_t status = 0;
                // Thread and round number make each address different, so each needs its own
                // signature; one mixed up between threads would fail the check at the end.
                std::string path = "/api/rest/v1/parallel?t=" + std::to_string(t) + "&i=" + std::to_string(i);
                // Both the body and the status have to be right for a request to count as
                // answered.
                if (HttpUtil::httpGet(url(path), {}, nullptr, &status).json() == nlohmann::json({ { "ok", 1 } }) && status == 200)
                    ++answered;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // All 24 must be answered, since a request that failed in its thread shows up only as a
    // missing count.
    EXPECT_EQ(answered.load(), kThreads * kEach);
    for (const RecordedRequest& request : backend.requests())
        EXPECT_TRUE(request.signatureValid && request.reqtimeValid) << request.target;
}

}
}
