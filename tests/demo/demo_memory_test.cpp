// The demo under a memory limit, as the application runs it on a small
// machine: large bodies, several at once or one after another, end their
// own requests at worst, never the process, and uploaded pictures go to
// disk rather than staying in memory. The demo runs in a child process
// (this binary again) whose address space is limited, so that its running
// out is seen rather than the test's own.
#include "demo/demo_backend.h"

#include "support/child_test_process.h"
#include "support/kept_class_chat.h"
#include "support/long_chat_texts.h"
#include "support/loopback_socket.h"
#include "support/non_reading_clients.h"
#include "support/reading_clients.h"
#include "support/sanitizers.h"
#include "support/scratch.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildHome = "SPROUT_MEMORY_TEST_HOME";
constexpr size_t kMegabyte = 1024 * 1024;

// ThreadSanitizer maps its shadow memory at fixed addresses far past any
// such limit: the demo in its child process cannot start under it
// (kUnderThreadSanitizer).

// The child: serves the demo kept in the home it is given until its input
// closes, printing where.
TEST(DemoMemoryChild, DISABLED_Serve)
{
    const char* home = std::getenv(kChildHome);
    ASSERT_NE(home, nullptr);
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home));
    ASSERT_TRUE(demo) << error;
    demo->server().setRecording(false);
    std::cout << "\nSERVING " << demo->port() << " " << demo->salt() << std::endl;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

// The demo in a child process of its own with at most `addressSpace`
// bytes of address space, and on the first `cores` of the processors this
// process may run on (all of them for 0).
class LimitedDemo {
public:
    LimitedDemo(const std::filesystem::path& home, size_t addressSpace, int cores = 0)
        : m_child("DemoMemoryChild.DISABLED_Serve", { { kChildHome, home.string() } }, addressSpace, cores)
    {
        // Its port and salt, or nothing when it could not start.
        if (const auto& line = m_child.serving(); line && line->find(' ') != std::string::npos) {
            port = std::atoi(line->c_str());
            salt = line->substr(line->find(' ') + 1);
        }
    }

    // Asks it to end; its exit status as waitpid gives it, or -1 when it
    // did not end in time.
    int end() { return m_child.end(); }
    // Whether it is still running.
    bool alive() { return m_child.alive(); }
    pid_t pid() const { return m_child.pid(); }

    int port { 0 };
    std::string salt;

private:
    ChildTestProcess m_child;
};

struct Reply {
    int status { 0 };  // 0 when no reply came
    std::string body;
    size_t length { 0 };  // of the body, kept or not
};

