#pragma once

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <memory>
#include <string>

namespace sprout {

// The stack modally presented screens are wrapped in: the application's bar
// look (the "navBar" background, accent-coloured bold title and buttons),
// portrait only.
class RootNavigationViewController : public platform::UINavigationController {
public:
    static std::shared_ptr<RootNavigationViewController> make(std::shared_ptr<platform::UIViewController> root);
    std::string className() const override { return "RootNavigationViewController"; }

    bool shouldAutorotate() const { return true; }
    unsigned supportedInterfaceOrientations() const { return platform::UIInterfaceOrientationMaskPortrait; }
    bool shouldAutorotateToInterfaceOrientation(platform::UIInterfaceOrientation orientation) const
    {
        return orientation == platform::UIInterfaceOrientationPortrait;
    }

protected:
    void viewDidLoad() override;
};

// A stack that stays in portrait.
class PortraitNavigationController : public platform::UINavigationController {
public:
    std::string className() const override { return "PortraitNavigationController"; }
    bool shouldAutorotate() const { return true; }
    unsigned supportedInterfaceOrientations() const { return platform::UIInterfaceOrientationMaskPortrait; }
};

// A stack that can be turned to landscape by code (full-screen players):
// only landscape while forced full screen, else portrait and both
// landscapes. Right after rotateTo it refuses one autorotation, so the
// system does not turn it straight back.
class RotationControlledNavigationViewController : public platform::UINavigationController {
public:
    std::string className() const override { return "RotationControlledNavigationViewController"; }

    bool isForceFullScreen() const { return m_isForceFullScreen; }
    void setIsForceFullScreen(bool force) { m_isForceFullScreen = force; }

    // Turns the status bar and the view to the orientation in 0.5 s.
    void rotateTo(platform::UIInterfaceOrientation orientation);
    // Not const: the refusal after rotateTo is used up by asking.
    bool shouldAutorotate();
    unsigned supportedInterfaceOrientations() const;

protected:
    void viewDidLoad() override;

private:
    bool m_isForceFullScreen { false };
    bool m_bLockOnce { false };
};

// The application-wide bar look of navigation and tab bars (not applied at
// start-up; a screen that wants it calls it).
class MyUIAppearance {
public:
    static void setAppUIAppearance();
};

}
