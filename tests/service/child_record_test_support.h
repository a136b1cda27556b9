#pragma once

// What the growth-record, upload and family tests share: a signed-in parent
// (user 42, children 7 and 8) with a prepared user database, a receiver
// that records the growth-record and family events, and a table of
// (call, expected request).

#include "service_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/child_records.h"
#include "core/model/member_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sprout {

inline constexpr const char* kParentKey = "PARENT/KEY+1";
// The key as it appears, encoded once, in a request target.
inline constexpr const char* kParentKeyEncoded = "PARENT%2FKEY%2B1";

class ChildRecordEvents : public EventLog {
public:
    void didReceiveNewChildRecordWithChildId(int64_t childId) override { add("new " + std::to_string(childId)); }
    void didReceiveOldChildRecord(const OptionalRecordList<ChildRecord>& records) override
    {
        add(records ? "old " + std::to_string(records->size()) : std::string("old nil"));
    }
    void didgetFamilyRecord(const RecordList<ChildRecordPicture>& pictures) override
    {
        add("family " + std::to_string(pictures.size()));
    }
    void didChangeRecordStatus(const std::string& status, int64_t recordId) override
    {
        add("status '" + status + "' " + std::to_string(recordId));
    }
    void didCreateFamily(const std::string& result, const CMErrorPtr& error) override
    {
        add("created '" + result + "' " + (error ? std::to_string(error->httpStatus) : std::string("ok")));
    }
    void didJoinFamily(bool success, const CMErrorPtr& error) override
    {
        add(std::string("joined ") + (success ? "yes " : "no ") + (error ? std::to_string(error->httpStatus) : "ok"));
    }
    void didInviteFamily(const std::string& result) override { add("invited '" + result + "'"); }
    void didRejected() override { add("rejected"); }
    void didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child) override
    {
        add("child " + std::to_string(child->childId) + " '" + child->interesting + "'");
    }
};

class ChildRecordTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        storeSignedInParent(kParentKey);
        manager.addDelegate(events);
    }
    void TearDown() override
    {
        platform::runUntilQuiet(std::chrono::seconds(10));
        manager.removeDelegate(events.get());
        manager.setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }

    // Lets every background task and the main queue run out.

    CloudManager& manager = CloudManager::sharedInstance();
    std::shared_ptr<ChildRecordEvents> events = std::make_shared<ChildRecordEvents>();
};

// One request a call must send: verb, path and the query without "sign",
// values as decoded once by the back end.
struct RecordWireCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
};

// Runs each call against a back end that answers everything with 200 "{}"
// and checks the one request it sent.
inline void expectRequests(FakeBackend& backend, const std::vector<RecordWireCase>& cases)
{
    backend.on("GET", "/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("PUT", "/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("POST", "/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("DELETE", "/*", ScriptedReply::json(nlohmann::json::object()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        c.call(CloudManager::sharedInstance());
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(10)));
        auto requests = backend.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(queryWithoutSign(requests[0]), c.query);
        EXPECT_TRUE(requests[0].signatureValid);
    }
}

}