// One request on a connection of its own; the body of a reply is kept up
// to `keep` bytes.
Reply exchange(int port, const std::string& head, std::string_view body, size_t keep = 1 << 20)
{
    Reply reply;
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return reply;
    auto deadline = Clock::now() + 30s;
    std::string received;
    std::string_view pending[2] = { head, body };
    for (std::string_view piece : pending) {
        while (!piece.empty() && Clock::now() < deadline) {
            ssize_t n = ::send(fd, piece.data(), std::min<size_t>(piece.size(), kMegabyte), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            piece.remove_prefix(static_cast<size_t>(n));
        }
    }
    size_t headEnd = std::string::npos;
    size_t expected = 0;
    size_t bodyBytes = 0;
    char chunk[64 * 1024];
    while (Clock::now() < deadline) {
        pollfd polled { fd, POLLIN, 0 };
        if (::poll(&polled, 1, 1000) < 0)
            break;
        if (!polled.revents)
            continue;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        if (headEnd == std::string::npos) {
            received.append(chunk, static_cast<size_t>(n));
            headEnd = received.find("\r\n\r\n");
            if (headEnd == std::string::npos)
                continue;
            reply.status = std::atoi(received.c_str() + 9);
            size_t lengthAt = received.find("Content-Length: ");
            expected = lengthAt < headEnd ? std::stoul(received.substr(lengthAt + 16)) : 0;
            std::string rest = received.substr(headEnd + 4);
            bodyBytes = rest.size();
            reply.body = rest.substr(0, keep);
        } else {
            bodyBytes += static_cast<size_t>(n);
            if (reply.body.size() < keep)
                reply.body.append(chunk, std::min(static_cast<size_t>(n), keep - reply.body.size()));
        }
        if (bodyBytes >= expected)
            break;
    }
    reply.length = bodyBytes;
    ::close(fd);
    return reply;
}

// A request head signed as the application signs it (with the salt of
// the "signSalt" setting), asking for the connection's close after it
// unless it is to stay open.
std::string signedHead(const std::string& method, const std::string& target, std::string_view body, const std::string& contentType,
    bool close = true)
{
    const std::string reqtime = std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
    return method + " " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + reqtime + "\r\nContent-Type: "
        + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n";
}

std::string signInBody(const std::string& account)
{
    return R"({"account":")" + account + R"(","password":"sprout2026"})";
}

// A session of the account (the parent 张伟 unless another is named).
std::string signIn(int port, const std::string& account = "13900000001")
{
    const std::string body = signInBody(account);
    Reply reply = exchange(port, signedHead("PUT", "/api/rest/v4/login", body, "application/json"), body);
    auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (json.is_discarded() || !json.contains("userLoginResult"))
        return {};
    return json["userLoginResult"].value("sessionKey", std::string());
}

// A picture of that many bytes as the growth record's upload sends it.
std::string pictureForm(size_t bytes)
{
    std::string form = "--B0undary\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"p.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
                       "\xFF\xD8\xFF\xE0";
    const std::string end = "\r\n--B0undary--\r\n";
    form.reserve(form.size() + bytes + end.size());
    form.resize(form.size() + bytes - 4, 'p');
    form += end;
    return form;
}

std::vector<std::string> keptPictures(const std::filesystem::path& school)
{
    std::vector<std::string> pictures;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(school.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "select picture from growth_record_pictures where recordId = 15001 order by sort", -1, &rows, nullptr);
        while (rows && sqlite3_step(rows) == SQLITE_ROW)
            pictures.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return pictures;
}

std::string integrityOf(const std::filesystem::path& school)
{
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(school.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "pragma integrity_check", -1, &check, nullptr);
        if (check && sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

TEST(DemoMemoryTest, LargeBodiesUnderAMemoryLimitEndTheirOwnRequestsAndPicturesGoToDisk)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    // Memory is what is tried here, not the bound on what a person keeps
    // (the demo runs in a process of its own, which reads the setting from
    // the environment).
    ::setenv("SPROUT_DEMO_UPLOAD_BYTES_PER_PERSON", "1073741824", 1);
    struct Unset {
        ~Unset() { ::unsetenv("SPROUT_DEMO_UPLOAD_BYTES_PER_PERSON"); }
    } unset;
    const std::filesystem::path home = testScratchFolder() / "demo-memory";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const std::filesystem::path school = DemoBackend::keptFileIn(home);
    const size_t before = [&] {
        LimitedDemo fresh(home, 4096 * kMegabyte);
        EXPECT_NE(fresh.port, 0);
        EXPECT_EQ(fresh.end(), 0);
        return keptPictures(school).size();
    }();

    LimitedDemo demo(home, 512 * kMegabyte);
    ASSERT_NE(demo.port, 0) << "the demo did not start under the limit";
    platform::Settings::shared().set("signSalt", demo.salt);
    const std::string session = signIn(demo.port);
    ASSERT_FALSE(session.empty());

    // Four voice messages of 60 MB at once, each far larger than any chat file.
    std::vector<std::thread> senders;
    std::atomic<int> answered { 0 };
    std::string chatBody = "#!AMR\n";
    chatBody.resize(60 * kMegabyte, 'v');
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            const std::string target = "/api/rest/v1/chat/send/1/101?type=3&duration=1&sessionKey=" + session;
            Reply reply = exchange(demo.port, signedHead("POST", target, chatBody, "application/octet-stream"), chatBody);
            if (reply.status >= 400 && reply.status != 500)
                ++answered;
        });
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_TRUE(demo.alive()) << "four large bodies at once ended the demo";
    EXPECT_EQ(answered.load(), 4) << "each large body is refused with a status of its own";

    // Pictures of 40 MB one after another: each is kept on disk, none in memory.
    constexpr int kPictures = 8;
    int kept = 0;
    std::string form = pictureForm(40 * kMegabyte);
    const size_t marked = form.find("\xFF\xD8\xFF\xE0") + 4;
    for (int i = 0; i < kPictures && demo.alive(); ++i) {
        // Each picture differs from the last where the served one is checked.
        form[marked] = static_cast<char>('a' + i);
        const std::string target = "/api/rest/lumo/show/v40/create/picture?childRecordIds=15001&sessionKey=" + session;
        Reply reply = exchange(demo.port, signedHead("POST", target, form, "multipart/form-data; boundary=B0undary"), form);
        kept += reply.status == 200 ? 1 : 0;
    }
    ASSERT_TRUE(demo.alive()) << "pictures one after another ended the demo";
    EXPECT_EQ(kept, kPictures);

    // It answers the next requests, a picture among them, from disk.
    EXPECT_FALSE(signIn(demo.port).empty());
    auto pictures = keptPictures(school);
    ASSERT_EQ(pictures.size(), before + static_cast<size_t>(kept));
    Reply picture = exchange(demo.port, "GET " + pictures.back() + " HTTP/1.1\r\nHost: a\r\n\r\n", "", 16);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.length, 40 * kMegabyte);
    EXPECT_EQ(picture.body, std::string("\xFF\xD8\xFF\xE0") + static_cast<char>('a' + kPictures - 1) + std::string(11, 'p'));
    EXPECT_EQ(demo.end(), 0) << "it ends as asked";

    // The store is whole, and the pictures are files of its own beside it.
    EXPECT_EQ(integrityOf(school), "ok");
    const std::string name = pictures.back().substr(pictures.back().rfind('/') + 1);
    const std::filesystem::path file = DemoBackend::keptFilesIn(home) / name;
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(static_cast<size_t>(status.st_size), 40 * kMegabyte);

    // They are kept with the school: its next start serves them.
    std::string error;
    auto again = DemoBackend::start(DemoBackend::defaultFixture(), &error, school);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->resumed());
    Reply next = exchange(again->port(), "GET " + pictures.back() + " HTTP/1.1\r\nHost: a\r\n\r\n", "", 16);
    EXPECT_EQ(next.status, 200) << pictures.back();
    EXPECT_EQ(next.length, 40 * kMegabyte);
    again.reset();
    std::filesystem::remove_all(home);
    platform::Settings::shared().reset();
}

