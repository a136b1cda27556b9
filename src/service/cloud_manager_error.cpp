#include "service/cloud_manager.h"

#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/open_hooks.h"
#include "platform/foundation/utf8.h"

#include <array>
#include <mutex>

namespace sprout {

namespace {

struct ServiceCodeText {
    int64_t code;
    const char* title;
    const char* detail;
};

constexpr std::array<ServiceCodeText, 11> kServiceCodeTexts { {
    { 2001, "登录失败", "用户名或密码不正确" },
    { 2004, "登录失败", "用户名或密码不正确" },
    { 2006, "操作失败", "设备序列号为空" },
    { 2012, "操作失败", "账号不对" },
    { 2013, "操作失败", "原密码不对" },
    { 2014, "操作失败", "新密码不对" },
    { 2030, "操作失败", "手机号码错误" },
    { 2032, "操作失败", "手机号已经被用于注册" },
    { 2034, "验证码错误", "验证码不正确，请重新输入" },
    { 2035, "验证码申请", "申请验证码太频繁，请稍后再申请" },
    { 2036, "操作失败", "手机号还未用于注册" },
} };

constexpr const char* kNetworkMessage = "连接不上服务器，请检查网络";
constexpr const char* kServerTextTitle = "操作失败";

// What a refusal that carries no words of its own says, by its status;
// each fits a line of the panel.
const char* refusalWithoutWords(int64_t httpStatus)
{
    if (httpStatus == 403)
        return "没有权限进行这项操作";
    if (httpStatus == 404)
        return "要找的内容不存在或已被删除";
    if (httpStatus == 413)
        return "内容太多，服务器没有接收";
    if (httpStatus >= 400 && httpStatus <= 499)
        return "服务器没有接受这个请求";
    if (httpStatus >= 500 && httpStatus <= 599)
        return "服务器出了点问题，请稍后再试";
    return "服务器的回答无法处理";
}

std::mutex s_hooksMutex;
// guarded by s_hooksMutex
CMErrorHooks s_hooks = CloudManager::defaultErrorHooks();

CMErrorHooks currentHooks()
{
    std::lock_guard lock(s_hooksMutex);
    return s_hooks;
}

}

CMErrorPresentation CMErrorPresentation::forError(const CMError& error)
{
    CMErrorPresentation presentation;
    if (error.httpStatus >= 200 && error.httpStatus <= 299)
        return presentation;
    if (error.httpStatus == 401) {
        presentation.action = Action::SignOut;
        return presentation;
    }
    if (error.httpStatus == 0) {
        presentation.action = Action::NetworkMessage;
        presentation.detail = kNetworkMessage;
        return presentation;
    }
    presentation.action = Action::ConfirmPanel;
    for (const auto& entry : kServiceCodeTexts) {
        if (entry.code == error.serviceStatus) {
            presentation.title = entry.title;
            presentation.detail = entry.detail;
            return presentation;
        }
    }
    // Whatever else the service refused is told too, in its own words when
    // it gave some: a refusal nobody hears of leaves a person tapping a
    // button that seems to do nothing.
    presentation.title = kServerTextTitle;
    presentation.detail = platform::isBlankText(error.errorInfo) ? refusalWithoutWords(error.httpStatus) : error.errorInfo;
    return presentation;
}

void CloudManager::handleCMError(const CMError& error)
{
    CMErrorPresentation presentation = CMErrorPresentation::forError(error);
    CMErrorHooks hooks = currentHooks();
    switch (presentation.action) {
    case CMErrorPresentation::Action::None:
        return;
    case CMErrorPresentation::Action::SignOut:
        // A refusal of a request sent without a key, or with the key of a
        // session already ended, says nothing of the session now signed in
        // (a late answer to the last person's request must not sign out the
        // next one).
        if (error.sessionKey && (error.sessionKey->empty() || *error.sessionKey != sharedInstance().getSessionKey())) {
            platform::NSLog("[CMError] a request of no current session was refused; nobody is signed out");
            return;
        }
        // An expired session ends as a user's sign-out does.
        sharedInstance().asyncLogoff();
        if (hooks.onSignOut)
            hooks.onSignOut();
        return;
    case CMErrorPresentation::Action::NetworkMessage:
        if (!hooks.onShowMessage) {
            // Nothing on screen can show it (a run without screens): keep it in the log.
            platform::NSLog("[CMError] no message hook: %s", presentation.detail.c_str());
            return;
        }
        platform::dispatchAsyncMain([show = hooks.onShowMessage, text = presentation.detail] { show(text); });
        return;
    case CMErrorPresentation::Action::ConfirmPanel:
        if (!hooks.onShowConfirm) {
            platform::NSLog("[CMError] no confirm hook: %s %s", presentation.title.c_str(), presentation.detail.c_str());
            return;
        }
        platform::dispatchAsyncMain([show = hooks.onShowConfirm, title = presentation.title,
                                     detail = presentation.detail] { show(title, detail); });
        return;
    }
}

CMErrorHooks CloudManager::defaultErrorHooks()
{
    CMErrorHooks hooks;
    // A null view puts the note over the key window.
    hooks.onShowMessage = [](const std::string& text) { HudHelper::showMessage(text, nullptr); };
    return hooks;
}

CMErrorHooks CloudManager::setErrorHooks(CMErrorHooks hooks)
{
    std::lock_guard lock(s_hooksMutex);
    std::swap(s_hooks, hooks);
    return hooks;
}

namespace {

bool errorHookSet(std::function<bool(const CMErrorHooks&)> isSet)
{
    std::lock_guard lock(s_hooksMutex);
    return isSet(s_hooks);
}

[[maybe_unused]] const bool kErrorHooksDeclared
    = platform::OpenHooks::shared().declare("error.onSignOut", [] { return errorHookSet([](const CMErrorHooks& h) { return bool(h.onSignOut); }); })
    && platform::OpenHooks::shared().declare("error.onShowMessage", [] { return errorHookSet([](const CMErrorHooks& h) { return bool(h.onShowMessage); }); })
    && platform::OpenHooks::shared().declare("error.onShowConfirm", [] { return errorHookSet([](const CMErrorHooks& h) { return bool(h.onShowConfirm); }); });

}

}
