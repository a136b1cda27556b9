#pragma once

// This test binary run again in a child process on one test of its own (a
// DISABLED_ test that serves until its input closes), for what only a
// process of its own shows: its memory under a limit of its own, a kill
// with -9. The child prints "SERVING" and what a test needs of it on one
// line once it has started. Header-only.

#include "first_cores.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sprout {

class ChildTestProcess {
public:
    // Runs the test `filter` names with the environment given added, and
    // at most `addressSpace` bytes of address space when it is not 0, on
    // the first `cores` of the processors this process may run on (all of
    // them for 0); waits up to 30 s for its "SERVING" line.
    explicit ChildTestProcess(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& environment = {},
        size_t addressSpace = 0, int cores = 0)
    {
        char self[4096] = {};
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        int input[2];
        int output[2];
        if (length <= 0 || ::pipe(input) != 0 || ::pipe(output) != 0)
            return;
        const std::string filterFlag = "--gtest_filter=" + filter;
        m_pid = ::fork();
        if (m_pid == 0) {
            if (addressSpace != 0) {
                rlimit limit { addressSpace, addressSpace };
                ::setrlimit(RLIMIT_AS, &limit);
            }
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (cores > 0 && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
                const cpu_set_t kept = firstCoresOf(allowed, cores);
                ::sched_setaffinity(0, sizeof kept, &kept);
            }
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(input[1]);
            ::close(output[0]);
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::execl(self, self, "--gtest_also_run_disabled_tests", filterFlag.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        m_output = output[0];
        std::string said;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        size_t at = std::string::npos;
        while ((at = said.find("SERVING")) == std::string::npos || said.find('\n', at) == std::string::npos) {
            pollfd polled { m_output, POLLIN, 0 };
            if (std::chrono::steady_clock::now() > deadline || ::poll(&polled, 1, 1000) < 0)
                return;
            char chunk[512];
            const ssize_t n = polled.revents ? ::read(m_output, chunk, sizeof chunk) : 0;
            if (polled.revents && n <= 0)
                return;
            said.append(chunk, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        std::string line = said.substr(at + 7, said.find('\n', at) - at - 7);
        m_serving = line.starts_with(" ") ? line.substr(1) : line;
    }
    ~ChildTestProcess()
    {
        kill();
        for (int fd : { m_input, m_output })
            if (fd >= 0)
                ::close(fd);
    }
    ChildTestProcess(const ChildTestProcess&) = delete;
    ChildTestProcess& operator=(const ChildTestProcess&) = delete;

    // What its "SERVING" line said after the word; nullopt when it did not
    // start.
    const std::optional<std::string>& serving() const { return m_serving; }
    pid_t pid() const { return m_pid; }

    // Kills it with -9, as a person stopping a hung program does, and waits
    // for it.
    void kill()
    {
        if (m_pid <= 0 || m_waited)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_waited = true;
    }

    // Asks it to end; its exit status as waitpid gives it, or -1 when it
    // did not end within 20 s.
    int end()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_waited = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

private:
    pid_t m_pid { -1 };
    int m_input { -1 };
    int m_output { -1 };
    bool m_waited { false };
    std::optional<std::string> m_serving;
};

}
