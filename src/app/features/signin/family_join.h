#pragma once

#include "service/cloud_manager_delegate.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// One family-join request of an invited member (the invited profile and
// the family activation send the same one) and what follows its answer: a
// loading HUD on the key window while it runs; on success the account and
// password are handed to the sign-in screen, the success HUD shows, the
// session is closed off the main thread and then `onJoined` runs on the main
// thread; on failure the alert "帐号激活失败,请检查您的网络". Only the answer
// to its own request is taken. The caller keeps the object while it waits;
// main thread only.
class FamilyJoin : public CloudManagerDelegate, public std::enable_shared_from_this<FamilyJoin> {
public:
    static std::shared_ptr<FamilyJoin> start(const std::string& name, const std::string& password,
        const platform::UIImagePtr& picture, int64_t userId, std::string account, std::function<void()> onJoined);
    ~FamilyJoin() override;

    bool isRunning() const { return m_running; }

    void didJoinFamily(bool success, const CMErrorPtr& error) override;

private:
    FamilyJoin() = default;

    std::string m_account;
    std::string m_password;
    std::function<void()> m_onJoined;
    std::shared_ptr<platform::ProgressHUD> m_hud;
    bool m_running { false };
};

}
