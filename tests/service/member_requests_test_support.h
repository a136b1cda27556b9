#pragma once

// What the member, invitation and teacher-page tests share: a table of
// (call, expected request) checked against the fake back end, and a way to
// wait for a completion.

#include "class_group_test_support.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct WireCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    const char* path;
    QueryPairs query;  // in the order sent, without the signature
};

// The query of a request without its signature.
inline QueryPairs unsignedQuery(const RecordedRequest& request)
{
    QueryPairs query;
    for (const auto& pair : request.query)
        if (pair.first != "sign")
            query.push_back(pair);
    return query;
}

// Makes each call and checks that exactly the expected request went out,
// signed.
inline void expectWire(FakeBackend& backend, CloudManager& manager, const std::vector<WireCase>& cases)
{
    for (const WireCase& c : cases) {
        backend.clearRequests();
        c.call(manager);

        ASSERT_EQ(backend.requestCount(), 1u) << c.name;
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(unsignedQuery(request), c.query) << c.name;
        EXPECT_TRUE(request.signatureValid) << c.name;
    }
}

// Pumps the main queue until `done` is set.
inline void waitFor(const std::atomic<bool>& done)
{
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
}

}
