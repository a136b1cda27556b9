// An input given the focus before it is shown (a screen focusing its field
// while its view loads) gets the keyboard when it comes into the window,
// once its screen has been given its room below the bars: a bar the screen
// lays on the keyboard then lands on it.
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace sprout::platform;

namespace {

// Focuses its text while loading and lays a 44-point bar on the keyboard
// from its view's height, as the editors do.
class FocusingEditor : public UIViewController {
public:
    std::shared_ptr<UITextView> text = UIView::make<UITextView>(CGRect(0, 0, 320, 100));
    std::shared_ptr<UIView> bar = UIView::make<UIView>(CGRect(0, 0, 320, 44));
    std::vector<double> heightsSeen;

    ~FocusingEditor() override { NotificationCenter::defaultCenter().removeObserver(this); }

protected:
    void viewDidLoad() override
    {
        view()->addSubview(text);
        view()->addSubview(bar);
        NotificationCenter::defaultCenter().addObserver(this, UIKeyboardWillShowNotification, [this](const Notification& note) {
            const double keyboard = keyboardFrameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey).height();
            heightsSeen.push_back(view()->bounds().height());
            bar->setFrame({ 0, view()->bounds().height() - keyboard - 44, 320, 44 });
        });
        text->becomeFirstResponder();
    }
};

}

TEST(FocusOutsideWindow, TheKeyboardComesWhenTheInputIsShownInItsRoom)
{
    UIKeyboard::reset();
    auto window = std::make_shared<UIWindow>();
    auto root = std::make_shared<UIViewController>();
    auto stack = UINavigationController::make(root);
    window->setRootViewController(stack);
    window->makeKeyAndVisible();

    auto editor = std::make_shared<FocusingEditor>();
    editor->view();
    EXPECT_TRUE(editor->text->isFirstResponder()) << "the focus is taken at once";
    EXPECT_FALSE(UIKeyboard::isVisible()) << "no keyboard for an input no one sees";

    stack->pushViewController(editor, false);
    ASSERT_TRUE(UIKeyboard::isVisible());
    const double room = editor->view()->bounds().height();
    EXPECT_EQ(editor->heightsSeen, std::vector<double> { room }) << "announced once, to the screen in its room";
    EXPECT_EQ(editor->bar->frame().origin.y, room - UIKeyboard::kSystemKeyboardHeight - 44);

    editor->text->resignFirstResponder();
    EXPECT_FALSE(UIKeyboard::isVisible());
    window->resignVisible();
    UIKeyboard::reset();
}
