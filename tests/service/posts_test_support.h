#pragma once

// What the show, kindergarten and topic tests share: a held parent account
// in class 5 of school 900, a runner for tables of (call, expected request)
// that lets asynchronous calls finish, a receiver of their events and a
// picture to upload.

#include "picture_test_support.h"
#include "service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sprout {

inline constexpr const char* kPostsSessionKey = "POSTS-KEY";
inline constexpr int64_t kPostsUser = 42;
inline constexpr int64_t kPostsClass = 5;
inline constexpr int64_t kPostsSchool = 900;

class PostsEvents : public EventLog {
public:
    void didDeleteChildRecordReply(bool success) override { add(std::string("deleteReply ") + (success ? "yes" : "no")); }
    void didGetVisitorList(const OptionalRecordList<ChildRecordVisitor>& visitors) override
    {
        add("visitors " + (visitors ? std::to_string(visitors->size()) : std::string("nil")));
    }
    void didGetChildShowFromRecordId(const std::shared_ptr<ChildShow>& show, const CMErrorPtr& error) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::string("show ") + (show ? "yes" : "nil"));
        lastShowError = error;
    }
    void didJoinClass(bool success) override { add(std::string("join ") + (success ? "yes" : "no")); }
    void didRevokeJoinClass(bool success) override { add(std::string("revoke ") + (success ? "yes" : "no")); }
    void didSyncData() override { add("sync"); }
    void failForSyncData() override { add("sync"); }

    CMErrorPtr lastShowError;
};

// Tells, from inside a completion on the main queue, how it was handed
// back: whether the background task that ran the request still waits for it.
class HandBackProbe {
public:
    template <typename... Args>
    std::function<void(Args...)> completion()
    {
        return [this](Args...) {
            m_waited = backgroundStillRuns();
            m_done = true;
        };
    }
    // Pumps the main queue until the completion ran; then what it saw.
    std::optional<HandBack> handBack() const
    {
        if (!platform::RunLoop::main().runUntil([&] { return m_done.load(); }, std::chrono::seconds(10)))
            return std::nullopt;
        return m_waited ? HandBack::Wait : HandBack::Post;
    }

private:
    // A posted completion sees the background task end within moments; a
    // waited-for one never does while it runs.
    static bool backgroundStillRuns()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            if (!platform::hasBackgroundWork())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::atomic<bool> m_done { false };
    bool m_waited { false };
};

// A twin called with a probe's completion, and how it must hand back.
struct HandBackCase {
    const char* name;
    std::function<void(CloudManager&, HandBackProbe&)> call;
    HandBack expected;
};

class PostsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        auto account = signedInAccount(kPostsSessionKey, kPostsUser);
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = kPostsClass;
        cls->schoolId = kPostsSchool;
        account->classes.push_back(cls);
        DBManager::sharedInstance().saveAccountInfo(*account);
        manager.setCurrentAccount(account);
        manager.addDelegate(events);
    }

    void TearDown() override
    {
        settle();
        manager.removeDelegate(events.get());
        manager.setCurrentAccount(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }


    // Runs each case alone and checks the one request it made; asynchronous
    // twins are let finish first.
    void expectRequests(const std::vector<WireCase>& cases)
    {
        std::vector<WireCase> settled;
        for (const WireCase& c : cases) {
            settled.push_back({ c.name, [call = c.call](CloudManager& m) {
                                   call(m);
                                   settle();
                               },
                                c.method, c.path, c.query });
        }
        expectWire(backend, manager, settled);
    }

    // Runs each twin alone; its completion must be handed back as expected.
    void expectHandBacks(const std::vector<HandBackCase>& cases)
    {
        for (const HandBackCase& c : cases) {
            settle();
            HandBackProbe probe;
            c.call(manager, probe);
            EXPECT_EQ(probe.handBack(), c.expected) << c.name;
            settle();
        }
    }

    CloudManager& manager = CloudManager::sharedInstance();
    std::shared_ptr<PostsEvents> events = std::make_shared<PostsEvents>();
};

}
