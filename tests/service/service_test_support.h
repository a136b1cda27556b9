#pragma once

// What the service tests share: a fake back end the settings point at, the
// error mapping's hooks turned into records a test can read, a signed-in
// account, and a table of (call, expected request) checked on the wire.

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

// Everything the error mapping showed or did, in order. The mapping posts a
// copy of a hook to the main queue, which may run after this recorder is
// gone (in a later test's drain): the hooks hold the records, not the
// recorder.
class ErrorHookRecorder {
public:
    ErrorHookRecorder()
    {
        m_previous = CloudManager::setErrorHooks({
            [records = m_records] { ++records->signOuts; },
            [records = m_records](const std::string& text) {
                std::lock_guard lock(records->mutex);
                records->messages.push_back(text);
            },
            [records = m_records](const std::string& title, const std::string& detail) {
                std::lock_guard lock(records->mutex);
                records->panels.emplace_back(title, detail);
            },
        });
    }
    ~ErrorHookRecorder() { CloudManager::setErrorHooks(std::move(m_previous)); }
    ErrorHookRecorder(const ErrorHookRecorder&) = delete;
    ErrorHookRecorder& operator=(const ErrorHookRecorder&) = delete;

    int signOuts() const { return m_records->signOuts.load(); }
    // What reached the main queue so far; call drainMainQueue() first.
    std::vector<std::string> messages() const
    {
        std::lock_guard lock(m_records->mutex);
        return m_records->messages;
    }
    std::vector<std::pair<std::string, std::string>> panels() const
    {
        std::lock_guard lock(m_records->mutex);
        return m_records->panels;
    }
    // Delivers what the error mapping posted to the main queue.
    void drainMainQueue() const { platform::RunLoop::main().runUntilIdle(); }

private:
    struct Records {
        std::atomic<int> signOuts { 0 };
        std::mutex mutex;
        // guarded by mutex
        std::vector<std::string> messages;
        std::vector<std::pair<std::string, std::string>> panels;
    };

    std::shared_ptr<Records> m_records = std::make_shared<Records>();
    CMErrorHooks m_previous;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
    }

    std::string url(std::string_view pathAndQuery) const { return backend.baseUrl() + std::string(pathAndQuery); }

    // Lets every background task and every event posted to the main queue run.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    FakeBackend backend;
    ErrorHookRecorder hooks;
};

// A receiver of the facade's events that notes each as a line, in delivery
// order.
class EventLog : public CloudManagerDelegate {
public:
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Pumps the main queue until `count` events arrived.
    bool waitForEvents(size_t count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return platform::RunLoop::main().runUntil([&] { return events().size() >= count; }, timeout);
    }

protected:
    void add(std::string event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    // guarded by m_mutex, with whatever a receiver keeps beside the lines
    std::vector<std::string> m_events;
};

// An account signed in with this session key as this user, not yet held
// nor stored.
inline std::shared_ptr<AccountInfo> signedInAccount(const std::string& sessionKey, int64_t userId)
{
    auto account = std::make_shared<AccountInfo>();
    account->loginInfo = std::make_shared<LoginResultInfo>();
    account->loginInfo->sessionKey = sessionKey;
    account->loginInfo->userId = userId;
    account->loginInfo->isLogined = 1;
    return account;
}

// Pumps the main queue until `done` is set.
inline void waitFor(const std::atomic<bool>& done)
{
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
}

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// The query pairs in the order sent, without the signature.
inline QueryPairs queryWithoutSign(const RecordedRequest& request)
{
    QueryPairs query;
    for (const auto& pair : request.query)
        if (pair.first != "sign")
            query.push_back(pair);
    return query;
}

// Where the synchronisation asks for the account's relations.
inline constexpr const char* kRelationPath = "/api/rest/v1/relation/syncdata";

// One request a call must send.
struct WireCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    const char* path;
    QueryPairs query;  // in the order sent, without the signature
};

// Whether expectWire also checks that the requests carry no body.
enum class WireBody { Unchecked, None };

// Makes each call and checks that exactly the expected request went out,
// signed.
inline void expectWire(FakeBackend& backend, CloudManager& manager, const std::vector<WireCase>& cases,
                       WireBody body = WireBody::Unchecked)
{
    for (const WireCase& c : cases) {
        backend.clearRequests();
        c.call(manager);

        ASSERT_EQ(backend.requestCount(), 1u) << c.name;
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(queryWithoutSign(request), c.query) << c.name;
        if (body == WireBody::None) {
            EXPECT_EQ(request.body, "") << c.name;
        }
        EXPECT_TRUE(request.signatureValid) << c.name;
    }
}

}
