/*
 * Styles navigation and tab bars and lets code turn one kind of stack.
 * RootNavigationViewController sets the look of its own bar when its view loads, while
 * MyUIAppearance changes the shared appearance objects. In the rotation-controlled stack, rotateTo
 * sets a one-time lock that the next shouldAutorotate uses up. The full-screen flag alone decides
 * the allowed orientations, and rotateTo does not change it, so callers set it separately.
 */
#include "app/common/navigation_controllers.h"

#include "app/common/app_image.h"

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>
#include <numbers>

namespace sprout {

std::shared_ptr<RootNavigationViewController> RootNavigationViewController::make(std::shared_ptr<platform::UIViewController> root)
{
    auto navigation = std::make_shared<RootNavigationViewController>();
    // A null root gives a stack with no screens instead of one holding a null entry.
    if (root)
        navigation->setViewControllers({ std::move(root) }, false);
    return navigation;
}

void RootNavigationViewController::viewDidLoad()
{
    platform::UINavigationController::viewDidLoad();
    const auto accent = kAccentColor;
    auto& bar = navigationBar();
    bar.backgroundImage = appImageNamed("navBar");
    bar.titleColor = accent;
    bar.titleFont = platform::UIFont { "Helvetica-Bold", 20 };
    bar.tintColor = accent;
}

void RotationControlledNavigationViewController::viewDidLoad()
{
    platform::UINavigationController::viewDidLoad();
    m_bLockOnce = false;
}

unsigned RotationControlledNavigationViewController::supportedInterfaceOrientations() const
{
    return m_isForceFullScreen ? platform::UIInterfaceOrientationMaskLandscape : platform::UIInterfaceOrientationMaskAllButUpsideDown;
}

bool RotationControlledNavigationViewController::shouldAutorotate()
{
    if (m_bLockOnce) {
        // Cleared by the question itself, so the first call after rotateTo answers false and the
        // next one true.
        m_bLockOnce = false;
        return false;
    }
    return true;
}

void RotationControlledNavigationViewController::rotateTo(UIInterfaceOrientation orientation)
{
    using namespace platform;
    auto& application = UIApplication::sharedApplication();
    // Read before the status bar is changed, since the angle below depends on the orientation
    // being left.
    UIInterfaceOrientation current = application.statusBarOrientation();
    // Set before the status bar turns, so that an autorotation question raised by that change is
    // already refused.
    m_bLockOnce = true;
    application.setStatusBarOrientation(orientation);

    constexpr double kQuarter = std::numbers::pi / 2;
    double angle = 0;
    if (orientation == UIInterfaceOrientationPortrait) {
        // The angle is relative to the current orientation, and opposite moves cancel out:
        // portrait to landscape right is +90 degrees and the way back is -90. Staying in the same
        // orientation gives 0.
        angle = current == UIInterfaceOrientationLandscapeRight ? -kQuarter : current == UIInterfaceOrientationLandscapeLeft ? kQuarter : 0;
    } else if (orientation == UIInterfaceOrientationLandscapeLeft) {
        angle = current == UIInterfaceOrientationPortraitUpsideDown ? kQuarter : current == UIInterfaceOrientationPortrait ? -kQuarter : 0;
    } else if (orientation == UIInterfaceOrientationLandscapeRight) {
        angle = current == UIInterfaceOrientationPortraitUpsideDown ? -kQuarter : current == UIInterfaceOrientationPortrait ? kQuarter : 0;
    }

    auto screen = UIScreen::mainScreen().bounds().size;
    // Sorting the sides makes the result independent of how the screen reports its bounds at this
    // moment: 390 x 844 and 844 x 390 both give 844 x 390 for landscape.
    double shorter = std::min(screen.width, screen.height);
    double longer = std::max(screen.width, screen.height);
    bool portrait = orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
    auto target = view();
    animateWithDuration(0.5, [target, angle, portrait, shorter, longer] {
        // The turn is added to the transform the view already has, which is why the angles above
        // are differences and not absolute positions.
        target->setTransform(angle == 0 ? target->transform() : target->transform().rotated(angle));
        target->setSize(portrait ? CGSize { shorter, longer } : CGSize { longer, shorter });
    });
}

void MyUIAppearance::setAppUIAppearance()
{
    using namespace platform;
    const auto nearWhite = UIColor { 0.99, 0.99, 0.99, 1 };
    // Taken by reference, so the assignments change the shared appearance itself; a copy would
    // leave it untouched.
    auto& navigation = UINavigationController::appearance();
    navigation.barTintColor = UIColor::whiteColor();
    navigation.backgroundImage = UIImage::imageWithColor(nearWhite, { 10, 64 }, 1);
    navigation.shadowImage = appImageNamed("nav_shadow");

    auto& tabs = UITabBarController::appearance();
    tabs.barTintColor = UIColor::whiteColor();
    UITabBarController::setAppearanceTintColor(UIColor::whiteColor());
    tabs.selectionIndicatorImage = appImageNamed("tab_selected_bg");
    tabs.backgroundImage = UIImage::imageWithColor(nearWhite, { 10, 49 }, 1);
    tabs.shadowImage = appImageNamed("tab_shadow");
}

}