// A field of another process's /proc status in kB: "VmRSS:" now, "VmHWM:"
// at its peak.
long statusKb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

// Starts the process's peak anew at what it holds now.
void resetPeak(pid_t pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

size_t descriptorsOf(pid_t pid)
{
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

// Waits until the process has stopped taking what it is sent: its
// descriptors and resident memory unchanged for half a second.
void waitUntilSettled(pid_t pid)
{
    auto deadline = Clock::now() + 20s;
    auto last = std::make_tuple(descriptorsOf(pid), statusKb(pid, "VmRSS:"));
    for (int still = 0; still < 5 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
        auto now = std::make_tuple(descriptorsOf(pid), statusKb(pid, "VmRSS:"));
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// Lets this process, and the demo it starts, open the 4096 descriptors a
// crowd of a thousand connections takes on either side of its sockets (the
// demo's connections take at most 1024, and never more than half of what
// it may open); the limit goes back afterwards.
struct MoreDescriptors {
    MoreDescriptors()
    {
        constexpr rlim_t kNeeded = 4096;
        ::getrlimit(RLIMIT_NOFILE, &before);
        rlimit files = before;
        raised = files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= kNeeded;
        if (!raised && (files.rlim_max == RLIM_INFINITY || files.rlim_max >= kNeeded)) {
            files.rlim_cur = kNeeded;
            raised = ::setrlimit(RLIMIT_NOFILE, &files) == 0;
        }
    }
    ~MoreDescriptors() { ::setrlimit(RLIMIT_NOFILE, &before); }
    MoreDescriptors(const MoreDescriptors&) = delete;
    MoreDescriptors& operator=(const MoreDescriptors&) = delete;

    rlimit before {};
    bool raised { false };
};

// The demo serving from a fresh home of that name, in a process of its own
// with room enough, and a person signed in to it; the home is removed and
// the salt forgotten afterwards.
struct SignedInDemo {
    explicit SignedInDemo(const char* name)
        : home(testScratchFolder() / name)
    {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        demo = std::make_unique<LimitedDemo>(home, 4096 * kMegabyte);
        if (demo->port == 0) {
            demo.reset();
            return;
        }
        platform::Settings::shared().set("signSalt", demo->salt);
        session = signIn(demo->port);
    }
    ~SignedInDemo()
    {
        demo.reset();
        std::filesystem::remove_all(home);
        platform::Settings::shared().reset();
    }
    SignedInDemo(const SignedInDemo&) = delete;
    SignedInDemo& operator=(const SignedInDemo&) = delete;

    const std::filesystem::path home;
    std::unique_ptr<LimitedDemo> demo;
    std::string session;
};

// How a crowd of uploads reaches the server before each stalls.
struct Arrival {
    const char* name;
    // The request's bytes each upload sends before it stalls.
    std::string sent;
    // What each sends at a turn, the uploads taking turns; 0 for as much as
    // its socket takes.
    size_t piece { 0 };
    // Each sends all it sends before the next connects.
    bool oneAfterAnother { false };
};

// Many uploads, each on a connection of its own, that send their bytes
// and then hold the connection open, sending nothing more.
class StalledUploads {
public:
    StalledUploads(int port, size_t count, const Arrival& arrival)
        : m_arrival(arrival)
    {
        if (arrival.oneAfterAnother) {
            for (size_t i = 0; i < count; ++i) {
                m_uploads.push_back({ connectTo(port), 0 });
                sendAll(m_uploads.size() - 1, m_uploads.size());
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                m_uploads.push_back({ connectTo(port), 0 });
            sendAll(0, m_uploads.size());
        }
    }
    ~StalledUploads()
    {
        for (const Upload& upload : m_uploads) {
            if (upload.fd >= 0)
                ::close(upload.fd);
        }
    }
    StalledUploads(const StalledUploads&) = delete;
    StalledUploads& operator=(const StalledUploads&) = delete;

private:
    struct Upload {
        int fd;
        size_t sent;
    };

    static int connectTo(int port)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return fd;
    }

    // Sends the uploads from `first` to `last` their bytes, a piece each at
    // a turn, until each has sent them all or failed (the server closed
    // it), or the time is up.
    void sendAll(size_t first, size_t last)
    {
        const std::string_view bytes = m_arrival.sent;
        auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline) {
            std::vector<pollfd> waiting;
            for (size_t i = first; i < last; ++i) {
                Upload& upload = m_uploads[i];
                if (upload.fd < 0 || upload.sent == bytes.size())
                    continue;
                size_t piece = bytes.size() - upload.sent;
                if (m_arrival.piece != 0)
                    piece = std::min(piece, m_arrival.piece);
                ssize_t n = ::send(upload.fd, bytes.data() + upload.sent, piece, MSG_NOSIGNAL);
                if (n > 0)
                    upload.sent += static_cast<size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    upload.sent = bytes.size();
                if (upload.sent < bytes.size())
                    waiting.push_back({ upload.fd, POLLOUT, 0 });
            }
            if (waiting.empty())
                return;
            ::poll(waiting.data(), waiting.size(), m_arrival.piece != 0 ? 1 : 50);
        }
    }

    const Arrival& m_arrival;
    std::vector<Upload> m_uploads;
};

// The body's bytes as chunks of `chunk` bytes (a chunked upload's wire).
std::string chunked(std::string_view body, size_t chunk)
{
    std::string wire;
    for (size_t at = 0; at < body.size(); at += chunk) {
        std::string_view piece = body.substr(at, chunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        wire += size;
        wire += piece;
        wire += "\r\n";
    }
    return wire;
}

// Five hundred uploads too large to be kept in memory, each stalled before
// its body is whole, hold little each however they arrive: all at once,
// one after another, taking turns in small pieces, by chunks, or in the
// middle of their heads. The process's memory at its peak stays far under
// what the bound on buffered request bytes would let them take, and the
// demo answers beside them and afterwards.
TEST(DemoMemoryTest, StalledUploadsHoldLittleHoweverTheyArrive)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's own memory hides the server's";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    constexpr size_t kStalled = 500;
    constexpr size_t kBodyBytes = 2 * kMegabyte;
    // Each stalled upload takes a descriptor on either side and one for
    // its spool file: the demo's connections and spool files together take
    // at most 1024, and never more than half of what it may open.
    MoreDescriptors descriptors;
    if (!descriptors.raised)
        GTEST_SKIP() << "the process may not open the descriptors five hundred uploads take";

    SignedInDemo serving("demo-stalled");
    ASSERT_TRUE(serving.demo) << "the demo did not start";
    LimitedDemo& demo = *serving.demo;
    const std::string& session = serving.session;
    ASSERT_FALSE(session.empty());

    std::string body(kBodyBytes, 'u');
    body.replace(0, 6, "#!AMR\n");
    const std::string target = "/api/rest/v1/chat/send/1/101?type=3&duration=1&sessionKey=" + session;
    const std::string head = signedHead("POST", target, body, "application/octet-stream");
    std::string chunkedHead = head;
    chunkedHead.replace(chunkedHead.find("Content-Length: "), std::string("Content-Length: " + std::to_string(body.size())).size(),
                        "Transfer-Encoding: chunked");
    const std::string_view past = std::string_view(body).substr(0, kMegabyte + 100 * 1024);
    const std::string_view within = std::string_view(body).substr(0, 600 * 1024);
    const Arrival arrivals[] = {
        { "all at once, past what a body keeps in memory", head + std::string(past) },
        { "one after another, within what a body keeps in memory", head + std::string(within), 0, true },
        { "taking turns in small pieces", head + std::string(within), 16 * 1024 },
        { "chunked, taking turns", chunkedHead + chunked(within, 32 * 1024), 32 * 1024 + 8 },
        { "in the middle of their heads", head.substr(0, head.size() / 2), 16 },
        { "chunked, one after another, past what a body keeps in memory", chunkedHead + chunked(past, 64 * 1024), 0, true },
    };

    waitUntilSettled(demo.pid());
    const size_t idleDescriptors = descriptorsOf(demo.pid());
    const long idle = statusKb(demo.pid(), "VmRSS:");
    // Far under the 160 MB that buffered request bytes may take, which
    // bodies kept in memory until they passed what memory keeps reached.
    constexpr long kBoundKb = 32 * 1024;
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.name);
        resetPeak(demo.pid());
        {
            StalledUploads stalled(demo.port, kStalled, arrival);
            waitUntilSettled(demo.pid());
            // A request beside them is answered.
            EXPECT_FALSE(signIn(demo.port).empty());
            const long peak = statusKb(demo.pid(), "VmHWM:") - idle;
            EXPECT_LT(peak, kBoundKb) << "the stalled uploads raised the demo's memory by " << peak / 1024 << " MB";
        }
        // Their connections and spool files are closed before the next crowd.
        auto deadline = Clock::now() + 20s;
        while (descriptorsOf(demo.pid()) > idleDescriptors && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        waitUntilSettled(demo.pid());
        ASSERT_TRUE(demo.alive());
    }
    EXPECT_FALSE(signIn(demo.port).empty());
    EXPECT_EQ(demo.end(), 0) << "it ends as asked";
}

// A chunk's size line or the trailers sent without end, by one upload or
// by four at once, are closed past their cap (that of a request's head)
// with a refusal: the demo's memory at its peak stays far under the 160 MB
// bound (each was held until about 133 MB had come, and the peak rose past
// 250 MB), and the demo answers beside them and afterwards.
TEST(DemoMemoryTest, ChunkLinesAndTrailersWithoutEndHoldNoMoreThanTheirCap)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's own memory hides the server's";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    SignedInDemo serving("demo-endless-lines");
    ASSERT_TRUE(serving.demo) << "the demo did not start";
    LimitedDemo& demo = *serving.demo;
    const std::string& session = serving.session;
    ASSERT_FALSE(session.empty());

    // The body's first bytes are what the head is signed over, as the
    // application signs an upload.
    const std::string signedBytes = "#!AMR\n" + std::string(94, 'u');
    const std::string target = "/api/rest/v1/chat/send/1/101?type=3&duration=1&sessionKey=" + session;
    std::string head = signedHead("POST", target, signedBytes, "application/octet-stream");
    head.replace(head.find("Content-Length: 100"), std::string("Content-Length: 100").size(), "Transfer-Encoding: chunked");
    const std::string endless(64 * kMegabyte, '0');
    const std::string token(64 * kMegabyte, 'e');
    struct Case {
        const char* what;
        std::string start;       // after the head
        std::string_view rest;   // without end
        int status;
    };
    const Case cases[] = {
        { "a size line of zeros", "", endless, 400 },
        { "a chunk extension", "64;x=", token, 400 },
        { "trailers", "64\r\n" + signedBytes + "\r\n0\r\nX-Trailer: ", token, 431 },
    };
    waitUntilSettled(demo.pid());
    const long idle = statusKb(demo.pid(), "VmRSS:");
    constexpr long kBoundKb = 32 * 1024;
    for (const Case& c : cases) {
        for (int together : { 1, 4 }) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(together) + " at once");
            resetPeak(demo.pid());
            std::vector<std::thread> senders;
            std::atomic<int> refused { 0 };
            for (int i = 0; i < together; ++i) {
                senders.emplace_back([&] {
                    if (exchange(demo.port, head + c.start, c.rest).status == c.status)
                        ++refused;
                });
            }
            for (auto& sender : senders)
                sender.join();
            EXPECT_EQ(refused.load(), together) << "each is refused and closed";
            EXPECT_FALSE(signIn(demo.port).empty()) << "a request beside them is answered";
            const long peak = statusKb(demo.pid(), "VmHWM:") - idle;
            EXPECT_LT(peak, kBoundKb) << "the demo's memory rose by " << peak / 1024 << " MB";
            ASSERT_TRUE(demo.alive());
        }
    }
    EXPECT_EQ(demo.end(), 0) << "it ends as asked";
}

}
}

