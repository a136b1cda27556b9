/*
 * Sends a join request through the shared CloudManager and turns its answer, which comes back by
 * delegate callback, into HUDs, a credential handover and a sign-out. start() registers the object
 * before it sends, and didJoinFamily() or the destructor takes it off again. m_running lets just
 * the first answer through.
 */
#include "app/features/signin/family_join.h"

#include "app/features/signin/signin_support.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

namespace {

constexpr int32_t kFamilyJoinPictureLimit = 640;

}

std::shared_ptr<FamilyJoin> FamilyJoin::start(const std::string& name, const std::string& password,
    const platform::UIImagePtr& picture, int64_t userId, std::string account, std::function<void()> onJoined)
{
    // The constructor is private, so make_shared cannot reach it and the object is made with new.
    std::shared_ptr<FamilyJoin> join(new FamilyJoin());
    join->m_account = std::move(account);
    join->m_password = password;
    join->m_onJoined = std::move(onJoined);
    join->m_running = true;
    std::optional<std::string> data;
    // When scaling yields no bytes, data stays empty and the request carries no picture.
    if (auto bytes = UIImageExpand::scaleImageToData(picture, kFamilyJoinPictureLimit))
        data = std::string(bytes->begin(), bytes->end());
    join->m_hud = HudHelper::showMessag("正在激活帐号，请等待...", nullptr);
    auto& manager = CloudManager::sharedInstance();
    manager.addDelegate(join);
    manager.asyncjoinFamilyWithUserDisplayName(name, password, std::move(data), userId);
    return join;
}

FamilyJoin::~FamilyJoin()
{
    CloudManager::sharedInstance().removeDelegate(this);
}

void FamilyJoin::didJoinFamily(bool success, const CMErrorPtr&)
{
    if (!m_running)
        return;
    m_running = false;
    CloudManager::sharedInstance().removeDelegate(this);
    if (m_hud)
        m_hud->hide(true);
    if (!success) {
        showFormAlert("帐号激活失败,请检查您的网络", std::string("提示"));
        return;
    }
    if (auto delegate = sharedAppDelegate()) {
        delegate->account = m_account;
        delegate->password = m_password;
    }
    m_password.clear();
    HudHelper::showSuccess("恭喜!您的帐号已激活!", nullptr, 2);
    // The sign-out waits for its request, so it runs off the main thread;
    // the screen moves on once it has ended.
    auto onJoined = std::move(m_onJoined);
    // The callback has been moved out of the member and is captured by value, so neither block
    // holds this object and the caller may drop it during the sign-out.
    platform::dispatchAsyncGlobal([onJoined] {
        CloudManager::sharedInstance().logoff();
        platform::dispatchAsyncMain([onJoined] {
            if (onJoined)
                onJoined();
        });
    });
}

}
