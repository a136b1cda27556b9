// An input given the focus before it is shown (a screen focusing its field
// while its view loads) gets the keyboard when it comes into the window,
// once its screen has been given its room below the bars: a bar the screen
// lays on the keyboard then lands on it. An input shown beside the window's
// tree (a field as a navigation bar's title, an alert's field) takes the
// keyboard as one in the window does, and gives it up when it goes.
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/dump.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// A search screen: its search bar is the bar's title, and the bar's field
// takes the focus while the screen loads, so the keyboard is up when the
// screen opens.
class BarSearchScreen : public UIViewController {
public:
    std::shared_ptr<UISearchBar> bar = std::make_shared<UISearchBar>(CGRect(0, 0, 320, 44));
    std::shared_ptr<UITextField> field = bar->searchField();

protected:
    void viewDidLoad() override
    {
        bar->setPlaceholder(std::string("搜索"));
        navigationItem().titleView = bar;
        field->becomeFirstResponder();
    }
};

// Counts the keyboard's will-show and will-hide notifications.
struct KeyboardNotes {
    int shown { 0 };
    int hidden { 0 };
    KeyboardNotes()
    {
        auto& center = NotificationCenter::defaultCenter();
        center.addObserver(this, UIKeyboardWillShowNotification, [this](const Notification&) { ++shown; });
        center.addObserver(this, UIKeyboardWillHideNotification, [this](const Notification&) { ++hidden; });
    }
    KeyboardNotes(const KeyboardNotes&) = delete;
    KeyboardNotes& operator=(const KeyboardNotes&) = delete;
    ~KeyboardNotes() { NotificationCenter::defaultCenter().removeObserver(this); }
};

class FocusBesideWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIKeyboard::reset();
        root = std::make_shared<UIViewController>();
        stack = UINavigationController::make(root);
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        while (AlertCenter::shared().answer(0l)) {
        }
        if (auto responder = UIView::currentFirstResponder())
            responder->resignFirstResponder();
        window->resignVisible();
        UIKeyboard::reset();
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> stack;
};

}

TEST_F(FocusBesideWindow, ABarsFieldHasTheKeyboardWhileItsScreenIsShown)
{
    KeyboardNotes notes;
    auto search = std::make_shared<BarSearchScreen>();
    stack->pushViewController(search, true);
    ASSERT_TRUE(search->field->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible()) << "up as the screen opens";
    EXPECT_EQ(UIKeyboard::focusedInput(), search->field);
    EXPECT_EQ(notes.shown, 1) << "announced once";
    EXPECT_NE(dumpControllerChain().find("placeholder=\"搜索\" editing]"), std::string::npos) << dumpControllerChain();
    EXPECT_NE(dumpKeyboard().find("keyboard: (0,352,320,216) return=\"搜索\" for UITextField placeholder=\"搜索\""), std::string::npos)
        << dumpKeyboard();

    // Another screen covers it: the bar shows that screen's items now, and
    // the field no one sees gives the keyboard up.
    stack->pushViewController(std::make_shared<UIViewController>(), true);
    EXPECT_FALSE(search->field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(notes.hidden, 1);
    EXPECT_EQ(dumpKeyboard(), "");

    // Back on the search screen a tap on the field brings it again.
    stack->popViewControllerAnimated(true);
    ASSERT_TRUE(search->field->typeText("绘本"));
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_EQ(notes.shown, 2);

    // A bar hidden takes the field off screen too, and a field on a
    // hidden bar gets no keyboard.
    stack->setNavigationBarHidden(true);
    EXPECT_FALSE(search->field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    search->field->becomeFirstResponder();
    EXPECT_FALSE(UIKeyboard::isVisible());
}

TEST_F(FocusBesideWindow, AnAlertAskingForTextComesWithItsFieldFocusedAndTheKeyboardUp)
{
    KeyboardNotes notes;
    auto screenField = UIView::make<UITextField>(CGRect(20, 100, 200, 30));
    root->view()->addSubview(screenField);
    ASSERT_TRUE(screenField->typeText("a"));
    ASSERT_EQ(notes.shown, 1);

    auto alert = UIAlertView::make(std::string("增加班级"), std::string("增加一个【小班】, 请输入班级名称"), std::string("Cancel"));
    alert->addButtonWithTitle("确定");
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->show();
    auto field = alert->textFieldAtIndex(0);
    EXPECT_TRUE(field->isFirstResponder()) << "the focus moves to the alert's field";
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_EQ(UIKeyboard::focusedInput(), field);
    EXPECT_NE(alert->describe().find("field=\"\" editing"), std::string::npos) << alert->describe();
    ASSERT_TRUE(field->typeText("大一班"));
    EXPECT_EQ(notes.hidden, 0) << "handed from field to field, the keyboard stays";

    // A second alert over it takes its field off screen.
    auto note = UIAlertView::make(std::string("提示"), std::nullopt, std::string("好"));
    note->show();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(notes.hidden, 1);
    ASSERT_TRUE(AlertCenter::shared().answer("好"));

    ASSERT_TRUE(field->typeText("大二班"));
    EXPECT_TRUE(UIKeyboard::isVisible());
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    EXPECT_FALSE(UIKeyboard::isVisible()) << "the keyboard leaves with the alert";
    EXPECT_EQ(notes.hidden, 2);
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
