#pragma once

// Clients that ask a loopback server for replies far larger than their
// sockets take and never read them: each sends all its requests at once,
// pipelined, on a connection whose receive buffer is 4 KB, then only holds
// the connection open until it goes. Header-only, for the tests and the
// benchmarks alike.

#include "loopback_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sprout {

class NonReadingClients {
public:
    NonReadingClients(int port, size_t count, const std::string& requests)
    {
        for (size_t i = 0; i < count; ++i) {
            const int fd = connectToLoopback(port, 4096);
            if (fd < 0)
                continue;
            if (::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requests.size()))
                ++m_asked;
            m_fds.push_back(fd);
        }
    }
    ~NonReadingClients()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    NonReadingClients(const NonReadingClients&) = delete;
    NonReadingClients& operator=(const NonReadingClients&) = delete;

    // Clients that sent all their requests.
    size_t asked() const { return m_asked; }

private:
    std::vector<int> m_fds;
    size_t m_asked { 0 };
};

}
