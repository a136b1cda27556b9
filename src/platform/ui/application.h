#pragma once

#include "platform/ui/forward.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

// The object that owns the application's main window (the app delegate).
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};

enum class UIApplicationState { Active, Inactive, Background };

// Posted when the system runs short of memory: caches that can be rebuilt
// drop what they hold.
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

// Orientations as the platform numbers them, and the masks of supported
// orientations (1 << orientation).
enum UIInterfaceOrientation : int {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};
enum UIInterfaceOrientationMask : unsigned {
    UIInterfaceOrientationMaskPortrait = 1u << UIInterfaceOrientationPortrait,
    UIInterfaceOrientationMaskLandscapeLeft = 1u << UIInterfaceOrientationLandscapeLeft,
    UIInterfaceOrientationMaskLandscapeRight = 1u << UIInterfaceOrientationLandscapeRight,
    UIInterfaceOrientationMaskLandscape = UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight,
    UIInterfaceOrientationMaskAllButUpsideDown = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape,
};

// The application: its windows (in the order they were shown), the key
// window, the icon badge and the addresses it was asked to open. Main
// thread only.
class UIApplication {
public:
    static UIApplication& sharedApplication();

    std::shared_ptr<UIWindow> keyWindow() const { return m_keyWindow.lock(); }
    // Live windows that have been shown, oldest first.
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    std::shared_ptr<UIApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    long applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(long number) { m_badge = number < 0 ? 0 : number; }

    UIApplicationState applicationState() const { return m_state; }
    void setApplicationState(UIApplicationState state) { m_state = state; }

    // Records the address as opened and answers whether it could be: an
    // address is opened when it has a scheme and canOpenURL allows it.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // Schemes that open nothing on this device (apps not installed).
    void setUnavailableSchemes(std::vector<std::string> schemes) { m_unavailable = std::move(schemes); }
    const std::vector<std::string>& openedURLs() const { return m_opened; }

    // The controller on top of the key window: the last one presented, or
    // the top of a navigation stack, or a tab bar's selected controller.
    std::shared_ptr<UIViewController> topViewController() const;

    // The view that has the keyboard now, or null.
    std::shared_ptr<UIView> firstResponder() const;

    // The status bar over the screen.
    // The status bar's height, which screens keep clear of.
    static constexpr double kStatusBarHeight = 20;
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }

    UIInterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(UIInterfaceOrientation orientation) { m_statusBarOrientation = orientation; }

    // Local notifications waiting to be delivered.
    void scheduleLocalNotification(std::string body) { m_localNotifications.push_back(std::move(body)); }
    const std::vector<std::string>& scheduledLocalNotifications() const { return m_localNotifications; }
    void cancelAllLocalNotifications() { m_localNotifications.clear(); }

    // Registration for system pushes: the notification types the user was
    // asked for (badge 1, sound 2, alert 4) and whether a device token was
    // requested. The system's answer comes back through the delegate.
    void registerUserNotificationSettings(unsigned types) { m_notificationTypes = types; }
    unsigned registeredNotificationTypes() const { return m_notificationTypes; }
    void registerForRemoteNotifications() { m_remoteRegistrationRequested = true; }
    bool isRegisteredForRemoteNotifications() const { return m_remoteRegistrationRequested; }

    // Forgets windows, badge and opened addresses and lowers the keyboard
    // (between scripted runs).
    void reset();

private:
    friend class UIWindow;
    void windowBecameVisible(const std::shared_ptr<UIWindow>& window);
    void windowBecameKey(const std::shared_ptr<UIWindow>& window);
    void windowGone(const UIWindow* window);

    std::vector<std::weak_ptr<UIWindow>> m_windows;
    std::weak_ptr<UIWindow> m_keyWindow;
    std::weak_ptr<UIApplicationDelegate> m_delegate;
    long m_badge { 0 };
    UIApplicationState m_state { UIApplicationState::Active };
    std::vector<std::string> m_opened;
    std::vector<std::string> m_unavailable;
    bool m_statusBarHidden { false };
    UIInterfaceOrientation m_statusBarOrientation { UIInterfaceOrientationPortrait };
    std::vector<std::string> m_localNotifications;
    unsigned m_notificationTypes { 0 };
    bool m_remoteRegistrationRequested { false };
};

// The controller on top of the given one (presented, navigation top, tab).
std::shared_ptr<UIViewController> topViewControllerFrom(std::shared_ptr<UIViewController> controller);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIApplication;
using platform::UIApplicationState;
using platform::UIInterfaceOrientation;
}
