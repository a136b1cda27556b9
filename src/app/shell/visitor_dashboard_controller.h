#pragma once

#include "service/cloud_manager_delegate.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"

#include <memory>
#include <string>

namespace sprout {

// The tab bar of a person without an account: growth-record shows,
// Discover and Me. It signs the device in anonymously when it loads, leads
// the Me tab to sign-in, and raises the update prompts of the version check.
// Main thread.
class VisitorDashBoardController : public platform::UITabBarController,
                                   public platform::UITabBarControllerDelegate,
                                   public CloudManagerDelegate {
public:
    VisitorDashBoardController() = default;
    ~VisitorDashBoardController() override;

    std::string className() const override { return "VisitorDashBoardController"; }

    // The last tab that stayed selected.
    size_t currentIndex() const { return m_currentIndex; }
    const std::shared_ptr<platform::CustomAlertView>& promptAlert() const { return m_newMateAlert; }

    // Sends the anonymous sign-in; its outcome is not read.
    void visitorLogin();
    void initTabViewControllers();
    // Presents the sign-in screen.
    void jumpRegisterVC();

    bool shouldSelectViewController(platform::UITabBarController&, const std::shared_ptr<platform::UIViewController>&) override;
    void didSelectViewController(platform::UITabBarController&, const std::shared_ptr<platform::UIViewController>&) override;
    void didCheckNewVersion(const std::shared_ptr<VersionInfo>& version, const CMErrorPtr& error) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UINavigationController> m_babyShowTabVC;
    std::shared_ptr<platform::UINavigationController> m_discoverTabVC;
    std::shared_ptr<platform::UIViewController> m_settingTabVC;
    size_t m_currentIndex { 0 };
    std::shared_ptr<platform::CustomAlertView> m_newMateAlert;
};

}
