#include "platform/ui/dump.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace sprout::platform {

namespace {

void dumpInto(std::string& out, const UIView& view, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += view.describe();
    out += '\n';
    for (const auto& sub : view.subviews())
        dumpInto(out, *sub, depth + 1);
}

void findInto(std::vector<std::shared_ptr<UIView>>& found, const std::shared_ptr<UIView>& view,
    const std::function<bool(const UIView&)>& predicate)
{
    if (predicate(*view))
        found.push_back(view);
    for (const auto& sub : view->subviews())
        findInto(found, sub, predicate);
}

std::string describeItems(const std::vector<UIBarButtonItemPtr>& items)
{
    std::string text;
    for (const auto& item : items)
        text += " " + item->describe();
    return text;
}

void dumpControllers(std::string& out, std::shared_ptr<UIViewController> controller, int depth)
{
    while (controller) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += controller->describe();
        const auto& nav = controller->navigationItem();
        if (nav.titleView && !nav.titleView->displayedText().empty())
            out += " title-view=\"" + nav.titleView->displayedText() + "\"";
        if (!nav.leftBarButtonItems.empty())
            out += " left:" + describeItems(nav.leftBarButtonItems);
        if (!nav.rightBarButtonItems.empty())
            out += " right:" + describeItems(nav.rightBarButtonItems);
        out += '\n';
        ++depth;
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            out.append(static_cast<size_t>(depth) * 2, ' ');
            out += "stack: " + std::to_string(stack->viewControllers().size()) + "\n";
            controller = stack->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else {
            controller = nullptr;
        }
    }
}

}

std::string dumpViewHierarchy(const std::shared_ptr<UIView>& view)
{
    std::string out;
    if (view)
        dumpInto(out, *view, 0);
    return out;
}

std::string dumpScreen()
{
    std::string out;
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return "(no window)\n";
    window->layoutIfNeeded();
    out += "controllers:\n";
    for (auto controller = window->rootViewController(); controller; controller = controller->presentedViewController()) {
        dumpControllers(out, controller, 1);
        if (controller->presentedViewController())
            out += "  presents:\n";
    }
    out += "views:\n";
    dumpInto(out, *window, 1);
    auto alerts = AlertCenter::shared().visibleAlerts();
    if (!alerts.empty()) {
        out += "alerts:\n";
        for (const auto& alert : alerts)
            out += "  " + alert->describe() + "\n";
    }
    return out;
}

std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate)
{
    std::vector<std::shared_ptr<UIView>> found;
    if (root)
        findInto(found, root, predicate);
    return found;
}

std::shared_ptr<UIView> findViewWithText(const std::shared_ptr<UIView>& root, const std::string& text)
{
    auto found = findViews(root, [&text](const UIView& v) { return v.displayedText() == text && !text.empty(); });
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<UIView> findViewWithIdentifier(const std::shared_ptr<UIView>& root, const std::string& identifier)
{
    auto found = findViews(root, [&identifier](const UIView& v) { return v.accessibilityIdentifier() == identifier; });
    return found.empty() ? nullptr : found.front();
}

}
