#pragma once

// The fixture of tests that speak to the demo back end over HTTP as several
// people at once: a fresh demo per test, and a session for each account
// signed in (all of the fixture's accounts share the one password).

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sprout {

// The password every account of the fixture signs in with.
inline constexpr const char* kDemoSessionsPassword = "sprout2026";

template <typename Base = ::testing::Test>
class DemoSessionsTest : public Base {
protected:
    void SetUp() override
    {
        std::string error;
        demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
        demo->server().setRecording(false);
    }
    void TearDown() override { platform::Settings::shared().reset(); }

    // A session of the account, or "" when it does not sign in.
    std::string sessionOf(const char* account)
    {
        HttpResult reply = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", account }, { "password", kDemoSessionsPassword } });
        EXPECT_TRUE(reply.isDictionary()) << account;
        return reply.isDictionary() ? reply.json()["userLoginResult"].value("sessionKey", "") : std::string();
    }

    std::string url(const std::string& path, const std::string& session, const std::string& query = {}) const
    {
        return demo->baseUrl() + path + "?" + (query.empty() ? "" : query + "&") + "sessionKey=" + session;
    }

    std::unique_ptr<DemoBackend> demo;
};

}