namespace sprout {
namespace {

// A signed GET as the application sends it, on a connection kept open.
std::string signedGet(const std::string& target)
{
    const std::string reqtime = std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
    return "GET " + HttpUtil::signUri(target, "") + " HTTP/1.1\r\nHost: a\r\nreqtime: " + reqtime + "\r\n\r\n";
}

// The class chat's page made long: `texts` texts of 500 characters of
// three bytes each, sent by the parent on the session given; whether each
// was kept.
bool fillTheClassChat(int port, const std::string& session, int texts)
{
    for (int i = 0; i < texts; ++i) {
        const std::string text = longChatText(i);
        const std::string target = "/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session;
        if (exchange(port, signedHead("PUT", target, text, "text/plain;charset=UTF-8"), text).status != 200)
            return false;
    }
    return true;
}

// A hundred clients each ask for twelve replies, pipelined (the class
// chat's page of over 350 KB, or a picture of 2 MB), with a 4 KB receive
// buffer, and never read them. Each costs the demo its socket and the
// reply it is writing, never a thread: a person's ten signed requests
// beside them are each answered within two seconds, the demo's threads
// stay within its pool, and once the clients have gone its memory comes
// back to within 16 MB of where it was. (When every worker thread wrote
// its reply and waited on its client, a person waited 30 s beside 100.)
TEST(DemoMemoryTest, ClientsThatNeverReadTheirRepliesHoldBackNoOne)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's own memory hides the server's";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    using namespace std::chrono_literals;
    SignedInDemo serving("demo-slow-readers");
    ASSERT_TRUE(serving.demo) << "the demo did not start";
    LimitedDemo& demo = *serving.demo;
    const std::string& session = serving.session;
    ASSERT_FALSE(session.empty());

