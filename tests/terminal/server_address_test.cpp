// Which server addresses the terminal takes.
#include "terminal/server_address.h"

#include "demo/loopback_server.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sprout {
namespace {

// Runs each address through the parser. An accepted one must give the expected host and port, and
// a refused one must give no value and a non-empty error.
TEST(ServerAddressTest, OnlyHttpAddressesWithAHostAndAValidPortAreTaken)
{
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
    };
    // A missing port becomes 80, and a path stays out of the host. Ports 0 and 65536 lie just
    // outside the range 1 to 65535, and 80x must be refused whole, not read as 80.
    const Case cases[] = {
        { "http://api.example.org", true, "api.example.org", 80 },
        { "http://127.0.0.1:8080/", true, "127.0.0.1", 8080 },
        { "http://school.test:81/api/rest", true, "school.test", 81 },
        { "https://api.example.org", false, "", 0 },
        { "api.example.org", false, "", 0 },
        { "http://", false, "", 0 },
        { "http://host:0", false, "", 0 },
        { "http://host:65536", false, "", 0 },
        { "http://host:80x", false, "", 0 },
        { "http://user@host", false, "", 0 },
    };
    for (const auto& c : cases) {
        std::string error;
        auto address = parseServerAddress(c.url, &error);
        // Host and port are compared only for accepted rows, so the empty host and 0 in the
        // refused rows are just fillers.
        ASSERT_EQ(address.has_value(), c.valid) << c.url << " " << error;
        if (address) {
            EXPECT_EQ(address->host, c.host) << c.url;
            EXPECT_EQ(address->port, c.port) << c.url;
        } else {
            EXPECT_FALSE(error.empty()) << c.url;
        }
    }
}

// A port nothing listens on: bound, then closed again.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0 and bind lets the system pick a free one. getsockname then
    // writes the chosen port back into this same struct.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket call stores the port in network byte order, so it is converted before use as a
    // plain number.
    return ntohs(address.sin_port);
}

// A numeric address is probed on the calling thread, a name on a thread of
// its own; both must tell a server that answers from one that is not there.
TEST(ServerAddressTest, TheProbeTellsAnAnsweringServerFromAClosedPortByNumberAndByName)
{
    LoopbackServer server("salt", [](const RecordedRequest&) { return std::optional<ScriptedReply>(ScriptedReply {}); });
    server.setRejectUnsigned(false);
    // The rows below are built from this port, so the test stops if there is none.
    ASSERT_NE(server.port(), 0);
    const int closed = closedPort();
    struct Case {
        const char* host;
        int port;
        bool reached;
    };
    // Pairs both forms of host with both ports, so each way of probing is seen to succeed and to
    // fail.
    const Case cases[] = {
        { "127.0.0.1", server.port(), true },
        { "localhost", server.port(), true },
        { "127.0.0.1", closed, false },
        { "localhost", closed, false },
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that one row's message cannot carry over to the next.
        std::string error;
        const bool reached = probeServer({ c.host, c.port }, std::chrono::seconds(2), &error);
        EXPECT_EQ(reached, c.reached) << c.host << ":" << c.port << " " << error;
        // The error must be empty exactly when the server was reached, so a failed probe has to
        // give a reason.
        EXPECT_EQ(error.empty(), c.reached) << c.host << ":" << c.port;
    }
}

}
}
