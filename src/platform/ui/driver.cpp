#include "platform/ui/driver.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace sprout::platform {

namespace {

// Views on screen in drawing order, the last drawn first.
std::vector<std::shared_ptr<UIView>> onScreen(const std::function<bool(const UIView&)>& predicate)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    // A person sees the screen after its layout pass.
    if (window)
        window->layoutIfNeeded();
    auto found = findViews(window, [&predicate](const UIView& v) { return predicate(v) && !v.isHidden(); });
    std::erase_if(found, [](const auto& v) {
        for (auto p = v->superview(); p; p = p->superview())
            if (p->isHidden())
                return true;
        return false;
    });
    return { found.rbegin(), found.rend() };
}

}

std::shared_ptr<UIView> visibleViewWithText(const std::string& text)
{
    auto found = onScreen([&text](const UIView& v) { return !text.empty() && v.displayedText() == text; });
    return found.empty() ? nullptr : found.front();
}

bool tapText(const std::string& text)
{
    auto view = visibleViewWithText(text);
    return view && view->tap();
}

bool typeInto(const std::string& field, const std::string& text)
{
    auto found = onScreen([&field](const UIView& v) {
        auto f = dynamic_cast<const UITextField*>(&v);
        return f && (f->placeholder() == field || f->accessibilityIdentifier() == field || (!field.empty() && f->text() == field));
    });
    return !found.empty() && std::static_pointer_cast<UITextField>(found.front())->typeText(text);
}

bool answerAlert(const std::string& buttonTitle)
{
    return AlertCenter::shared().answer(buttonTitle);
}

bool tapNavigationItem(bool left, const std::string& text)
{
    auto top = UIApplication::sharedApplication().topViewController();
    if (!top)
        return false;
    const auto& items = left ? top->navigationItem().leftBarButtonItems : top->navigationItem().rightBarButtonItems;
    for (const auto& item : items) {
        if (item->systemItem())
            continue;
        std::string shown = item->describe();
        if (text.empty() || shown == "[" + text + "]")
            return item->tap();
    }
    return false;
}

}
