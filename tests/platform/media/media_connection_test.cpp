// The media transfers keep their connections as the service's requests do:
// downloads, pictures, streams and web pages to one server go out on one
// connection, and a transfer that failed or was cut short never hands its
// connection to the next one.
#include "platform/media/curl_handle_pool.h"
#include "platform/media/file_download.h"
#include "platform/media/http_read_stream.h"
#include "platform/media/image_loader.h"
#include "platform/ui/web_engine.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"

#include "demo/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace sprout::platform {
namespace {

using namespace std::chrono_literals;

// The transfers compare what they received with this text, so an error page or the remains of
// another body counts as a failure.
constexpr const char* kBody = "the bytes of a file the server keeps";

// Serves kBody at every path but "/missing" (404) and "/big" (a body long
// enough that a reader can stop halfway).
LoopbackServer::Handler files()
{
    return [](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        if (request.path == "/missing")
            return ScriptedReply::text("no such file", 404);
        if (request.path == "/big")
            return ScriptedReply::text(std::string(4 * 1024 * 1024, 'b'), 200, "application/octet-stream");
        return ScriptedReply::text(kBody, 200, "application/octet-stream");
    };
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// One transfer of each kind; true when it brought kBody.
bool download(const std::string& url)
{
    // The counter gives each download its own destination, so a file left by an earlier one cannot
    // pass for this one's result.
    static int s_files = 0;
    auto destination = dataHome() / "media_connection" / ("file" + std::to_string(++s_files));
    bool finished = false;
    bool succeeded = false;
    FileDownload::make(url, destination)->start([&](const std::optional<NSError>& error) {
        finished = true;
        succeeded = !error;
    });
    // The callback sets the flags while the main run loop turns. If ten seconds pass without it,
    // succeeded is still false and the download counts as failed.
    RunLoop::main().runUntil([&] { return finished; }, 10s);
    return succeeded && readFile(destination) == kBody;
}

bool fetchPicture(const std::string& url)
{
    auto bytes = ImageLoader::fetchWithCurl(url);
    return bytes && std::string(bytes->begin(), bytes->end()) == kBody;
}

bool stream(const std::string& url)
{
    // The reader is a local, so a connection shared by several streams has to be kept somewhere
    // that outlives it.
    HttpReadStream reader(url);
    if (!reader.open())
        return false;
    std::string read;
    std::uint8_t buffer[256];
    // The loop stops at zero and at a negative result alike, so the status below is what tells a
    // finished body from a broken one.
    for (std::ptrdiff_t n; (n = reader.read(buffer, sizeof buffer)) > 0;)
        read.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    return reader.status() == HttpReadStream::Status::AtEnd && read == kBody;
}

bool loadPage(const std::string& url)
{
    CurlWebEngine engine;
    // A page counts as loaded when no error is reported; its text is not compared with kBody.
    WebLoadResult result = engine.load(NSURLRequest::requestWithURL(url), "sprout-test");
    return !result.error;
}

struct TransferKind {
    const char* name;
    std::function<bool(const std::string&)> transfer;
};

// Both sharing tests walk this table, so a new kind of transfer added here is covered by them.
const TransferKind kKinds[] = {
    { "download", download },
    { "picture", fetchPicture },
    { "stream", stream },
    { "web page", loadPage },
};

std::unique_ptr<LoopbackServer> fileServer()
{
    auto server = std::make_unique<LoopbackServer>("MediaSalt", files());
    // The transfers send plain URLs with no signature, and the server has to answer them all the
    // same.
    server->setRejectUnsigned(false);
    return server;
}

TEST(MediaConnectionTest, TransfersOfEachKindToOneServerShareOneConnection)
{
    for (const auto& kind : kKinds) {
        // A new server for each kind keeps the counts below to that kind's own four transfers.
        auto server = fileServer();
        ASSERT_NE(server->port(), 0);
        // The paths differ but the origin does not. Four requests on the server's count show that
        // each transfer really went out, so the single connection is reuse and not a cached reply.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(kind.transfer(server->baseUrl() + "/file/" + std::to_string(i))) << kind.name << " " << i;
        EXPECT_EQ(server->requestCount(), 4u) << kind.name;
        EXPECT_EQ(server->connectionsAccepted(), 1u) << kind.name;
    }
}

TEST(MediaConnectionTest, KindsShareTheConnectionsKeptForTheirServer)
{
    // Here one server serves all the kinds in turn, so a count of one means the kept connections
    // are common to them and not held per kind.
    auto server = fileServer();
    for (const auto& kind : kKinds)
        EXPECT_TRUE(kind.transfer(server->baseUrl() + "/file")) << kind.name;
    EXPECT_EQ(server->connectionsAccepted(), 1u);
}

TEST(MediaConnectionTest, AFailedDownloadLeavesNothingBehindForTheNextTransfer)
{
    auto server = fileServer();
    ASSERT_TRUE(download(server->baseUrl() + "/first"));
    // A 404 must reach the callback as an error even though the server sent a complete reply.
    EXPECT_FALSE(download(server->baseUrl() + "/missing"));

    EXPECT_TRUE(download(server->baseUrl() + "/after"));
    // Three downloads make three requests, so the failed one was not quietly tried again.
    EXPECT_EQ(server->requestCount(), 3u);
}

TEST(MediaConnectionTest, AStreamClosedHalfwayDoesNotHandItsConnectionOn)
{
    auto server = fileServer();
    {
        HttpReadStream reader(server->baseUrl() + "/big", 0, 4096);
        ASSERT_TRUE(reader.open());
        std::uint8_t buffer[1024];
        // One read takes at most 1 KB of the 4 MB body, so nearly all of it is outstanding when
        // the stream closes.
        ASSERT_GT(reader.read(buffer, sizeof buffer), 0);
        reader.close();
    }
    // The rest of the big body must not reach the next reader as its reply.
    EXPECT_TRUE(stream(server->baseUrl() + "/next"));
    // One connection for the stream that was cut short and a new one for its successor. A count of
    // 1 would mean the unfinished connection had been reused.
    EXPECT_EQ(server->connectionsAccepted(), 2u);
}

TEST(MediaConnectionTest, OriginsAreSchemeHostAndPortInLowerCase)
{
    // The origin is the key by which connections are shared. Host letters are lowered so that
    // spelling does not split it, a port is kept only where the URL names one, and a query or
    // fragment ends the host even without a slash before it.
    const std::pair<const char*, const char*> cases[] = {
        { "http://Example.COM:8080/a/b?c=d", "http://example.com:8080" },
        { "https://host/path", "https://host" },
        { "http://host?query", "http://host" },
        { "http://host#part", "http://host" },
        { "http://host", "http://host" },
    };
    for (const auto& [url, origin] : cases)
        EXPECT_EQ(CurlHandlePool::originOf(url), origin) << url;
}

}
}
