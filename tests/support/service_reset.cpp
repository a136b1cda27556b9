// Linked into every test binary that reaches the service facade. The facade
// is one object for the whole process: the account it holds, the location
// it was given and the push client's id and alias would otherwise be there
// for the next test, which then counts as signed in or finds its alias
// already bound.
#include "service/cloud_manager.h"

#include "platform/vendor/push_client.h"

#include <gtest/gtest.h>

namespace {

class ServiceReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto& manager = sprout::CloudManager::sharedInstance();
        manager.setCurrentAccount(nullptr);
        manager.setIsLogined(false);
        manager.setLocation({});
        sprout::CloudManager::resetPushStateForTesting();
        sprout::platform::PushClient::shared().reset();
    }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceReset);
    return true;
}();

}
