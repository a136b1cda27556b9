#include "platform/media/image_loader.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sprout::platform {
namespace {

using namespace std::chrono_literals;

ImageBytes pngBytes(int width, int height)
{
    return encodePng(Image::filled(width, height, PixelFormat::Rgb8, { 40, 80, 120, 255 })).value();
}

// Serves fixed bytes per address and counts the calls; can hold every fetch
// until released.
struct FakeServer {
    // Read by the fetch without a lock, so the tests change it only while no fetch is running.
    std::map<std::string, std::optional<ImageBytes>> replies;
    // Atomic because fetches and the test's checks may run on different threads.
    std::atomic<int> calls { 0 };
    // Left empty, it holds nothing back. Once set, each fetch blocks until the matching promise is
    // fulfilled.
    std::shared_future<void> gate;

    ImageLoader::Fetch fetch()
    {
        // Captures this, so the server has to outlive the loader. The tests declare it first,
        // which destroys it last.
        return [this](const std::string& url) -> std::optional<ImageBytes> {
            // Counted before the wait, so a fetch that is held back is included.
            ++calls;
            if (gate.valid())
                gate.wait();
            const auto found = replies.find(url);
            // An unknown address gives an empty optional, the same answer as a fetch that failed.
            return found == replies.end() ? std::nullopt : found->second;
        };
    }
};

// A failed load also completes, with a null image, so called is kept separately to tell a failure
// from no answer yet.
struct Outcome {
    bool called { false };
    bool onMain { false };
    ImagePtr image;
};

ImageLoader::Completion recordInto(Outcome& outcome)
{
    return [&outcome](const ImagePtr& image) {
        outcome.called = true;
        outcome.onMain = isMainThread();
        outcome.image = image;
    };
}

void waitFor(const Outcome& outcome)
{
    // Completions are delivered through the main run loop, so it has to be run here; simply
    // blocking this thread would keep them from arriving. After 10 seconds the wait is reported as
    // failed.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome.called; }, 10s));
}

std::size_t filesIn(const std::filesystem::path& folder)
{
    // With the error code form, a folder that does not exist sets ec and counts as 0 files instead
    // of throwing.
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

// Every test starts from an empty picture cache on disk: a picture an
// earlier test kept would be served without a fetch.
class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { forgetCachedPictures(); }
    void TearDown() override
    {
        forgetCachedPictures();
        // A test that moved time leaves the steady clock behind.
        RunLoop::main().setClock(nullptr);
    }

    static void forgetCachedPictures()
    {
        std::error_code ec;
        // Removing a folder that is not there is no error, and any other failure is ignored.
        std::filesystem::remove_all(cachesDirectory() / "pictures", ec);
    }
};

TEST_F(ImageLoaderTest, FetchesOnceThenServesFromMemoryThenDisk)
{
    const auto folder = cachesDirectory() / "pictures";
    FakeServer server;
    server.replies["http://img/a.png"] = pngBytes(30, 20);
    ImageLoader loader(folder, server.fetch());

    // Runs the same steps for both priorities, each with its own address, so the second pass
    // cannot be answered from the first one's cache.
    for (auto options : { ImageLoaderOptions::None, ImageLoaderOptions::LowPriority }) {
        Outcome first;
        const std::string url = options == ImageLoaderOptions::None ? "http://img/a.png" : "http://img/b.png";
        server.replies[url] = pngBytes(30, 20);
        loader.loadImage(url, options, recordInto(first));
        // A load that needs fetching never completes inside the call itself; the completion comes
        // later, from the run loop.
        EXPECT_FALSE(first.called);
        waitFor(first);
        ASSERT_TRUE(first.image);
        EXPECT_TRUE(first.onMain);
        EXPECT_EQ(first.image->width(), 30);

        Outcome second;
        loader.loadImage(url, options, recordInto(second));
        EXPECT_TRUE(second.called) << "a memory hit is handed over at once";
        EXPECT_EQ(second.image, first.image);
        EXPECT_EQ(loader.cachedImage(url), first.image);
    }
    // Four loads of two addresses cost one fetch each and leave one file each.
    EXPECT_EQ(server.calls, 2);
    EXPECT_EQ(filesIn(folder), 2u);

    // This server has no replies, so a picture from the second loader can only have come from
    // disk.
    FakeServer other;
    ImageLoader restarted(folder, other.fetch());
    // cachedImage looks in memory alone, which is empty in a new loader even though the file
    // exists.
    EXPECT_FALSE(restarted.cachedImage("http://img/a.png"));
    Outcome fromDisk;
    restarted.loadImage("http://img/a.png", ImageLoaderOptions::None, recordInto(fromDisk));
    waitFor(fromDisk);
    ASSERT_TRUE(fromDisk.image);
    EXPECT_EQ(fromDisk.image->height(), 20);
    EXPECT_EQ(other.calls, 0);
}

// A list whose pictures all fail asks for each from every cell that comes
// into view: a failed address is tried again only once its failure is old,
// or when the failures are forgotten (a pull-down refresh).
TEST_F(ImageLoaderTest, FailedAddressesAreTriedAgainOnlyAfterAWhileOrWhenForgotten)
{
    const auto folder = cachesDirectory() / "pictures";
    FakeServer server;
    server.replies["http://img/text"] = ImageBytes { 'n', 'o', 'p', 'e' };
    ImageLoader loader(folder, server.fetch());
    // Installed before the first load, so failures are timed by a clock that the test can move.
    const auto clock = VirtualClock::install();
    // Waits before returning, so the local outcome is not left behind for a late completion.
    const auto load = [&](const std::string& url, ImageLoaderOptions options) {
        Outcome outcome;
        loader.loadImage(url, options, recordInto(outcome));
        waitFor(outcome);
        EXPECT_TRUE(outcome.onMain);
        return outcome.image;
    };

    for (const std::string url : { "http://img/missing", "http://img/text" }) {
        SCOPED_TRACE(url);
        server.calls = 0;
        EXPECT_FALSE(load(url, ImageLoaderOptions::None));
        // Alternates plain loads with ones that ask for a retry. The failure is fresh, so neither
        // kind reaches the server: 51 loads, one fetch.
        for (int cell = 0; cell < 50; ++cell)
            EXPECT_FALSE(load(url, cell % 2 ? ImageLoaderOptions::None : ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority));
        EXPECT_EQ(server.calls, 1) << "a failure is remembered";

        // Stops one second short of the limit, where the failure still counts as fresh. The next
        // second reaches the limit exactly, and that is enough for a retry.
        clock->advance(ImageLoader::kFailureMemory - std::chrono::seconds(1));
        EXPECT_FALSE(load(url, ImageLoaderOptions::RetryFailed));
        EXPECT_EQ(server.calls, 1);
        clock->advance(std::chrono::seconds(1));
        EXPECT_FALSE(load(url, ImageLoaderOptions::None)) << "only a load that asks for it tries again";
        EXPECT_FALSE(load(url, ImageLoaderOptions::RetryFailed));
        // Reaching the age limit is not sufficient by itself: the plain load made no fetch, and
        // the one with RetryFailed made the second.
        EXPECT_EQ(server.calls, 2);
        EXPECT_FALSE(load(url, ImageLoaderOptions::RetryFailed));
        EXPECT_EQ(server.calls, 2) << "the new failure is remembered afresh";

        // Forgetting lifts the block at once for plain loads too, without any time passing.
        loader.forgetFailedAddresses();
        EXPECT_FALSE(load(url, ImageLoaderOptions::None));
        EXPECT_EQ(server.calls, 3);
    }
    EXPECT_EQ(filesIn(folder), 0u) << "what is no picture is not kept";

    // The address works once the server has it and the failure is forgotten.
    EXPECT_FALSE(load("http://img/missing", ImageLoaderOptions::None));
    // The server can now answer, but the failure just recorded is fresh, so even RetryFailed
    // returns nothing until it is forgotten.
    server.replies["http://img/missing"] = pngBytes(5, 5);
    EXPECT_FALSE(load("http://img/missing", ImageLoaderOptions::RetryFailed));
    loader.forgetFailedAddresses();
    EXPECT_TRUE(load("http://img/missing", ImageLoaderOptions::None));

    // An empty address still completes, with no picture, so a caller is not left waiting.
    EXPECT_FALSE(load("", ImageLoaderOptions::RetryFailed));
}

TEST_F(ImageLoaderTest, LoadsOfOneAddressUnderWayAreJoined)
{
    FakeServer server;
    server.replies["http://img/a.png"] = pngBytes(8, 8);
    std::promise<void> release;
    // Holds the first fetch so that the later loads surely arrive while it is under way. Without
    // the gate it could finish early and they would be served from memory. The release comes from
    // this thread, so the fetch has to run on another one.
    server.gate = release.get_future().share();
    ImageLoader loader(cachesDirectory() / "pictures", server.fetch());

    Outcome outcomes[3];
    for (auto& outcome : outcomes)
        loader.loadImage("http://img/a.png", ImageLoaderOptions::None, recordInto(outcome));
    // A load without a completion is accepted and joins the same fetch.
    loader.loadImage("http://img/a.png", ImageLoaderOptions::None, nullptr);
    release.set_value();
    for (auto& outcome : outcomes) {
        waitFor(outcome);
        ASSERT_TRUE(outcome.image);
        // Compares pointers: the joined loads share one decoded picture.
        EXPECT_EQ(outcome.image, outcomes[0].image);
    }
    EXPECT_EQ(server.calls, 1);
}

TEST_F(ImageLoaderTest, DamagedCacheFileIsFetchedAgain)
{
    const auto folder = cachesDirectory() / "pictures";
    std::filesystem::create_directories(folder);
    // Cache files are named by the MD5 of the address, so this plants a broken file exactly where
    // the loader will look.
    std::ofstream(folder / md5Hex(std::string_view("http://img/a.png"))) << "damaged";
    FakeServer server;
    server.replies["http://img/a.png"] = pngBytes(6, 4);
    ImageLoader loader(folder, server.fetch());
    Outcome outcome;
    loader.loadImage("http://img/a.png", ImageLoaderOptions::None, recordInto(outcome));
    waitFor(outcome);
    ASSERT_TRUE(outcome.image);
    EXPECT_EQ(server.calls, 1);
    // The fetched picture has replaced the broken file, so a later start can read it from disk.
    EXPECT_TRUE(decodeImageFromFile(folder / md5Hex(std::string_view("http://img/a.png"))).ok());
}

TEST_F(ImageLoaderTest, MemoryKeepsTheMostRecentWithinItsBudget)
{
    FakeServer server;
    // Each picture costs a little over 30 000 bytes; two fit.
    for (const char* url : { "http://img/1", "http://img/2", "http://img/3" })
        server.replies[url] = pngBytes(100, 100);
    // 100 * 100 * 3 is 30 000 bytes, so two pictures fit into 70 000 and a third would pass 90
    // 000.
    ImageLoader loader(cachesDirectory() / "pictures", server.fetch(), 70'000);
    for (const char* url : { "http://img/1", "http://img/2" }) {
        Outcome outcome;
        loader.loadImage(url, ImageLoaderOptions::None, recordInto(outcome));
        waitFor(outcome);
    }
    // The lookup itself counts as use. Without it picture 1 would be the oldest and the one
    // dropped when 3 arrives, instead of 2.
    EXPECT_TRUE(loader.cachedImage("http://img/1"));  // now the most recent
    Outcome third;
    loader.loadImage("http://img/3", ImageLoaderOptions::None, recordInto(third));
    waitFor(third);
    EXPECT_TRUE(loader.cachedImage("http://img/1"));
    EXPECT_FALSE(loader.cachedImage("http://img/2"));
    EXPECT_TRUE(loader.cachedImage("http://img/3"));

    loader.clearMemory();
    EXPECT_FALSE(loader.cachedImage("http://img/1"));
}

// A one-thread HTTP server on 127.0.0.1 that answers a fixed reply per path.
class TinyHttpServer {
public:
    explicit TinyHttpServer(std::map<std::string, std::string> replies) : m_replies(std::move(replies))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one. getsockname reads it back
        // afterwards, which lets several runs go on side by side.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_socket, 8);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, once the socket is listening, because serve uses it straight away.
        m_thread = std::thread([this] { serve(); });
    }

    ~TinyHttpServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        // The shutdown above wakes the thread blocked in accept, which then fails and ends serve.
        // Without it this join would wait forever.
        m_thread.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    void serve()
    {
        // Handles one connection at a time, until accept fails when the server is destroyed.
        for (;;) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[1024];
            // Reads up to the blank line that ends the headers, which may take several calls. A
            // client that hangs up early ends the loop as well.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // In "GET /pic.png HTTP/1.1" the first space is at 3 and the next at 12, so the path
            // is the 8 characters from 4. With no space at all, npos + 1 wraps to 0, and an empty
            // request gives an empty path and the 404 reply.
            const auto pathStart = request.find(' ') + 1;
            const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
            const auto found = m_replies.find(path);
            const std::string reply = found != m_replies.end() ? found->second
                                                               : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    // Not changed after construction, so the server thread reads it without a lock.
    std::map<std::string, std::string> m_replies;
    int m_socket { -1 };
    int m_port { 0 };
    std::thread m_thread;
};

TEST_F(ImageLoaderTest, CurlFetchTakesOnlySuccessfulHttpReplies)
{
    const ImageBytes png = pngBytes(3, 3);
    // Built from iterators and not from a C string, so zero bytes inside the picture are kept.
    const std::string body(png.begin(), png.end());
    TinyHttpServer server({
        { "/pic.png", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body },
        { "/moved", "HTTP/1.1 302 Found\r\nLocation: /pic.png\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" },
        { "/error", "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\nConnection: close\r\n\r\nbad" },
    });

    EXPECT_EQ(ImageLoader::fetchWithCurl(server.base() + "/pic.png"), png);
    // The redirect is followed and the target's bytes are returned.
    EXPECT_EQ(ImageLoader::fetchWithCurl(server.base() + "/moved"), png);
    // Replies of 404 and 500 give nothing, even though the second carries a body, so an error page
    // is not mistaken for picture data.
    EXPECT_FALSE(ImageLoader::fetchWithCurl(server.base() + "/absent.png"));
    EXPECT_FALSE(ImageLoader::fetchWithCurl(server.base() + "/error"));
    // A file address is refused whether or not the file exists, and text that is no address simply
    // yields nothing.
    EXPECT_FALSE(ImageLoader::fetchWithCurl("file:///etc/hostname"));
    EXPECT_FALSE(ImageLoader::fetchWithCurl("not an address"));
}

}
}
