// The demo under a memory limit, as the application runs it on a small
// machine: large bodies, several at once or one after another, end their
// own requests at worst, never the process, and uploaded pictures go to
// disk rather than staying in memory. The demo runs in a child process
// (this binary again) whose address space is limited, so that its running
// out is seen rather than the test's own.
#include "demo/demo_backend.h"

#include "support/scratch.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildHome = "SPROUT_MEMORY_TEST_HOME";
constexpr size_t kMegabyte = 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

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
// bytes of address space.
class LimitedDemo {
public:
    LimitedDemo(const std::filesystem::path& home, size_t addressSpace)
    {
        char self[4096] = {};
        ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        int input[2];
        int output[2];
        if (length <= 0 || ::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            rlimit limit { addressSpace, addressSpace };
            ::setrlimit(RLIMIT_AS, &limit);
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(input[1]);
            ::close(output[0]);
            ::setenv(kChildHome, home.c_str(), 1);
            ::execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=DemoMemoryChild.DISABLED_Serve", nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        // Its port and salt, or nothing when it could not start.
        std::string said;
        auto deadline = Clock::now() + 30s;
        while (said.find("SERVING ") == std::string::npos || said.find('\n', said.find("SERVING ")) == std::string::npos) {
            pollfd polled { m_output, POLLIN, 0 };
            if (Clock::now() > deadline || ::poll(&polled, 1, 1000) < 0)
                return;
            char chunk[512];
            ssize_t n = polled.revents ? ::read(m_output, chunk, sizeof chunk) : 0;
            if (polled.revents && n <= 0)
                return;
            said.append(chunk, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        std::string line = said.substr(said.find("SERVING ") + 8);
        line = line.substr(0, line.find('\n'));
        port = std::stoi(line.substr(0, line.find(' ')));
        salt = line.substr(line.find(' ') + 1);
    }
    ~LimitedDemo()
    {
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : { m_input, m_output })
            if (fd >= 0)
                ::close(fd);
    }
    LimitedDemo(const LimitedDemo&) = delete;
    LimitedDemo& operator=(const LimitedDemo&) = delete;

    // Asks it to end; its exit status as waitpid gives it, or -1 when it
    // did not end in time.
    int end()
    {
        ::close(m_input);
        m_input = -1;
        auto deadline = Clock::now() + 20s;
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_waited = true;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    // Whether it is still running.
    bool alive()
    {
        int status = 0;
        if (m_waited || ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_waited = true;
            return false;
        }
        return true;
    }

    int port { 0 };
    std::string salt;

private:
    pid_t m_pid { -1 };
    int m_input { -1 };
    int m_output { -1 };
    bool m_waited { false };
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
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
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
// the "signSalt" setting).
std::string signedHead(const std::string& method, const std::string& target, std::string_view body, const std::string& contentType)
{
    const std::string reqtime = std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
    return method + " " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + reqtime + "\r\nContent-Type: "
        + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
}

std::string signIn(int port)
{
    const std::string body = R"({"account":"13900000001","password":"sprout2026"})";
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

}
}
