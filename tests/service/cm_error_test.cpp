// The error mapping: what the user sees for each failure.
#include "service_test_support.h"

#include "service/cloud_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/progress_hud.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {
namespace {

using Action = CMErrorPresentation::Action;

// Checks how a failed exchange becomes what the user sees. The table test builds an error from an
// HTTP status, a service status and the service's text, then compares the action, title and detail
// that CMErrorPresentation::forError picks. The other tests send errors through
// CloudManager::handleCMError and look at the outcome in the recorded hooks, the progress HUD or
// the log. Panels and messages arrive through the main loop, so those tests run it until idle
// before looking. The hooks and the log observer are shared by the whole process, so the logging
// test puts both back.
struct PresentationCase {
    int64_t httpStatus;
    int64_t serviceStatus;
    std::string errorInfo;
    Action action;
    std::string title;
    std::string detail;
};

TEST(CMErrorTest, PresentationPerStatusAndServiceCode)
{
    // The rows fix which input wins. A 2xx status gives None even with service status 2013, and
    // 401 gives SignOut even with 2001, which at 400 opens a panel. Code 2013 keeps its fixed
    // words although "server text" came along, while 7005 shows the service's text. A text of only
    // a space and U+3000 counts as empty, so 400/0 falls back to the words for its status.
    const std::vector<PresentationCase> cases {
        { 400, 2001, "", Action::ConfirmPanel, "登录失败", "用户名或密码不正确" },
        { 400, 2004, "", Action::ConfirmPanel, "登录失败", "用户名或密码不正确" },
        { 400, 2006, "", Action::ConfirmPanel, "操作失败", "设备序列号为空" },
        { 400, 2012, "", Action::ConfirmPanel, "操作失败", "账号不对" },
        { 403, 2013, "server text", Action::ConfirmPanel, "操作失败", "原密码不对" },
        { 400, 2014, "", Action::ConfirmPanel, "操作失败", "新密码不对" },
        { 400, 2030, "", Action::ConfirmPanel, "操作失败", "手机号码错误" },
        { 400, 2032, "", Action::ConfirmPanel, "操作失败", "手机号已经被用于注册" },
        { 400, 2034, "", Action::ConfirmPanel, "验证码错误", "验证码不正确，请重新输入" },
        { 400, 2035, "", Action::ConfirmPanel, "验证码申请", "申请验证码太频繁，请稍后再申请" },
        { 400, 2036, "", Action::ConfirmPanel, "操作失败", "手机号还未用于注册" },
        { 500, 7005, "班级已满", Action::ConfirmPanel, "操作失败", "班级已满" },
        // Every other refusal in the service's own words, else in words
        // its status gives: none goes untold.
        { 400, 6999, "text", Action::ConfirmPanel, "操作失败", "text" },
        { 400, 2002, "名字不能为空", Action::ConfirmPanel, "操作失败", "名字不能为空" },
        { 400, 400, "字数超过5000限制", Action::ConfirmPanel, "操作失败", "字数超过5000限制" },
        { 500, 7000, "", Action::ConfirmPanel, "操作失败", "服务器出了点问题，请稍后再试" },
        { 400, 1999, "", Action::ConfirmPanel, "操作失败", "服务器没有接受这个请求" },
        { 400, 0, " \u3000", Action::ConfirmPanel, "操作失败", "服务器没有接受这个请求" },
        { 403, 403, "", Action::ConfirmPanel, "操作失败", "没有权限进行这项操作" },
        { 404, 0, "", Action::ConfirmPanel, "操作失败", "要找的内容不存在或已被删除" },
        { 413, 0, "", Action::ConfirmPanel, "操作失败", "内容太多，服务器没有接收" },
        { 500, 0, "", Action::ConfirmPanel, "操作失败", "服务器出了点问题，请稍后再试" },
        { 302, 0, "", Action::ConfirmPanel, "操作失败", "服务器的回答无法处理" },
        { 200, 2013, "", Action::None, "", "" },
        { 299, 7005, "x", Action::None, "", "" },
        { 401, 2001, "expired", Action::SignOut, "", "" },
        { 0, 0, "", Action::NetworkMessage, "", "连接不上服务器，请检查网络" },
    };
    for (const PresentationCase& c : cases) {
        CMErrorPtr error = CMError::errorWithHttpStatus(c.httpStatus, c.serviceStatus, c.errorInfo);
        CMErrorPresentation presentation = CMErrorPresentation::forError(*error);
        // A label such as "403/2013" names the failing row, since EXPECT lets the loop go on to
        // the next one.
        std::string label = std::to_string(c.httpStatus) + "/" + std::to_string(c.serviceStatus);
        EXPECT_EQ(presentation.action, c.action) << label;
        EXPECT_EQ(presentation.title, c.title) << label;
        EXPECT_EQ(presentation.detail, c.detail) << label;
    }
}

TEST(CMErrorTest, HandleCMErrorPostsThePanelAndSignsOutOnTheRequestThread)
{
    ErrorHookRecorder hooks;

    // One error for each route: a panel in fixed words, a sign-out, the network message, and a
    // panel that falls back to the words for status 500.
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(403, 2013, ""));
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(401, 2013, ""));
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(0, 0, ""));
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(500, 2002, ""));

    // Read before the queue is drained, so the sign-out must have run inside handleCMError on the
    // calling thread.
    EXPECT_EQ(hooks.signOuts(), 1);
    // The 401 adds nothing to either list, which leaves two panels and one message from four
    // errors.
    hooks.drainMainQueue();
    using Panel = std::pair<std::string, std::string>;
    EXPECT_EQ(hooks.panels(), (std::vector<Panel> { { "操作失败", "原密码不对" }, { "操作失败", "服务器出了点问题，请稍后再试" } }));
    EXPECT_EQ(hooks.messages(), (std::vector<std::string> { "连接不上服务器，请检查网络" }));
}

TEST(CMErrorTest, ByDefaultTheNetworkMessageIsAOneLineNoteOverTheKeyWindow)
{
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(0, 0, ""));
    platform::RunLoop::main().runUntilIdle();

    const auto& shown = platform::ProgressHUD::shownHUDs();
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()->labelText(), "连接不上服务器，请检查网络");
    EXPECT_EQ(shown.back()->mode(), platform::ProgressHUDMode::Text);
}

TEST(CMErrorTest, WithoutHooksFailuresAreOnlyLogged)
{
    CMErrorHooks previous = CloudManager::setErrorHooks({});
    std::vector<std::string> lines;
    // Log lines can come from any thread that logs, so the observer locks before it appends.
    std::mutex linesMutex;
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });

    CloudManager::handleCMError(*CMError::errorWithHttpStatus(0, 0, ""));
    CloudManager::handleCMError(*CMError::errorWithHttpStatus(400, 2001, ""));
    platform::RunLoop::main().runUntilIdle();

    // The observer holds references to lines and linesMutex, so it has to go before they leave
    // scope.
    platform::setLogObserver({});
    CloudManager::setErrorHooks(std::move(previous));
    const auto presentation = CMErrorPresentation::forError(*CMError::errorWithHttpStatus(0, 0, ""));
    // Equality on the whole list demands one line per failure, in the order of the calls, and no
    // other logging.
    EXPECT_EQ(lines, (std::vector<std::string> {
        "[CMError] no message hook: " + presentation.detail,
        "[CMError] no confirm hook: 登录失败 用户名或密码不正确" }));
}

}
}
