#pragma once

// What the session and synchronisation tests share: a receiver that records
// events by name, in delivery order, and a signed-in account put straight
// into the store.

#include "service/cloud_manager.h"
#include "service/service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_response.h"
#include "core/store/db_manager.h"

#include "support/fake_backend.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

class EventRecorder : public EventLog {
public:
    size_t count(const std::string& name) const
    {
        auto list = events();
        return static_cast<size_t>(std::count(list.begin(), list.end(), name));
    }
    // Pumps the main queue until the event arrived `times` times.
    bool waitFor(const std::string& name, size_t times = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return platform::RunLoop::main().runUntil([&] { return count(name) >= times; }, timeout);
    }

    std::shared_ptr<LoginResponse> lastResponse;
    CMErrorPtr lastError;

    void didLoginWithLoginResponse(const std::shared_ptr<LoginResponse>& response, const CMErrorPtr& error) override
    {
        lastResponse = response;
        lastError = error;
        add("didLoginWithLoginResponse");
    }
    void didLoginWithPrevAccout(const std::shared_ptr<AccountInfo>&, const CMErrorPtr&) override { add("didLoginWithPrevAccout"); }
    void didLogoffWithSuccess() override { add("didLogoffWithSuccess"); }
    void didUpdateAccountInfo() override { add("didUpdateAccountInfo"); }
    void didStartSyncData() override { add("didStartSyncData"); }
    void didSyncData() override { add("didSyncData"); }
    void failForSyncData() override { add("failForSyncData"); }
    void didSyncVipPermission() override { add("didSyncVipPermission"); }
    void didSyncSchoolActivity() override { add("didSyncSchoolActivity"); }
    void didUpdateClassGroupMenu() override { add("didUpdateClassGroupMenu"); }
    void didCurrentClassChanged() override { add("didCurrentClassChanged"); }
    void didUpdateChatToolViewEnable() override { add("didUpdateChatToolViewEnable"); }
    void didCheckNewVersion(const std::shared_ptr<VersionInfo>&, const CMErrorPtr&) override { add("didCheckNewVersion"); }
    void didSyncFamily() override { add("didSyncFamily"); }
};

// The relation data of a parent (user 42) whose children are in classes 11
// and 12 of school 12.
inline nlohmann::json parentRelationData(const std::string& sessionKey, int64_t updateTime)
{
    return {
        { "account", "13800000000" },
        { "sessionKey", sessionKey },
        { "updateTime", updateTime },
        { "userProfile", { { "id", 42 }, { "userType", 1 }, { "account", "13800000000" }, { "cellphone", "13800000000" } } },
        { "children", nlohmann::json::array({ { { "id", 7 }, { "classId", 11 } }, { { "id", 8 }, { "classId", 12 } } }) },
        { "classes", nlohmann::json::array({ { { "classId", 11 }, { "schoolId", 12 } }, { { "classId", 12 }, { "schoolId", 12 } } }) },
    };
}

// Stores that account as signed in and holds it, as a start with a stored
// session does.
inline void storeSignedInParent(const std::string& sessionKey)
{
    auto result = objectWithKeyValues<UserLoginResult>(parentRelationData(sessionKey, 0));
    DBManager& db = DBManager::sharedInstance();
    db.saveSyncDataLoginResultInfoWithUserLoginReslut(result);
    db.enterLogoffState();
    CloudManager::sharedInstance().setCurrentAccount(db.loadAccountInfo());
}

// The recorded requests of that method and path, in order.
inline std::vector<RecordedRequest> requestsTo(const FakeBackend& backend, const std::string& method, const std::string& path)
{
    std::vector<RecordedRequest> found;
    for (const auto& request : backend.requests()) {
        if (request.method == method && request.path == path)
            found.push_back(request);
    }
    return found;
}

// The request target without its signature.
inline std::string unsignedTarget(const std::string& target)
{
    for (const char* marker : { "&sign=", "?sign=" }) {
        if (auto at = target.find(marker); at != std::string::npos)
            return target.substr(0, at);
    }
    return target;
}

}