    ASSERT_TRUE(fillTheClassChat(demo.port, session, 250));
    const std::string page = "/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + session;
    Reply fetched = exchange(demo.port, signedGet(page), "", 16);
    ASSERT_EQ(fetched.status, 200);
    EXPECT_GT(fetched.length, 350u * 1024) << "the page is far larger than a client's receive buffer";
    const std::string form = pictureForm(2 * kMegabyte);
    const std::string upload = "/api/rest/lumo/show/v40/create/picture?childRecordIds=15001&sessionKey=" + session;
    ASSERT_EQ(exchange(demo.port, signedHead("POST", upload, form, "multipart/form-data; boundary=B0undary"), form).status, 200);
    const auto pictures = keptPictures(DemoBackend::keptFileIn(serving.home));
    ASSERT_FALSE(pictures.empty());
    // Half of them ask for the page, half for the picture.
    std::string pageAsks;
    std::string pictureAsks;
    for (int i = 0; i < 12; ++i) {
        pageAsks += signedGet(page);
        pictureAsks += signedGet(pictures.back());
    }

    waitUntilSettled(demo.pid());
    const long idle = statusKb(demo.pid(), "VmRSS:");
    const long idleThreads = statusKb(demo.pid(), "Threads:");
    const size_t idleDescriptors = descriptorsOf(demo.pid());
    {
        NonReadingClients pageReaders(demo.port, 50, pageAsks);
        NonReadingClients pictureReaders(demo.port, 50, pictureAsks);
        ASSERT_EQ(pageReaders.asked() + pictureReaders.asked(), 100u);
        waitUntilSettled(demo.pid());
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("request " + std::to_string(i + 1));
            const auto started = Clock::now();
            EXPECT_FALSE(signIn(demo.port).empty());
            EXPECT_LT(Clock::now() - started, 2s);
        }
        EXPECT_GE(descriptorsOf(demo.pid()), idleDescriptors + 100) << "the clients were still held meanwhile";
        const long threads = statusKb(demo.pid(), "Threads:");
        EXPECT_LE(threads, idleThreads + static_cast<long>(LoopbackLimits {}.workers)) << threads << " threads";
    }
    auto deadline = Clock::now() + 20s;
    while (descriptorsOf(demo.pid()) > idleDescriptors && Clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    waitUntilSettled(demo.pid());
    const long after = statusKb(demo.pid(), "VmRSS:") - idle;
    EXPECT_LT(after, 16 * 1024) << "the demo kept " << after / 1024 << " MB after the clients closed";
    EXPECT_FALSE(signIn(demo.port).empty());
    EXPECT_EQ(demo.end(), 0) << "it ends as asked";
}

// A home of that name made afresh in the scratch folder, removed, and the
// salt forgotten, once the test ends.
struct FreshHome {
    explicit FreshHome(const char* name)
        : path(testScratchFolder() / name)
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~FreshHome()
    {
        std::filesystem::remove_all(path);
        platform::Settings::shared().reset();
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    const std::filesystem::path path;
};

// The school kept in the home, made from the fixtures, its class chat
// filled to a page of about 0.9 MB (fillTheKeptClassChat); whether it was.
bool keepALongClassChat(const std::filesystem::path& home)
{
    std::string error;
    if (!DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(home))) {
        ADD_FAILURE() << error;
        return false;
    }
    return fillTheKeptClassChat(home);
}

// A thousand clients of one account each ask once for the class chat's
// page of about 0.9 MB, never reading their replies (with a 4 KB receive
// buffer), or reading them as they come. A person of another account
// beside them signs in and synchronises, each within 2 s: the work is
// served by turns between sessions (first in, first out, a person waited
// 2.7 s beside such a crowd that did not read, 16 s beside one that did),
// and the page is read on every worker at once. The demo's peak memory
// stays within the 160 MB bound and 32 MB more: a reply made and not yet
// taken counts against the bound, and a client whose reply has no room
// waits for its turn (each kept its whole reply beyond the bound, and a
// thousand raised the process by 624 MB).
TEST(DemoMemoryTest, ACrowdAskingForLargePagesHoldsBackNoOneAndStaysWithinTheBound)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's own memory hides the server's";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    MoreDescriptors descriptors;
    if (!descriptors.raised)
        GTEST_SKIP() << "the process may not open the descriptors a thousand clients take";
    const FreshHome fresh("demo-large-pages");
    const std::filesystem::path& home = fresh.path;
    ASSERT_TRUE(keepALongClassChat(home));

