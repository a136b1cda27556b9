// One parent uploading 25 growth-record pictures of 40 MB, one after
// another, to the demo school kept in the data home, as the terminal keeps
// it. Measured: the time for the 25, and how far the process's peak memory
// rises above what it held before them, which must stay under 160 MB (each
// picture is read back whole from its spool file for its request, then
// kept on disk; kept in memory, the 25 took the process past 1 GB, never
// given back).
#include "bench_main.h"
#include "bench_memory.h"

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace sprout {
namespace {

constexpr size_t kPictureBytes = size_t(40) << 20;
constexpr int kPictures = 25;
constexpr long kPeakGrowthBoundKb = 160 * 1024;

// Sends one signed request on a connection of its own; the reply's status
// and the start of its body.
std::pair<int, std::string> send(int port, const std::string& method, const std::string& target, const std::string& body,
    const std::string& contentType)
{
    const std::string head = method + " " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: "
        + std::to_string(static_cast<long long>(std::time(nullptr))) + "500\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (std::string_view piece : { std::string_view(head), std::string_view(body) }) {
            while (!piece.empty()) {
                ssize_t n = ::send(fd, piece.data(), std::min<size_t>(piece.size(), 1 << 20), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                piece.remove_prefix(static_cast<size_t>(n));
            }
        }
        char chunk[16 * 1024];
        ssize_t n = 0;
        while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0 && received.size() < 64 * 1024)
            received.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t headEnd = received.find("\r\n\r\n");
    if (received.size() < 12 || headEnd == std::string::npos)
        return { 0, {} };
    return { std::atoi(received.c_str() + 9), received.substr(headEnd + 4) };
}

void BM_TwentyFiveFortyMegabytePictures(benchmark::State& state)
{
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, DemoBackend::keptFileIn(platform::dataHome()));
    if (!demo) {
        state.SkipWithError(error.c_str());
        return;
    }
    demo->server().setRecording(false);
    platform::Settings::shared().set("signSalt", demo->salt());
    // Memory is measured here, not the bounds on what the demo keeps.
    for (const char* bound : { "demoUploadBytesPerPerson", "demoUploadBytesInAll" })
        platform::Settings::shared().set(bound, std::to_string(int64_t(1) << 40));
    auto signIn = send(demo->port(), "PUT", "/api/rest/v4/login", R"({"account":"13900000001","password":"sprout2026"})", "application/json");
    auto answer = nlohmann::json::parse(signIn.second, nullptr, false);
    const std::string session = answer.is_object() ? answer["userLoginResult"].value("sessionKey", std::string()) : std::string();
    if (session.empty()) {
        state.SkipWithError("the parent could not sign in");
        return;
    }
    std::string picture = "\xFF\xD8\xFF\xE0";
    picture.resize(kPictureBytes, 'p');
    const std::string form = "--B0undary\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"p.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n"
        + picture + "\r\n--B0undary--\r\n";
    picture = {};
    const std::string target = "/api/rest/lumo/show/v40/create/picture?childRecordIds=15001&sessionKey=" + session;

    long worstGrowth = 0;
    for (auto _ : state) {
        const long before = statusKb("VmRSS:");
        resetPeak();
        for (int i = 0; i < kPictures; ++i) {
            if (send(demo->port(), "POST", target, form, "multipart/form-data; boundary=B0undary").first != 200) {
                state.SkipWithError("a picture was not kept");
                return;
            }
        }
        worstGrowth = std::max(worstGrowth, statusKb("VmHWM:") - before);
    }
    state.counters["peak_growth_MB"] = static_cast<double>(worstGrowth) / 1024.0;
    if (worstGrowth > kPeakGrowthBoundKb)
        state.SkipWithError("the pictures took the process's memory past its bound");
}
BENCHMARK(BM_TwentyFiveFortyMegabytePictures)->Unit(benchmark::kMillisecond)->Iterations(1);

}
}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
