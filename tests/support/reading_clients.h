#pragma once

// Clients that ask a loopback server for a reply each and read it as fast
// as it comes, on a thread of their own: each connection sends its request
// again once it has read the reply to the last (or asks once only), and
// the replies read whole are counted. Header-only, for the tests and the
// benchmarks alike.

#include "loopback_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace sprout {

class ReadingClients {
public:
    // How often each client asks.
    enum class Asking { Once, Again };

    ReadingClients(int port, size_t count, std::string request, Asking asking)
        : m_request(std::move(request))
        , m_asking(asking)
    {
        for (size_t i = 0; i < count; ++i) {
            Client client;
            client.fd = connectToLoopback(port);
            if (client.fd < 0)
                continue;
            if (ask(client))
                ++m_asked;
            ::fcntl(client.fd, F_SETFL, ::fcntl(client.fd, F_GETFL) | O_NONBLOCK);
            m_clients.push_back(std::move(client));
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ReadingClients()
    {
        m_running = false;
        m_thread.join();
        for (const Client& client : m_clients)
            ::close(client.fd);
    }
    ReadingClients(const ReadingClients&) = delete;
    ReadingClients& operator=(const ReadingClients&) = delete;

    // Clients that sent their first request.
    size_t asked() const { return m_asked; }
    // Replies read whole so far.
    size_t replies() const { return m_replies.load(); }
    // Of those, the ones answered 200: a server short of time or memory
    // refuses quickly, and its refusals are no pages served.
    size_t served() const { return m_served.load(); }

private:
    struct Client {
        int fd { -1 };
        // The reply's head as it comes, until it is whole.
        std::string head;
        // Body bytes still to come; SIZE_MAX while the head is not whole.
        size_t left { SIZE_MAX };
        // Whether the reply's head said 200.
        bool ok { false };
        bool done { false };
    };

    bool ask(Client& client)
    {
        client.head.clear();
        client.left = SIZE_MAX;
        return ::send(client.fd, m_request.data(), m_request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(m_request.size());
    }

    // Takes the bytes read; true once the reply is whole.
    static bool take(Client& client, const char* bytes, size_t length)
    {
        if (client.left == SIZE_MAX) {
            client.head.append(bytes, length);
            const size_t end = client.head.find("\r\n\r\n");
            if (end == std::string::npos)
                return false;
            const size_t at = client.head.find("Content-Length: ");
            const size_t body = at < end ? std::strtoul(client.head.c_str() + at + 16, nullptr, 10) : 0;
            const size_t taken = client.head.size() - end - 4;
            client.left = body > taken ? body - taken : 0;
            client.ok = client.head.starts_with("HTTP/1.1 200");
            return client.left == 0;
        }
        client.left -= std::min(client.left, length);
        return client.left == 0;
    }

    void run()
    {
        std::vector<char> buffer(64 * 1024);
        std::vector<pollfd> polled;
        while (m_running) {
            polled.clear();
            for (const Client& client : m_clients)
                polled.push_back({ client.done ? -1 : client.fd, POLLIN, 0 });
            if (::poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            for (size_t i = 0; i < m_clients.size(); ++i) {
                Client& client = m_clients[i];
                if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                ssize_t n = ::recv(client.fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    client.done = true;
                    continue;
                }
                if (!take(client, buffer.data(), static_cast<size_t>(n)))
                    continue;
                ++m_replies;
                m_served += client.ok ? 1 : 0;
                client.done = m_asking == Asking::Once || !ask(client);
            }
        }
    }

    const std::string m_request;
    const Asking m_asking;
    std::vector<Client> m_clients;
    size_t m_asked { 0 };
    std::atomic<size_t> m_replies { 0 };
    std::atomic<size_t> m_served { 0 };
    std::atomic<bool> m_running { true };
    std::thread m_thread;
};

}