    constexpr size_t kCrowd = 1000;
    constexpr long kBoundKb = (160 + 32) * 1024;
    for (const bool reading : { false, true }) {
        SCOPED_TRACE(reading ? "a crowd that reads" : "a crowd that never reads");
        LimitedDemo demo(home, 4096 * kMegabyte);
        ASSERT_NE(demo.port, 0) << "the demo did not start";
        platform::Settings::shared().set("signSalt", demo.salt);
        const std::string session = signIn(demo.port);
        ASSERT_FALSE(session.empty());
        const std::string page = signedGet("/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + session);
        Reply fetched = exchange(demo.port, page, "", 16);
        ASSERT_EQ(fetched.status, 200);
        EXPECT_GT(fetched.length, 850u * 1024) << "the page is about 0.9 MB";
        waitUntilSettled(demo.pid());
        const long idle = statusKb(demo.pid(), "VmRSS:");
        resetPeak(demo.pid());
        {
            std::unique_ptr<ReadingClients> readers;
            std::unique_ptr<NonReadingClients> nonReaders;
            if (reading)
                readers = std::make_unique<ReadingClients>(demo.port, kCrowd, page, ReadingClients::Asking::Once);
            else
                nonReaders = std::make_unique<NonReadingClients>(demo.port, kCrowd, page);
            ASSERT_EQ(reading ? readers->asked() : nonReaders->asked(), kCrowd);
            std::this_thread::sleep_for(300ms);
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE("the person's turn " + std::to_string(i + 1));
                auto started = Clock::now();
                const std::string person = signIn(demo.port, "13800000001");
                EXPECT_FALSE(person.empty());
                EXPECT_LT(Clock::now() - started, 2s) << "the sign-in";
                started = Clock::now();
                EXPECT_EQ(exchange(demo.port, signedGet("/api/rest/v1/relation/syncdata?sessionKey=" + person), "").status, 200);
                EXPECT_LT(Clock::now() - started, 2s) << "the synchronisation";
            }
            if (reading)
                EXPECT_GT(readers->replies(), 0u) << "the crowd was served meanwhile";
            else
                waitUntilSettled(demo.pid());
            const long peak = statusKb(demo.pid(), "VmHWM:") - idle;
            EXPECT_LT(peak, kBoundKb) << "the crowd raised the demo's memory by " << peak / 1024 << " MB";
        }
        EXPECT_TRUE(demo.alive());
        EXPECT_EQ(demo.end(), 0) << "it ends as asked";
    }
}


