#pragma once

// A signed-in principal against the fake back end, and what the school
// administration tests share: outcomes of twins and small pictures.

#include "service/cloud_manager.h"
#include "picture_test_support.h"
#include "service_test_support.h"

#include "platform/foundation/run_loop.h"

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

class SchoolAdminTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        manager.setCurrentAccount(signedInAccount(kAdminSessionKey, 7));
    }
    void TearDown() override
    {
        manager.setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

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

}
