#pragma once

// The fixture of tests that speak to the demo back end through the service
// facade, as the application does: a fresh demo per test, used as the server,
// and a sign-in that lets the synchronisation after it run to its end.

#include "service/session_test_support.h"

#include "demo/demo_backend.h"

#include "service/cloud_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace sprout {

class DemoAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
        manager.addDelegate(recorder);
    }
    void TearDown() override
    {
        platform::runUntilQuiet(std::chrono::seconds(10));
        manager.removeDelegate(recorder.get());
        platform::Settings::shared().reset();
    }

    // Signs in as a person's sign-in does; the answer, or null.
    std::shared_ptr<LoginResponse> signIn(const std::string& phone, const std::string& password)
    {
        recorder->lastResponse.reset();
        manager.asyncUserLoginWithAccountName(phone, password, "SN-DEMO", 1);
        EXPECT_TRUE(recorder->waitFor("didLoginWithLoginResponse"));
        EXPECT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        return recorder->lastResponse;
    }

    std::unique_ptr<DemoBackend> demo;
    CloudManager& manager = CloudManager::sharedInstance();
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
};

}
