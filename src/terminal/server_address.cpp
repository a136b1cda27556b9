/*
 * Turns a server URL into a host and port, finds out within a time limit whether something there
 * speaks HTTP, and points the host settings at it. The parsed address feeds both the probe and the
 * setter, and the probe changes no setting, so a caller can probe first and switch over only on
 * success. Inside the probe an empty reason string means success and any other text is the failure
 * to report. Host names are probed on a detached thread, numeric addresses on the caller's.
 */
#include "terminal/server_address.h"

#include "demo/demo_backend.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sprout {

// Writes `error` only on failure. runTerminal depends on that: it takes a non-empty error after
// chooseServer as a failed start.
std::optional<ServerAddress> parseServerAddress(const std::string& url, std::string* error)
{
    auto fail = [error](std::string reason) -> std::optional<ServerAddress> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    constexpr std::string_view scheme = "http://";
    if (url.rfind(scheme, 0) != 0)
        return fail("the server address must start with http://");
    std::string_view rest(url);
    rest.remove_prefix(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    ServerAddress address;
    size_t colon = rest.rfind(':');
    std::string_view host = rest.substr(0, colon);
    // Without a colon the port keeps its default of 80, and `host` is already the whole rest
    // because substr was given npos.
    if (colon != std::string_view::npos) {
        std::string_view portText = rest.substr(colon + 1);
        auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), address.port);
        // from_chars stops at the first character that is no digit, so "80x" is caught by the end
        // check. "-1" and "70000" parse as integers and are caught by the range.
        if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || address.port < 1 || address.port > 65535)
            return fail("the server address has no valid port: " + std::string(portText));
    }
    if (host.empty() || host.find_first_of(" @?#") != std::string_view::npos)
        return fail("the server address has no valid host");
    address.host = std::string(host);
    return address;
}

namespace {

// Takes a socket whose connect may still be under way; the caller keeps ownership and closes it.
// All waits share one deadline, so a slow connect leaves less time for the answer.
bool probeAnswers(int fd, std::chrono::steady_clock::time_point deadline, std::string& reason)
{
    auto remaining = [deadline] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamped at zero because poll takes a negative time-out as waiting without end.
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    };
    // A non-blocking connect reports writable when it has finished, whether it succeeded or
    // failed; SO_ERROR below tells which.
    pollfd poller { fd, POLLOUT, 0 };
    if (::poll(&poller, 1, remaining()) <= 0) {
        reason = "no connection before the time-out";
        return false;
    }
    int socketError = 0;
    socklen_t length = sizeof socketError;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length);
    if (socketError != 0) {
        reason = std::strerror(socketError);
        return false;
    }
    // Something that accepts connections but never answers is as useless
    // as nothing: ask for a page and wait for an HTTP status line.
    const std::string request = "HEAD /api/rest/version HTTP/1.1\r\nHost: probe\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a connection the peer has closed into an error return instead of a
    // SIGPIPE that would end the process.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        reason = std::strerror(errno);
        return false;
    }
    std::string answer;
    // Five bytes are enough to compare with "HTTP/". The answer may arrive in pieces, such as "HT"
    // and then "TP/1.1", hence the loop.
    while (answer.size() < 5) {
        poller = { fd, POLLIN, 0 };
        if (::poll(&poller, 1, remaining()) <= 0) {
            reason = "no answer before the time-out";
            return false;
        }
        char buffer[64];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            reason = "the connection closed without an answer";
            return false;
        }
        answer.append(buffer, static_cast<size_t>(n));
    }
    // The status code is not looked at: a 404 shows a working HTTP server as well as a 200 does.
    if (answer.rfind("HTTP/", 0) != 0) {
        reason = "the answer is not HTTP";
        return false;
    }
    return true;
}

// Resolves, connects and asks; run on a thread of its own when the host is
// a name, since name resolution has no time-out of its own.
std::string probeConnect(const ServerAddress& address, std::chrono::milliseconds timeout)
{
    // Set before the name look-up, so resolving and every address tried draw on the same
    // allowance.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(address.port);
    if (int rc = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); rc != 0)
        return std::string("cannot resolve ") + address.host + ": " + ::gai_strerror(rc);
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    // Stays the result only if no socket could be created for any entry; otherwise the last
    // address tried supplies the reason.
    std::string reason = "no address to connect to";
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and the poll in
        // probeAnswers bounds the wait.
        int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0)
            continue;
        bool answered = false;
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0 || errno == EINPROGRESS)
            answered = probeAnswers(fd, deadline, reason);
        else
            reason = std::strerror(errno);
        ::close(fd);
        if (answered)
            return {};
    }
    return reason;
}

}

bool probeServer(const ServerAddress& address, std::chrono::milliseconds timeout, std::string* error)
{
    std::string reason;
    in6_addr numeric {};
    // An in6_addr has room for either family's binary form; only the return code is used.
    if (::inet_pton(AF_INET, address.host.c_str(), &numeric) == 1 || ::inet_pton(AF_INET6, address.host.c_str(), &numeric) == 1) {
        // A numeric address needs no name look-up, the one step without a
        // time-out of its own, so it is probed right here (a new thread
        // would wait for the transfer library the start is loading).
        reason = probeConnect(address, timeout);
    } else {
        // The probe thread is left to finish on its own when resolution
        // hangs past the time-out; the process reports the failure meanwhile.
        auto result = std::make_shared<std::promise<std::string>>();
        auto answer = result->get_future();
        // The lambda copies the address and shares the promise, because this function may return
        // while the thread is still resolving; a reference to its locals would dangle.
        std::thread([address, timeout, result] { result->set_value(probeConnect(address, timeout)); }).detach();
        // The extra 200 ms let probeConnect, which works to the same time-out, deliver its own
        // more exact reason first: with 5 s the wait here is 5.2 s.
        if (answer.wait_for(timeout + std::chrono::milliseconds(200)) != std::future_status::ready)
            reason = "no answer before the time-out";
        else
            reason = answer.get();
    }
    if (reason.empty())
        return true;
    if (error)
        *error = reason;
    return false;
}

void useServerAddress(const ServerAddress& address)
{
    pointHostSettingsAt(address.host, address.port);
}

}
