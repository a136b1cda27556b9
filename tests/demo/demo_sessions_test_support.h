#pragma once

// The fixture of tests that speak to the demo back end over HTTP as several
// people at once: a fresh demo per test, and a session for each account
// signed in (all of the fixture's accounts share the one password).

#include "demo/demo_backend.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// The password every account of the fixture signs in with.
inline constexpr const char* kDemoSessionsPassword = "sprout2026";

// The person's whole inbox as the phone's fetches bring it, a page after
// the newest message of the page before until one brings none, as one
// new-message reply: {"userMessages": [...]}.
inline nlohmann::json demoWholeInbox(const std::string& baseUrl, const std::string& session)
{
    nlohmann::json messages = nlohmann::json::array();
    int64_t after = 0;
    for (int page = 0; page < 1000; ++page) {
        HttpResult reply = HttpUtil::httpGet(baseUrl + "/api/rest/v4/user/message/list/sync/new/" + std::to_string(after) + "?sessionKey=" + session);
        const nlohmann::json rows = reply.isDictionary() ? reply.json().value("userMessages", nlohmann::json::array()) : nlohmann::json::array();
        if (rows.empty())
            break;
        for (const auto& row : rows) {
            messages.push_back(row);
            after = std::max(after, row.value("id", int64_t { 0 }));
        }
    }
    return { { "userMessages", messages } };
}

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
