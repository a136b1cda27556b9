/*
 * Puts process-wide platform state into a known condition before a test and returns it afterwards.
 * The constructor sets the dispatch mode, clock, web engine, host settings and key window; the
 * destructor lets pending work finish, closes what is still on screen, and only then undoes those
 * globals. Tests derive from the fixture, show a screen, and call settle() after an action so that
 * queued work has run before they check anything.
 */
#pragma once

// What the web screen tests share: the deterministic dispatch mode on a
// virtual clock, a scripted web engine every new web view uses, the web and
// API hosts, and a key window with an application delegate.

#include "app/common/app_delegate_base.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class WebTestDelegate : public AppDelegateBase { };

struct WebScreenTest : ::testing::Test {
    std::shared_ptr<platform::ScriptedWebEngine> engine = std::make_shared<platform::ScriptedWebEngine>();
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<WebTestDelegate> delegate = std::make_shared<WebTestDelegate>();
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UINavigationController> navigation;

    WebScreenTest()
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::UIWebView::setDefaultEngine(engine);
        auto& settings = platform::Settings::shared();
        settings.set("webHost", "www.corvil.com");
        settings.set("apiHost", "api.corvil.com");
        settings.set("webPort", "80");
        platform::AlertCenter::shared().clearHistory();
        platform::ProgressHUD::clearShownHUDs();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
    }
    // The order matters: alerts and screens are torn down while the virtual clock and
    // deterministic dispatch are still in place, so work they queue can still be run by settle().
    // Threaded dispatch and the default clock come back last.
    ~WebScreenTest() override
    {
        settle();
        // Loops rather than answering once, because several alerts may be stacked and an answer
        // may raise another.
        while (platform::AlertCenter::shared().topAlert())
            platform::AlertCenter::shared().answer(0);
        window->setRootViewController(nullptr);
        settle();
        for (const char* key : { "webHost", "apiHost", "webPort" })
            platform::Settings::shared().clear(key);
        platform::UIApplication::sharedApplication().reset();
        platform::UIWebView::setDefaultEngine(std::make_shared<platform::ScriptedWebEngine>());
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // ASSERT_TRUE returns from its own function, so a timeout is recorded as a failure but the
    // calling test carries on. Having it here also lets the destructor use it, where the macro
    // itself would not compile.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // Shows the screen as the root of a navigation stack in the window.
    void showInNavigation(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
    }

    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }
};

}
