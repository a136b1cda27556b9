/*
 * Gives a screen its navigation-bar buttons and a tap that puts the keyboard away. The item makers
 * share installItem, which fills one side of the bar and hands back a bare button for them to
 * dress with an image or a title. Callbacks built here hold the screen weakly and do nothing once
 * it is gone, while an action passed in for a right item is stored just as the caller made it.
 */
#include "kit/view_controller_custom.h"

#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {

using namespace platform;

namespace {

constexpr double kItemWidth = 42;
constexpr double kItemHeight = 40;

// A clear 42 x 40 holder with a button of the same size, as a bar item.
std::shared_ptr<UIButton> installItem(std::vector<UIBarButtonItemPtr>& items, double space, UIControl::Action action)
{
    auto holder = std::make_shared<UIView>(CGRect(0, 0, kItemWidth, kItemHeight));
    holder->setBackgroundColor(UIColor::clearColor());
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(0, 0, kItemWidth, kItemHeight));
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    holder->addSubview(button);
    // The assignment replaces the whole side, so a second call leaves the newer item alone there.
    // The spacer stands before the holder in the list.
    items = { UIBarButtonItem::fixedSpace(space), UIBarButtonItem::withCustomView(holder) };
    return button;
}

// An action on the screen that does nothing once the screen is gone.
UIControl::Action onReceiver(UIViewController& receiver, void (*method)(UIViewController&))
{
    // The screen's own bar items end up owning this action, so a strong pointer here would form a
    // cycle and keep the screen alive.
    std::weak_ptr<UIViewController> weak = receiver.weak_from_this();
    return [weak, method](UIControl&) {
        if (auto screen = weak.lock())
            method(*screen);
    };
}

}

void UIViewControllerCustom::goBack(UIViewController& receiver)
{
    // A screen outside a navigation stack has nothing to pop, so the call does nothing.
    if (auto nav = receiver.navigationController())
        nav->popViewControllerAnimated(true);
}

void UIViewControllerCustom::createBackItem(UIViewController& receiver)
{
    auto button = installItem(receiver.navigationItem().leftBarButtonItems, -17, onReceiver(receiver, &goBack));
    button->setImage(UIImage::imageNamed("back_arrow"), UIControlStateNormal);
}

UIViewControllerCustom::ButtonPtr UIViewControllerCustom::createRightItemWithImage(UIViewController& receiver, UIImagePtr image,
    UIControl::Action action)
{
    // The action is not wrapped by onReceiver: a caller that captures its screen should capture it
    // weakly. Both right-item makers write the same list, so the later call wins.
    auto button = installItem(receiver.navigationItem().rightBarButtonItems, -12, std::move(action));
    button->setImage(std::move(image), UIControlStateNormal);
    return button;
}

UIViewControllerCustom::ButtonPtr UIViewControllerCustom::createRightItemWithTitle(UIViewController& receiver,
    const std::string& title, UIControl::Action action)
{
    auto button = installItem(receiver.navigationItem().rightBarButtonItems, -12, std::move(action));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    button->setTitleColor(UIColor::rgb(249, 101, 86), UIControlStateNormal);
    return button;
}

void UIViewControllerCustom::removeKeyboard(UIViewController& receiver)
{
    receiver.view()->endEditing(true);
}

void UIViewControllerCustom::addGestureForKeyboardDismiss(UIViewController& receiver)
{
    // The view will own the recognizer, hence the weak capture. Each call adds another recognizer,
    // so call this once per screen.
    std::weak_ptr<UIViewController> weak = receiver.weak_from_this();
    receiver.view()->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            removeKeyboard(*screen);
    }));
}

}
