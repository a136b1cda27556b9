#pragma once

// What the service tests share: a fake back end the settings point at, and
// the error mapping's hooks turned into records a test can read.

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

// Everything the error mapping showed or did, in order.
class ErrorHookRecorder {
public:
    ErrorHookRecorder()
    {
        m_previous = CloudManager::setErrorHooks({
            [this] { ++m_signOuts; },
            [this](const std::string& text) {
                std::lock_guard lock(m_mutex);
                m_messages.push_back(text);
            },
            [this](const std::string& title, const std::string& detail) {
                std::lock_guard lock(m_mutex);
                m_panels.emplace_back(title, detail);
            },
        });
    }
    ~ErrorHookRecorder() { CloudManager::setErrorHooks(std::move(m_previous)); }
    ErrorHookRecorder(const ErrorHookRecorder&) = delete;
    ErrorHookRecorder& operator=(const ErrorHookRecorder&) = delete;

    int signOuts() const { return m_signOuts.load(); }
    // What reached the main queue so far; call drainMainQueue() first.
    std::vector<std::string> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<std::pair<std::string, std::string>> panels() const
    {
        std::lock_guard lock(m_mutex);
        return m_panels;
    }
    // Delivers what the error mapping posted to the main queue.
    void drainMainQueue() const { platform::RunLoop::main().runUntilIdle(); }

private:
    CMErrorHooks m_previous;
    std::atomic<int> m_signOuts { 0 };
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<std::string> m_messages;
    std::vector<std::pair<std::string, std::string>> m_panels;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
    }

    std::string url(std::string_view pathAndQuery) const { return backend.baseUrl() + std::string(pathAndQuery); }

    FakeBackend backend;
    ErrorHookRecorder hooks;
};

}