// A thousand connections sign in over and over to three accounts (each
// signs in again as soon as its last sign-in is answered), on two of the
// demo's processors or on all of them. A person of a fourth account signs
// in beside them, each time within 2 s: a sign-in waits behind those to
// its own account, and the password is hashed outside the database's lock,
// on every worker at once (when every sign-in without a session waited in
// one line and hashed under the lock, a person waited 4.7 s beside such a
// crowd).
TEST(DemoMemoryTest, APersonSignsInBesideAThousandClientsSigningInOverAndOver)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the demo's child may take";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    MoreDescriptors descriptors;
    if (!descriptors.raised)
        GTEST_SKIP() << "the process may not open the descriptors a thousand clients take";
    const FreshHome fresh("demo-sign-in-crowd");
    const std::filesystem::path& home = fresh.path;

    constexpr size_t kCrowd = 1000;
    const std::vector<std::string> crowdAccounts = { "13900000001", "13900000002", "13900000003" };
    for (const int cores : { 2, 0 }) {
        SCOPED_TRACE(cores == 0 ? "on every processor" : "on two processors");
        LimitedDemo demo(home, 4096 * kMegabyte, cores);
        ASSERT_NE(demo.port, 0) << "the demo did not start";
        platform::Settings::shared().set("signSalt", demo.salt);
        size_t asked = 0;
        std::vector<std::unique_ptr<ReadingClients>> crowd;
        for (size_t i = 0; i < crowdAccounts.size(); ++i) {
            const std::string body = signInBody(crowdAccounts[i]);
            const size_t count = kCrowd / crowdAccounts.size() + (i < kCrowd % crowdAccounts.size() ? 1 : 0);
            crowd.push_back(std::make_unique<ReadingClients>(demo.port, count,
                signedHead("PUT", "/api/rest/v4/login", body, "application/json", false) + body, ReadingClients::Asking::Again));
            asked += crowd.back()->asked();
        }
        ASSERT_EQ(asked, kCrowd);
        auto signedInByTheCrowd = [&] {
            size_t replies = 0;
            for (const auto& clients : crowd)
                replies += clients->replies();
            return replies;
        };
        std::this_thread::sleep_for(1s);
        const size_t before = signedInByTheCrowd();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("the person's sign-in " + std::to_string(i + 1));
            const auto started = Clock::now();
            EXPECT_FALSE(signIn(demo.port, "13800000001").empty());
            EXPECT_LT(Clock::now() - started, 2s);
        }
        EXPECT_GT(signedInByTheCrowd(), before) << "the crowd signed in meanwhile";
        crowd.clear();
        EXPECT_TRUE(demo.alive());
        EXPECT_EQ(demo.end(), 0) << "it ends as asked";
    }
}

