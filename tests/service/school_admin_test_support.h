#pragma once

// A signed-in principal against the fake back end, and what the school
// administration tests share: the wire-case table and small pictures.

#include "service/cloud_manager.h"
#include "service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

// A key with characters that must be escaped in a query value.
inline constexpr const char* kAdminSessionKey = "ADMIN/KEY+1";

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

class SchoolAdminTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = kAdminSessionKey;
        account->loginInfo->userId = 7;
        account->loginInfo->isLogined = 1;
        manager.setCurrentAccount(account);
    }
    void TearDown() override
    {
        manager.setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }

    // Runs the main queue until the completion has set done.
    static void waitFor(const std::atomic<bool>& done)
    {
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

// One request as a Part of the facade sends it.
struct WireCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    const char* path;
    QueryPairs query;  // without sign
};

// Calls each case once and compares the one request it sent.
inline void expectWire(FakeBackend& backend, CloudManager& manager, const std::vector<WireCase>& cases)
{
    for (const WireCase& c : cases) {
        backend.clearRequests();
        c.call(manager);

        ASSERT_EQ(backend.requestCount(), 1u) << c.name;
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(queryWithoutSign(request), c.query) << c.name;
        EXPECT_TRUE(request.signatureValid) << c.name;
    }
}

// Outcomes of asynchronous twins, each noted on the main queue.
class MainQueueOutcomes {
public:
    void note(std::string outcome)
    {
        EXPECT_TRUE(platform::RunLoop::main().isCurrentThread()) << outcome;
        m_outcomes.push_back(std::move(outcome));
        ++m_count;
    }
    // Pumps the main queue until count outcomes arrived; then all of them,
    // sorted, as the twins run side by side.
    std::vector<std::string> waitForSorted(int count)
    {
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return m_count.load() == count; }, std::chrono::seconds(10)));
        std::vector<std::string> sorted = m_outcomes;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

private:
    std::atomic<int> m_count { 0 };
    std::vector<std::string> m_outcomes;  // main queue only
};

inline platform::Image filledPicture(int width, int height)
{
    return platform::Image::filled(width, height, platform::PixelFormat::Rgb8, { 200, 120, 40, 255 });
}

inline platform::UIImagePtr picture(int width, int height)
{
    return platform::UIImage::imageWithImage(filledPicture(width, height));
}

// Size and format of a picture part; zero size when it is no picture.
inline platform::ImageInfo partImage(const RecordedPart& part)
{
    std::vector<uint8_t> bytes(part.content.begin(), part.content.end());
    auto info = platform::readImageInfo(bytes);
    return info ? info.value() : platform::ImageInfo {};
}

}