// Signed requests sent on one connection, pipelined, before it closes its
// sending side; the replies' statuses, in the order they came.
std::vector<int> pipelinedBeforeAHalfClose(int port, const std::string& requests)
{
    std::vector<int> statuses;
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return statuses;
    if (::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(requests.size())) {
        ::close(fd);
        return statuses;
    }
    ::shutdown(fd, SHUT_WR);
    std::string received;
    char chunk[64 * 1024];
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
        pollfd polled { fd, POLLIN, 0 };
        if (::poll(&polled, 1, 1000) <= 0)
            continue;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    for (size_t at = received.find("HTTP/1.1 "); at != std::string::npos; at = received.find("HTTP/1.1 ", at + 9))
        statuses.push_back(std::atoi(received.c_str() + at + 9));
    return statuses;
}

// Four hundred clients ask once each for the class chat's page of about
// 0.9 MB and never read it, spread over the ten sessions of two accounts
// (five each, all an account holds at once) or over the five of one. The
// replies not taken hold three quarters of the memory bound at most, the
// last quarter kept for the requests being read and for the replies of
// those who hold little, and a request that finds no room waits for it:
// the demo's peak stays within the 160 MB bound and 32 MB more, and a
// person of another account synchronises beside them, never refused for
// room; beside the one account's, twenty texts the person pipelines on
// one connection before a half-close are each answered. (With a share of
// the bound for each session, the crowd's replies took all of it: the
// process rose 205 MB, a person's sync was refused 503 at once, and of the
// twenty texts one was refused and the others never answered.)
TEST(DemoMemoryTest, NonReadersOverTheSessionsOfOneAccountOrTwoLeaveRoomForEveryoneElse)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's own memory hides the server's";
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the demo cannot start under ThreadSanitizer within an address-space limit";
    MoreDescriptors descriptors;
    if (!descriptors.raised)
        GTEST_SKIP() << "the process may not open the descriptors a crowd of four hundred takes";
    const FreshHome fresh("demo-sessions-of-few");
    const std::filesystem::path& home = fresh.path;
    ASSERT_TRUE(keepALongClassChat(home));

    constexpr size_t kCrowd = 400;
    constexpr long kBoundKb = (160 + 32) * 1024;
    struct Crowd {
        const char* name;
        std::vector<std::string> accounts;
    };
    const Crowd crowds[] = {
        { "ten sessions of two accounts", { "13900000001", "13900000002" } },
        { "the five sessions of one account", { "13900000001" } },
    };
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.name);
        LimitedDemo demo(home, 4096 * kMegabyte);
        ASSERT_NE(demo.port, 0) << "the demo did not start";
        platform::Settings::shared().set("signSalt", demo.salt);
        std::vector<std::string> pages;
        for (const std::string& account : crowd.accounts) {
            for (int i = 0; i < 5; ++i) {
                const std::string session = signIn(demo.port, account);
                ASSERT_FALSE(session.empty()) << account;
                pages.push_back(signedGet("/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + session));
            }
        }
        const std::string person = signIn(demo.port, "13800000001");
        ASSERT_FALSE(person.empty());
        Reply fetched = exchange(demo.port, pages.front(), "", 16);
        ASSERT_EQ(fetched.status, 200);
        EXPECT_GT(fetched.length, 850u * 1024) << "the page is about 0.9 MB";
        std::string texts;
        for (int i = 0; i < 20; ++i) {
            const std::string text = "第" + std::to_string(i + 1) + "条";
            texts += signedHead("PUT", "/api/rest/v1/chat/send/1/102?type=1&sessionKey=" + person, text, "text/plain;charset=UTF-8", false)
                + text;
        }
        waitUntilSettled(demo.pid());
        const long idle = statusKb(demo.pid(), "VmRSS:");
        resetPeak(demo.pid());
        {
            std::vector<std::unique_ptr<NonReadingClients>> nonReaders;
            size_t asked = 0;
            for (size_t i = 0; i < pages.size(); ++i) {
                nonReaders.push_back(std::make_unique<NonReadingClients>(demo.port, kCrowd / pages.size(), pages[i]));
                asked += nonReaders.back()->asked();
            }
            ASSERT_EQ(asked, kCrowd);
            std::this_thread::sleep_for(300ms);
            for (int i = 0; i < 5; ++i) {
                SCOPED_TRACE("the person's sync " + std::to_string(i + 1));
                const auto started = Clock::now();
                EXPECT_EQ(exchange(demo.port, signedGet("/api/rest/v1/relation/syncdata?sessionKey=" + person), "").status, 200);
                EXPECT_LT(Clock::now() - started, 2s);
            }
            if (crowd.accounts.size() == 1) {
                const std::vector<int> statuses = pipelinedBeforeAHalfClose(demo.port, texts);
                EXPECT_EQ(statuses, std::vector<int>(20, 200)) << "each text is answered";
            }
            waitUntilSettled(demo.pid());
            const long peak = statusKb(demo.pid(), "VmHWM:") - idle;
            EXPECT_LT(peak, kBoundKb) << "the crowd raised the demo's memory by " << peak / 1024 << " MB";
        }
        EXPECT_TRUE(demo.alive());
        EXPECT_EQ(demo.end(), 0) << "it ends as asked";
    }
}

}
}
