// The terminal's commands on a small screen built in the test: what each
// does, and that a command that cannot be done says why and changes nothing.
#include "terminal/command_interpreter.h"
#include "terminal/screen_text.h"

#include "core/helpers/screen_registry.h"

#include "app/common/emoji/emoji_keyboard.h"
#include "app/common/share/action_sheet_view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"
#include "kit/alert_builders.h"

#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/icon_button_panel.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/application.h"
#include "platform/ui/attributed_label.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/static_table_data_source.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using namespace platform;

// A screen with a working button, a disabled one, a hidden one and a field.
class FormScreen : public UIViewController {
public:
    // The three buttons all count into this one number, so a tap that got through to the disabled
    // or the hidden button would show here just as one on the enabled button does.
    int saves { 0 };
    // Null until viewDidLoad has run. Tests can read the form's field straight away because SetUp
    // has already put the form on screen in the key window; a FormScreen made by a registered
    // scene has its field only once its own view has loaded.
    std::shared_ptr<UITextField> phone;

    std::string className() const override { return "FormScreen"; }

protected:
    // The order of adding decides the numbers the tests type: the field comes first and is [1],
    // the enabled button is [2]. The disabled and the hidden button get no number, so a view added
    // here ahead of these would shift the numbers in many command lines below.
    void viewDidLoad() override
    {
        phone = UIView::make<UITextField>(CGRect(20, 40, 280, 40));
        phone->setPlaceholder("手机号");
        view()->addSubview(phone);
        // All three buttons are given the same frame, so the disabled and the hidden one are added
        // at the very place of the enabled one. A tap on 保存 has to reach the enabled button
        // although the two others come after it in the view.
        auto add = [this](const char* title, bool enabled, bool hidden) {
            auto button = UIView::make<UIButton>(CGRect(20, 100, 280, 44));
            button->setTitle(title, UIControlStateNormal);
            button->setEnabled(enabled);
            button->setHidden(hidden);
            button->addTarget([this](UIControl&) { ++saves; }, UIControlEventTouchUpInside);
            view()->addSubview(button);
        };
        add("保存", true, false);
        add("提交", false, false);
        add("隐藏", true, true);
    }
};

// Builds the same small app for each test: a window whose root is a tab bar controller with two
// tabs, the first a stack with the form at its bottom, the second a stack with an empty screen.
// Tests send command lines through run and then look at the controllers and views kept here, so
// what a command says can be compared with what it did.
class CommandInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The objects are put together from the inside out and the window is shown last. The
        // interpreter is handed none of them, as execute takes only the line, so the window has to
        // be key and visible before a command can find the form.
        form = std::make_shared<FormScreen>();
        stack = UINavigationController::make(form);
        stack->tabBarItem().title = "表单";
        // A tab's title may also stand on the root of its stack.
        auto other = std::make_shared<UIViewController>();
        other->tabBarItem().title = "我的";
        tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({ stack, UINavigationController::make(other) });
        window = std::make_shared<UIWindow>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Alerts are kept in one place for the whole process, so each one still shown is answered
        // with its first button until none is left. This runs after the test body's own variables
        // are gone: an alert whose handler writes to them by reference has to be answered within
        // the test.
        while (AlertCenter::shared().topAlert())
            AlertCenter::shared().answer(0);
        // A field typed into keeps the keyboard up, which would lie over
        // the next test's screen.
        UIKeyboard::reset();
        RunLoop::main().resetForTesting();
    }

    CommandOutcome run(const std::string& line) { return interpreter.execute(line); }

    // Members are destroyed from the last to the first, so the window goes before the controllers
    // it shows and the interpreter goes last.
    CommandInterpreter interpreter;
    std::shared_ptr<FormScreen> form;
    std::shared_ptr<UINavigationController> stack;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<UIWindow> window;
};

// Checks the numbering from both sides: the list of targets has to hold exactly the field and the
// enabled button, and the written screen has to carry [1] and [2] but no [3]. An alert shown
// afterwards gets a section of its own in the text.
TEST_F(CommandInterpreterTest, TheScreenNumbersWhatCanBeTappedOrTyped)
{
    auto targets = screenTargets();
    std::vector<std::string> lines;
    for (const auto& target : targets)
        lines.push_back(describeTarget(target));
    EXPECT_EQ(lines, (std::vector<std::string> { "[1] UITextField placeholder \"手机号\" text \"\"", "[2] UIButton \"保存\"" }))
        << "the disabled and the hidden button are left out";
    std::string screen = renderScreen(targets);
    EXPECT_NE(screen.find("FormScreen"), std::string::npos) << screen;
    EXPECT_NE(screen.find("views:\n  UIWindow"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[1] UITextField"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[2] UIButton"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[3]"), std::string::npos) << screen;

    auto alert = UIAlertView::make("提示", "确定删除？", "取消");
    alert->show();
    // The targets are gathered afresh because the alert came after the first list was made; the
    // earlier list describes the screen without it. The alert is left up for TearDown to answer.
    screen = renderScreen(screenTargets());
    EXPECT_NE(screen.find("alerts:\n  UIAlertView \"提示\""), std::string::npos) << screen;
}

// One walk through the commands that succeed, each step starting from what the last one left: the
// field's text, the count of saves, the selected tab and the depth of the stack carry on from
// block to block. A step put in between has to leave these as it found them.
TEST_F(CommandInterpreterTest, ActionsThatCanBeDoneChangeTheScreen)
{
    EXPECT_TRUE(run("type 手机号 13800000001").done);
    EXPECT_EQ(form->phone->text(), "13800000001");
    // Typing into a field that already holds text replaces it: 13800000001 gives way to 139 0000
    // rather than growing by it. A text view differs, since there new text joins what is already
    // in it, as the test of erase shows.
    EXPECT_TRUE(run("y 1 \"139 0000\"").done);
    EXPECT_EQ(form->phone->text(), "139 0000") << "by number; quotes keep the space";

    EXPECT_TRUE(run("tap 保存").done);
    EXPECT_TRUE(run("t 2").done);
    EXPECT_EQ(form->saves, 2);

    // Tabs are counted from 1 in a command and from 0 in selectedIndex, so "tb 1" has to give
    // index 0. The step back to the first tab also matters for what follows, because the next
    // screen is opened on the selected tab's stack.
    EXPECT_TRUE(run("tab 我的").done);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(run("tb 1").done);
    EXPECT_EQ(tabs->selectedIndex(), 0u);

    // Opening a scene nobody registered still counts as done: a placeholder is pushed and the
    // message says so. The stack therefore grows from 1 to 2, and the placeholder's description
    // names the scene that was asked for.
    CommandOutcome opened = run("open Demo 没有人做的页面");
    EXPECT_TRUE(opened.done);
    EXPECT_EQ(opened.message, "no screen is registered for Demo/没有人做的页面 yet: its placeholder stands in");
    ASSERT_EQ(stack->viewControllers().size(), 2u) << "pushed on the selected tab's stack";
    EXPECT_NE(stack->topViewController()->describe().find("scene=Demo/没有人做的页面"), std::string::npos);
    EXPECT_TRUE(run("back").done);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    // The registry is shared by the whole process, so the scene is taken out again once it has
    // been opened. The screen already made from it stays on the stack until the "b" that follows.
    StoryboardRegistry::shared().registerScene("Demo", "built", [] { return std::make_shared<FormScreen>(); });
    opened = run("o Demo built");
    EXPECT_TRUE(opened.done);
    EXPECT_EQ(opened.message, "") << "a registered scene needs no note";
    EXPECT_EQ(stack->topViewController()->className(), "FormScreen");
    StoryboardRegistry::shared().unregisterScene("Demo", "built");
    EXPECT_TRUE(run("b").done);

    // The cancel button given to make has index 0 and buttons added later follow it, so 删除 has
    // index 1. That is the value dismissedIndex has to give after "alert 删除".
    auto alert = UIAlertView::make("提示", "确定删除？", "取消");
    alert->addButtonWithTitle("删除");
    alert->show();
    CommandOutcome covered = run("tap 保存");
    EXPECT_FALSE(covered.done) << "the alert takes every touch";
    EXPECT_EQ(covered.message, "tap is refused: the alert \"提示\" is on top and takes every touch; answer it first (alert 取消|删除)");
    EXPECT_FALSE(run("type 1 x").done);
    EXPECT_EQ(form->saves, 2);
    EXPECT_TRUE(run("alert 删除").done);
    EXPECT_EQ(alert->dismissedIndex(), 1);
    alert = UIAlertView::make("提示", "再来一次？", "取消");
    alert->show();
    EXPECT_TRUE(run("tap 取消").done) << "a tap on the alert's button answers it";
    EXPECT_EQ(alert->dismissedIndex(), 0);
    alert = UIAlertView::make("验证", "请输入密码", "取消");
    alert->setAlertViewStyle(UIAlertViewStyle::SecureTextInput);
    alert->show();
    // With an alert up, a field's number counts the alert's own fields, so 1 here means its
    // password field and not the form's [1]. The field 2 tried next does not exist, and the text
    // must not fall through to the form.
    EXPECT_TRUE(run("type 1 abc123").done) << "the alert's own field";
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "abc123");
    EXPECT_FALSE(run("type 2 x").done);
    EXPECT_EQ(form->phone->text(), "139 0000") << "the field under the alert is untouched";
    EXPECT_TRUE(run("a 取消").done);
    // The cancel button is set after 拍照 was added and takes the next index, 1. The command counts
    // from 1, so "sheet 2" has to dismiss the sheet with index 1.
    auto sheet = UIActionSheet::make("操作");
    sheet->addButtonWithTitle("拍照");
    sheet->setCancelButtonWithTitle("取消");
    sheet->showInView(form->view());
    EXPECT_TRUE(run("sheet 2").done) << "by number from 1";
    EXPECT_EQ(sheet->dismissedIndex(), 1);
}

// Follows values from the command line into a screen by two ways: a scene from a storyboard is
// given them key by key, a screen made in code gets them all as one JSON object handed to its
// maker. A name with no maker is shown as a placeholder.
TEST_F(CommandInterpreterTest, OpenedScreensTakeTheValuesTheirOpenerWouldSet)
{
    // KEY=TEXT gives text (a phone number stays one), KEY:=JSON a value.
    ASSERT_TRUE(run("open Demo 没有人做的页面 tempUserId:=7001 account=13900000011 on:=true name=小明 "
                    "\"child:={\\\"id\\\":301}\"").done);
    auto scene = stack->topViewController();
    EXPECT_EQ(scene->valueForKey("tempUserId"), nlohmann::json(7001));
    EXPECT_EQ(scene->valueForKey("account"), nlohmann::json("13900000011"));
    EXPECT_EQ(scene->valueForKey("on"), nlohmann::json(true));
    EXPECT_EQ(scene->valueForKey("name"), nlohmann::json("小明"));
    // The word went through two readings. Splitting the line took off the outer quotes and the
    // backslashes, leaving child:={"id":301}; only then was the part after := read as JSON.
    // Without the backslashes the inner quotes would have been taken as ends of the quoted text.
    EXPECT_EQ(scene->valueForKey("child"), nlohmann::json({ { "id", 301 } }));
    EXPECT_TRUE(run("back").done);

    // A screen made in code gets its arguments from its maker.
    nlohmann::json given;
    ScreenRegistry::shared().registerScreen("DemoScreen", [&given](const nlohmann::json& arguments) {
        given = arguments;
        return std::make_shared<FormScreen>();
    });
    CommandOutcome shown = run("sw DemoScreen tempUserId:=7001 account=\"139 0000\"");
    // Taken out at once, before the assertion that may leave the test early, because the maker
    // writes to the local variable given by reference and must not stay in the shared registry
    // after that variable is gone.
    ScreenRegistry::shared().unregisterScreen("DemoScreen");
    ASSERT_TRUE(shown.done);
    EXPECT_EQ(shown.message, "");
    EXPECT_EQ(stack->topViewController()->className(), "FormScreen");
    // The whole object is compared, so a key the interpreter added by itself would fail the test
    // too. The quotes began in the middle of the word, after account=, and still kept its space.
    EXPECT_EQ(given, nlohmann::json({ { "tempUserId", 7001 }, { "account", "139 0000" } }));
    EXPECT_TRUE(run("back").done);
    shown = run("show NobodysScreen id=1");
    ASSERT_TRUE(shown.done);
    EXPECT_EQ(shown.message, "no screen is registered as NobodysScreen yet: its placeholder stands in");
}

// Goes through an alert that asks for text, from typing to its handler, and then an alert of the
// custom kind. In both the form beneath must keep its empty field, however the commands name their
// target.
TEST_F(CommandInterpreterTest, ABlockAlertAskingForTextTakesItAndItsHandlerReadsIt)
{
    // Gives the key Cancel its Chinese text, which localizedString then returns for the alert's
    // first button. The written screen is compared with 取消, so without this entry that comparison
    // would depend on strings loaded elsewhere.
    setLocalizedStrings({ { "Cancel", "取消" } });
    // Left unset until the handler runs with index 1, which tells an alert that was cancelled or
    // not answered apart from one confirmed with an empty text.
    std::optional<std::string> added;
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("增加班级", "增加一个【小班】, 请输入班级名称", UIAlertViewStyle::PlainTextInput,
        localizedString("Cancel"), { "确定" }, [&](UIAlertView& alert, long index) {
            if (index == 1)
                added = alert.textFieldAtIndex(0)->text();
        });
    // The alert has one field, so 2 is refused although the form has a [2] of its own. The message
    // speaks of the alert's fields, which shows that the number was not looked up on the screen
    // beneath.
    CommandOutcome refused = run("type 2 大一班");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "the alert has no field \"2\" that takes this text (its fields count from 1)");
    EXPECT_TRUE(run("type 1 大一班").done);
    std::string screen = renderScreen(screenTargets());
    EXPECT_NE(screen.find("UIAlertView \"增加班级\" [取消 (cancel)] [确定] message=\"增加一个【小班】, 请输入班级名称\" field=\"大一班\""),
        std::string::npos)
        << screen;
    // The handler reads the text from the alert while it is being answered, so the typed text has
    // to last until the handler has run. 确定 has index 1, the only index for which the handler
    // keeps the text.
    EXPECT_TRUE(run("alert 确定").done);
    EXPECT_EQ(added, "大一班");
    EXPECT_EQ(form->phone->text(), "") << "the screen under the alert took nothing";

    std::optional<std::pair<bool, long>> chosen;
    auto custom = CustomAlertView::make("提示", "确定删除该班级【大一班】吗?", "取消", "确定",
        [&](bool cancelled, long index) { chosen = { cancelled, index }; });
    custom->show();
    EXPECT_FALSE(run("tap 保存").done) << "a custom alert takes every touch too";
    EXPECT_FALSE(run("type 1 x").done);
    // Answered by number, counted from 1: button 2 is 确定, which reaches the handler as not
    // cancelled with index 1. The earlier "type 1 x" failed because this alert shows no field to
    // type into.
    EXPECT_TRUE(run("alert 2").done);
    EXPECT_EQ(chosen, (std::pair<bool, long> { false, 1 }));
}

// A list of thirty rows that counts what a finger does to it: rows chosen,
// pulls and loads.
class ListScreen : public UIViewController, public UITableViewDelegate {
public:
    // Null until the view is loaded. A list placed in a tab that has not been chosen yet has no
    // table, so code that reads the table's offset has to ask isViewLoaded first.
    std::shared_ptr<UITableView> table;
    std::shared_ptr<StaticTableDataSource> rows = std::make_shared<StaticTableDataSource>();
    int chosen { 0 };
    int refreshes { 0 };
    int loads { 0 };

    std::string className() const override { return "ListScreen"; }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override { ++chosen; }

protected:
    void viewDidLoad() override
    {
        table = UIView::make<UITableView>(CGRect(0, 0, 320, 480));
        std::vector<std::shared_ptr<UITableViewCell>> cells;
        for (int i = 0; i < 30; ++i) {
            auto cell = std::make_shared<UITableViewCell>();
            cell->textLabel()->setText("第" + std::to_string(i) + "行");
            cells.push_back(cell);
        }
        rows->addSection(cells);
        table->setDataSource(rows);
        // shared_from_this needs the screen to be held by a shared_ptr already, so a ListScreen
        // has to be made with make_shared, and the wiring belongs here rather than in a
        // constructor. The cast crosses from the view controller side of the class to its delegate
        // side.
        table->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(shared_from_this()));
        // The header's and the footer's block only count; neither tells the table that its refresh
        // or load is over. A test therefore reads how often the gesture was taken, not the outcome
        // of a load.
        table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([this] { ++refreshes; }));
        table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([this] { ++loads; }));
        view()->addSubview(table);
    }
};

// As a phone does, an alert or sheet on top takes every touch: each command
// that would reach the screen, its bars, its tabs or the way to another
// screen is refused in one line naming the alert and its answers, and
// nothing under it moves; looking, waiting and the system's own events
// pass. Answered, the same touches reach the screen again.
TEST_F(CommandInterpreterTest, AnAlertOnTopRefusesEveryTouchUnderIt)
{
    // Kept by the test as well as by its tab, so the counts can be read while the list has not
    // been on screen. Setting the view controllers again puts this list in the place of the empty
    // second tab.
    auto list = std::make_shared<ListScreen>();
    tabs->setViewControllers({ stack, UINavigationController::make(list) });
    StoryboardRegistry::shared().registerScene("Demo", "built", [] { return std::make_shared<FormScreen>(); });
    // The extra screen gives "back" something it could really do. On the first screen of a tab the
    // command would be refused for want of a way back, and the refusal because of the alert would
    // prove less.
    ASSERT_TRUE(run("open Demo built").done);
    ASSERT_TRUE(run("type 手机号 139").done);
    auto pushed = std::static_pointer_cast<FormScreen>(stack->topViewController());
    ScreenRegistry::shared().registerScreen("DemoScreen", [](const nlohmann::json&) { return std::make_shared<FormScreen>(); });

    // Everything a command in the list could move, in one value that is compared before and after:
    // the tab, the depth of the stack, the pushed form's saves and text, and the list's offset and
    // counts. A new kind of command needs its effect added here or a leak would go unnoticed.
    struct Shown {
        size_t tab;
        size_t depth;
        int saves;
        std::string phone;
        double offset;
        int chosen, refreshes, loads;
        bool operator==(const Shown&) const = default;
    };
    auto shown = [&] {
        // The list's tab has not been chosen while the alerts are tried, so its table may not
        // exist yet. The offset counts as 0 until the view is loaded, and asking isViewLoaded
        // avoids reading through a null table.
        return Shown { tabs->selectedIndex(), stack->viewControllers().size(), pushed->saves, pushed->phone->text(),
            list->isViewLoaded() ? list->table->contentOffset().y : 0, list->chosen, list->refreshes, list->loads };
    };
    // The reminder a signed-in account meets on its dashboard, and a sheet.
    auto reminder = [] {
        auto alert = CustomAlertView::make("提示", "亲，你的孩子还没有头像", "以后再说", "立即设置");
        alert->show();
        return std::shared_ptr<AlertBase>(alert);
    };
    auto sheet = [this] {
        auto choices = UIActionSheet::make(std::nullopt);
        choices->addButtonWithTitle("拍照");
        choices->setCancelButtonWithTitle("取消");
        choices->showInView(form->view());
        return std::shared_ptr<AlertBase>(choices);
    };
    // Long and short names are mixed, and some lines could not work here even without an alert,
    // such as "date today" with no date picker or "wheel 1" with no wheels. They still have to get
    // the alert's message, so the check for an alert has to come before any look at what the
    // screen offers.
    const char* const touches[] = { "tab 2", "tb 我的", "tab 1", "back", "b", "tap 保存", "t 2", "type 手机号 x", "y 1 x",
        "erase 手机号", "erase 1 1", "row 0", "rw 第3行", "scroll end", "scroll down", "sc up 100", "swipe left",
        "pull", "index A", "swipe-delete 0", "wheel 1", "date today", "emoji", "long-press 保存", "lp 2", "return",
        "hold 保存 1", "link http://a.test", "open Demo built", "show DemoScreen", "web /app/x", "pick cancel" };
    // A way of showing something on top, with the part of the refusal that follows the command's
    // name. The alert is named by its title, while the sheet, made without one, is called just an
    // action sheet; the answers in brackets start with the command that takes them, alert or
    // sheet.
    struct Cover {
        std::function<std::shared_ptr<AlertBase>()> show;
        std::string says;
    };
    const Cover covers[] = {
        { reminder, " is refused: the alert \"提示\" is on top and takes every touch; answer it first (alert 以后再说|立即设置)" },
        { sheet, " is refused: an action sheet is on top and takes every touch; answer it first (sheet 拍照|取消)" },
    };
    for (const Cover& cover : covers) {
        auto alert = cover.show();
        for (const std::string line : touches) {
            // Taken anew for each line, so a failure points at the very command that moved
            // something and not at all those after it.
            const Shown before = shown();
            CommandOutcome outcome = run(line);
            EXPECT_FALSE(outcome.done) << line;
            EXPECT_NE(outcome.message.find(cover.says), std::string::npos) << line << ": " << outcome.message;
            EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one line: " << line;
            EXPECT_TRUE(before == shown()) << "nothing under the alert moved: " << line;
            EXPECT_EQ(AlertCenter::shared().topAlert(), alert) << "the alert is still on top: " << line;
        }
        for (const char* line : { "wait 0", "screen", "reload", "memory-warning", "help" })
            EXPECT_TRUE(run(line).done) << line << " passes under the alert";
        EXPECT_EQ(AlertCenter::shared().topAlert(), alert);
        // Index 0 is 以后再说 on the reminder and 拍照 on the sheet. Each cover has to be gone before
        // the next is shown, as the check of topAlert expects the one shown in that round.
        ASSERT_TRUE(AlertCenter::shared().answer(0));
    }
    // A refusal names the command by its long name, however it was typed.
    reminder();
    EXPECT_EQ(run("tb 2").message,
        "tab is refused: the alert \"提示\" is on top and takes every touch; answer it first (alert 以后再说|立即设置)");
    EXPECT_EQ(run("type 手机号 x").message,
        "type is refused: the alert \"提示\" is on top and takes every touch; answer it first (alert 以后再说|立即设置)");
    ASSERT_TRUE(run("alert 以后再说").done);

    // With the alert answered the same touches reach the screen.
    const Shown start = shown();
    // The touches refused above are now made one after the other, and each has to have its effect:
    // one more save, the stack back to its root, the second tab, a row chosen and the end of the
    // list reached.
    ASSERT_TRUE(run("tap 保存").done);
    EXPECT_EQ(pushed->saves, start.saves + 1);
    ASSERT_TRUE(run("back").done);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    ASSERT_TRUE(run("tab 2").done);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // The rows read 第0行 to 第29行, so this text belongs to one row alone: 第13行 and 第23行 do not
    // contain 第3行. The tab was chosen just before, which is what brings the list on screen for the
    // row to be found.
    ASSERT_TRUE(run("row 第3行").done);
    EXPECT_EQ(list->chosen, 1);
    ASSERT_TRUE(run("scroll end").done);
    EXPECT_EQ(list->loads, 1);
    StoryboardRegistry::shared().unregisterScene("Demo", "built");
    ScreenRegistry::shared().unregisterScreen("DemoScreen");
}

// A layer over the whole window (a first-use guide, a popover's dimming
// layer) takes the touches meant for the screen's bars and tabs too, which
// are tapped by their items rather than found under the finger: tab, back
// and a bar item's tap are refused naming it, a tap on it reaches it, and
// once it is gone the bars and tabs take touches again.
TEST_F(CommandInterpreterTest, ALayerOverTheWindowTakesTheTouchesMeantForTheBarsAndTabs)
{
    StoryboardRegistry::shared().registerScene("Demo", "built", [] { return std::make_shared<FormScreen>(); });
    ASSERT_TRUE(run("open Demo built").done);
    StoryboardRegistry::shared().unregisterScene("Demo", "built");
    int edits = 0;
    stack->topViewController()->navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("编辑", [&edits](UIControl&) { ++edits; }));
    // As large as the window and added to it after the root view, so it lies over the bars and
    // tabs as well as over the screen.
    auto guide = UIView::make<UIView>(window->bounds());
    guide->setBackgroundColor(UIColor::white(0, 0.5));
    // The guide owns its onTap, so a shared_ptr captured in it would make the guide keep itself
    // alive. The weak one breaks that circle, and locking it holds the guide for the length of the
    // call while it is taken out of its parent.
    std::weak_ptr<UIView> weak = guide;
    guide->onTap = [weak] {
        if (auto held = weak.lock())
            held->removeFromSuperview();
    };
    window->addSubview(guide);

    const std::string says = " is refused: UIView lies over the screen and takes every touch (tap it or what it shows first)";
    struct Case {
        const char* line;
        std::string message;
    };
    // Each line has a target that exists and would work without the guide: a second tab, a pushed
    // screen to leave, a bar item with a handler. So the refusals can come only from the layer,
    // and "tb" is reported by its long name.
    const Case cases[] = {
        { "tab 2", "tab" + says },
        { "tb 我的", "tab" + says },
        { "back", "back" + says },
        { "tap 编辑", "tap" + says },
    };
    for (const Case& c : cases) {
        CommandOutcome outcome = run(c.line);
        EXPECT_FALSE(outcome.done) << c.line;
        EXPECT_EQ(outcome.message, c.message) << c.line;
    }
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(edits, 0);

    // The form's field was [1] before. With the guide over everything the number belongs to the
    // guide itself, and tapping it runs onTap, which takes the guide away and frees the bar item,
    // the back item and the tabs tried next.
    ASSERT_TRUE(run("tap 1").done) << "the layer itself takes the tap";
    EXPECT_FALSE(guide->superview());
    EXPECT_TRUE(run("tap 编辑").done);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(run("back").done);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(run("tab 2").done);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

// A dimmed layer shown in the tabs' or a stack's own view (the settings'
// share panel, a share sheet) is drawn over the bars as well as the screen
// and takes every touch that lands on it: back, a bar item, a button and a
// row under it are refused naming it, and nothing under it moves. One in
// the screen's own view lies under the bars, which still take their
// touches, but over what the screen shows. A tap on its dim closes it, and
// then the screen takes touches again.
TEST_F(CommandInterpreterTest, ADimmedLayerInAControllersViewTakesTheTouchesThatLandOnIt)
{
    // One way to show a layer. The function gets the list screen of that round and returns the
    // view it showed; dim is the name used to tap the dim if the view has no number of its own;
    // overBars tells whether the bars must be refused as well.
    struct Layer {
        const char* name;
        std::function<std::shared_ptr<UIView>(ListScreen&)> show;
        std::string dim;
        bool overBars;
    };
    auto panelIn = [](std::shared_ptr<UIView> host) {
        auto panel = std::make_shared<IconButtonPanel>("推荐到", host);
        panel->addButton("微信好友", nullptr, [] {});
        panel->show();
        return std::static_pointer_cast<UIView>(panel);
    };
    auto sheetIn = [](std::shared_ptr<UIView> host) {
        // The two functions give the sheet its rows: a count of 1, whatever section is asked for,
        // and an empty cell for that row. The test needs only the dim and the close button, so the
        // row has no content.
        auto sheet = ActionSheetView::create([](int64_t) -> int64_t { return 1; },
            [](UITableView&, const NSIndexPath&) { return std::make_shared<UITableViewCell>(); });
        sheet->setCancelButtonTitle("取消");
        sheet->showInView(host);
        return std::static_pointer_cast<UIView>(sheet);
    };
    const Layer layers[] = {
        { "a panel in the tabs' view", [&](ListScreen&) { return panelIn(tabs->view()); }, "IconButtonPanel", true },
        { "a sheet in the stack's view", [&](ListScreen&) { return sheetIn(stack->view()); }, "#actionSheetClose", true },
        { "a panel in the screen's view", [&](ListScreen& list) { return panelIn(list.view()); }, "IconButtonPanel", false },
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        // Each round has a list, a button and counters of its own, so that a touch let through in
        // one round cannot be mistaken for one in the next. The list is pushed, which gives "back"
        // a screen to leave.
        auto list = std::make_shared<ListScreen>();
        stack->pushViewController(list, false);
        int edits = 0;
        list->navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("编辑", [&edits](UIControl&) { ++edits; }));
        // Lies at 430 to 474 points, within the table's 0 to 480, and is added after the table so
        // that it is over the rows. It gives the layer a plain button to cover besides the list's
        // rows.
        auto save = UIView::make<UIButton>(CGRect(20, 430, 280, 44));
        save->setTitle("保存", UIControlStateNormal);
        int saves = 0;
        save->addTarget([&saves](UIControl&) { ++saves; }, UIControlEventTouchUpInside);
        list->view()->addSubview(save);
        auto shown = layer.show(*list);
        const std::string className = shown->className();
        const std::string says = " lies over the screen and takes";

        // These two lie in the screen's own view and are covered in every round. The back item,
        // the bar item and the tabs are asked for only where the layer is shown in the tabs' or
        // the stack's view.
        std::vector<std::string> refused = { "tap 保存", "row 第3行" };
        if (layer.overBars)
            refused.insert(refused.end(), { "back", "tap 编辑", "tab 2" });
        for (const auto& line : refused) {
            CommandOutcome outcome = run(line);
            EXPECT_FALSE(outcome.done) << line;
            EXPECT_NE(outcome.message.find(className + says), std::string::npos) << line << ": " << outcome.message;
        }
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(list->chosen, 0);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(stack->topViewController(), list);
        EXPECT_EQ(tabs->selectedIndex(), 0u);

        // The dim is tapped by its number or the close button over it.
        std::string dim = layer.dim;
        // The numbers are read now because showing the layer changed them. If the layer itself is
        // a target its number replaces the given name; the sheet is tapped through
        // #actionSheetClose when its own view is not among the targets.
        for (const auto& target : screenTargets())
            if (target.view == shown)
                dim = std::to_string(target.number);
        ASSERT_TRUE(run("tap " + dim).done);
        // A sheet slides away before it leaves.
        ASSERT_TRUE(run("wait 0.5").done);
        EXPECT_FALSE(shown->superview()) << "the tap on the dim closed it";
        EXPECT_TRUE(run("tap 保存").done);
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(run("row 第3行").done);
        EXPECT_EQ(list->chosen, 1);
        EXPECT_TRUE(run("tap 编辑").done);
        EXPECT_EQ(edits, 1);
        // Besides testing the way back, this returns the stack to the form alone, so the next
        // round starts from the same depth. The handlers write to counters local to this round,
        // and the screen holding them is off the stack before those counters end.
        EXPECT_TRUE(run("back").done);
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }
}

// A finger swiped over a row of segments wider than its control scrolls
// the row, by at most the control's width and never past its ends; a
// swipe with nothing named still goes across the list (here a pager of
// banners), and the row selects nothing on the way.
TEST_F(CommandInterpreterTest, ASwipeOverASegmentRowWiderThanItsControlScrollsItWithinTheRow)
{
    const std::vector<std::string> circles { "育儿交流", "亲子手工", "幼儿园生活", "园所主页", "绘本阅读", "健康饮食" };
    auto row = UIView::make<UISegmentedControl>(circles);
    row->setFrame({ 0, 160, 280, 40 });
    // With this style a segment's width follows its title, so six titles take more room than the
    // control's 280 points and the row can scroll. In equal shares they would fit, as the last
    // part of the test uses.
    row->setSegmentWidthStyle(UISegmentedControlSegmentWidthStyle::Dynamic);
    row->setSelectedSegmentIndex(0);
    int changes = 0;
    row->addTarget([&changes](UIControl&) { ++changes; }, UIControlEventValueChanged);
    form->view()->addSubview(row);
    // Three pages of 320 points each, 960 in all, placed below the row. This is what a swipe with
    // nothing named has to move, which sets it apart from a swipe over the row.
    auto banners = UIView::make<UIScrollView>(CGRect(0, 220, 320, 120));
    banners->setPagingEnabled(true);
    banners->setContentSize({ 960, 120 });
    form->view()->addSubview(banners);
    // The furthest the row can scroll: what its content has beyond the control. A row 400 points
    // wide, for example, would end at 120. The two assertions keep it between 0 and 280, so a
    // single swipe, which covers at most the control's width, is stopped by the row's end.
    const double end = row->contentWidth() - 280;
    ASSERT_GT(end, 0) << "six titles are wider than the control";
    ASSERT_LT(end, 280) << "one swipe reaches the row's end";

    // Where the last title lands in the picture, if it shows at all.
    auto lastTitleDrawn = [] {
        for (const auto& text : pictureOfScreenWithTexts().texts)
            if (text.text == "健康饮食")
                return std::optional<CGRect>(text.ink);
        return std::optional<CGRect>();
    };
    EXPECT_FALSE(lastTitleDrawn()) << "clipped away at the row's start";

    struct Case {
        std::string line;
        double offset;
    };
    // Looked up by the view itself, because the number depends on what else is on the screen. 0
    // stands for not found; it matches no target, as numbers start at 1.
    const std::string number = std::to_string([&] {
        for (const auto& target : screenTargets())
            if (target.view == row)
                return target.number;
        return 0;
    }());
    // The cases build on each other. The first swipe goes from 0 to the end, which brings 健康饮食
    // into view for the second; that one finds no further way and still succeeds with the offset
    // unchanged. The third returns to 0, the fourth stays there and the last goes to the end
    // again.
    const Case cases[] = {
        { "swipe left 育儿交流", end },
        { "swipe left 健康饮食", end },
        { "sp right " + number, 0 },
        { "swipe right 亲子手工", 0 },
        { "swipe left " + number, end },
    };
    for (const Case& c : cases) {
        CommandOutcome outcome = run(c.line);
        EXPECT_TRUE(outcome.done) << c.line << ": " << outcome.message;
        EXPECT_DOUBLE_EQ(row->contentOffset(), c.offset) << c.line;
        EXPECT_NE(row->describe().find(" offset=" + describeNumber(c.offset) + ",0 content="), std::string::npos) << row->describe();
    }
    const auto drawn = lastTitleDrawn();
    ASSERT_TRUE(drawn) << "the row's end is in view";
    const CGRect shown = row->frameInWindow();
    // The scrolled title has to be drawn wholly within the control's left and right edges. An
    // offset that changed only in the numbers, without moving the drawing, would fail here.
    EXPECT_GE(drawn->minX(), shown.minX());
    EXPECT_LE(drawn->maxX(), shown.maxX());
    EXPECT_EQ(row->selectedSegmentIndex(), 0);
    EXPECT_EQ(changes, 0) << "a swipe chooses nothing";

    const Case refused[] = {
        { "swipe left 育儿交流", 0 },
        { "swipe up 健康饮食", 0 },
        { "swipe left 没有的频道", 0 },
    };
    const std::string says[] = {
        "nothing on this screen shows \"育儿交流\" to swipe over",
        "\"健康饮食\" takes no swipe up (nothing under the finger moves that way)",
        "nothing on this screen shows \"没有的频道\" to swipe over",
    };
    // The offset is set after the selection is cleared, so the refusals start at the row's end
    // whatever a change of selection does to the scrolling. There 育儿交流 is out of view, which is
    // what makes the first of them a refusal.
    row->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    row->setContentOffset(end);
    for (size_t i = 0; i < std::size(refused); ++i) {
        CommandOutcome outcome = run(refused[i].line);
        EXPECT_FALSE(outcome.done) << refused[i].line;
        EXPECT_EQ(outcome.message, says[i]) << "a segment scrolled out of view is under no finger";
        EXPECT_DOUBLE_EQ(row->contentOffset(), end) << refused[i].line;
    }

    ASSERT_TRUE(run("swipe left").done) << "across the list, as before";
    EXPECT_DOUBLE_EQ(banners->contentOffset().x, 320);
    EXPECT_DOUBLE_EQ(row->contentOffset(), end);

    // Segments in equal shares fit their control: nothing moves.
    row->setSegmentWidthStyle(UISegmentedControlSegmentWidthStyle::Fixed);
    // In equal shares each of the six segments gets 280 / 6, about 46.7 points, and the row has no
    // more content than room. This swipe is refused, unlike one on a row that can scroll and
    // merely stands at its end.
    CommandOutcome fixed = run("swipe left " + number);
    EXPECT_FALSE(fixed.done);
    EXPECT_EQ(fixed.message, "\"" + number + "\" takes no swipe left (nothing under the finger moves that way)");
}

// A screen pushed with the tab bar hidden draws no tab bar, and one
// presented over the tabs covers it: no finger can touch a tab, so `tab` is
// refused there in one line saying why, and works again once back.
TEST_F(CommandInterpreterTest, TabIsRefusedWhereNoTabBarIsDrawn)
{
    // The title is set because the refusal quotes it: the message names the screen by its class
    // and by this text. Hiding the tab bar is asked for before the push, as it takes effect when
    // the screen is pushed.
    StoryboardRegistry::shared().registerScene("Demo", "bare", [] {
        auto screen = std::make_shared<FormScreen>();
        screen->setTitle("详情");
        screen->setHidesBottomBarWhenPushed(true);
        return screen;
    });
    StoryboardRegistry::shared().registerScene("Demo", "built", [] { return std::make_shared<FormScreen>(); });
    ASSERT_TRUE(run("open Demo built").done);
    ASSERT_TRUE(run("tab 我的").done) << "a pushed screen that keeps the tab bar";
    ASSERT_TRUE(run("tab 1").done);
    ASSERT_TRUE(run("open Demo bare").done);
    // A precondition for the refusals below: if the tab bar were still drawn, a refused tab would
    // have another cause than the one tested.
    ASSERT_TRUE(tabs->isTabBarHidden());

    // The last line names the tab that is already selected. It is refused like the others, so the
    // check does not depend on whether the command would have changed anything.
    for (const char* line : { "tab 2", "tb 我的", "tab 1" }) {
        CommandOutcome outcome = run(line);
        EXPECT_FALSE(outcome.done) << line;
        EXPECT_EQ(outcome.message,
            "tab is refused: FormScreen \"详情\" was pushed with the tab bar hidden, so no tab bar is drawn to touch; go back first (back)")
            << line;
        EXPECT_EQ(tabs->selectedIndex(), 0u) << line;
        // The form, the screen with the tab bar and the one without make three. A refused tab must
        // not pop the stack either.
        EXPECT_EQ(stack->viewControllers().size(), 3u) << line;
    }
    ASSERT_TRUE(run("back").done);
    EXPECT_TRUE(run("tab 2").done) << "the tab bar is drawn again";
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    ASSERT_TRUE(run("tab 1").done);

    auto covering = std::make_shared<FormScreen>();
    covering->setTitle("选择");
    // The form presents a whole stack, but the refusal names the screen on top of that stack,
    // FormScreen "选择", and not the navigation controller around it. The "back" further down then
    // closes the presented stack.
    form->presentViewController(UINavigationController::make(covering), false);
    CommandOutcome outcome = run("tab 2");
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message,
        "tab is refused: the presented screen FormScreen \"选择\" lies over the tab bar, which no finger can touch; close it first (back)");
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    ASSERT_TRUE(run("back").done);
    EXPECT_TRUE(run("tab 2").done);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    StoryboardRegistry::shared().unregisterScene("Demo", "bare");
    StoryboardRegistry::shared().unregisterScene("Demo", "built");
}

// A wait on what the screen does by itself ends when it does, within the
// seconds given, and says so when it did not.
TEST_F(CommandInterpreterTest, AWaitUntilOrWhileEndsWhenTheScreenDoesAndSaysWhenItDidNot)
{
    auto later = UIView::make<UIButton>(CGRect(20, 200, 280, 44));
    later->setTitle("稍后", UIControlStateNormal);
    // The button is made now and joins the view 0.1 s later, while the wait is running, so the
    // wait has to let timers fire as it goes. Both the button and the flag are captured by
    // reference and live until the test ends.
    auto shown = Timer::singleShot(secondsToDuration(0.1), [&] { form->view()->addSubview(later); });
    // Set by a timer after 4 s, which is between the 0.1 s the button needs and the 8 s a wait may
    // last. A wait that sat out its full time would find it true; the one timer bounds both waits
    // together.
    bool tooLate = false;
    auto bound = Timer::singleShot(secondsToDuration(4), [&] { tooLate = true; });
    EXPECT_TRUE(run("wait 8 until 稍后").done);
    EXPECT_FALSE(tooLate) << "the wait ended when the button showed";
    auto gone = Timer::singleShot(secondsToDuration(0.1), [&] { later->removeFromSuperview(); });
    EXPECT_TRUE(run("w 8 while 稍后").done);
    EXPECT_FALSE(tooLate) << "the wait ended when the button went";
    EXPECT_TRUE(run("wait 1 while 稍后").done) << "what is not shown ends a while at once";

    // The first two run out of time because the screen does not change: 保存 stays shown and 没有的
    // does not come. The last two are turned down for their wording, one for a word that is
    // neither until nor while, the other for naming nothing to wait for.
    const std::vector<std::pair<std::string, std::string>> refused {
        { "wait 0.2 while 保存", "\"保存\" was still shown after 0.2 s" },
        { "wait 0.2 until 没有的", "\"没有的\" did not show after 0.2 s" },
        { "wait 1 when 保存", "wait SECONDS until or while what? give N, a text or #ID" },
        { "wait 1 until", "wait SECONDS until or while what? give N, a text or #ID" },
    };
    for (const auto& [line, message] : refused) {
        const CommandOutcome outcome = run(line);
        EXPECT_FALSE(outcome.done) << line;
        EXPECT_EQ(outcome.message, message) << line;
    }
}

TEST_F(CommandInterpreterTest, LinkFollowsALinkALabelShowsWhenNoPageIsOnScreen)
{
    // Keeps each address it is told of, so the test can see both that the link's text arrived
    // unchanged and that a link not on the label brought no call.
    struct Opened : AttributedLabelDelegate {
        std::vector<std::string> urls;
        void didSelectLinkWithURL(AttributedLabel&, const std::string& url) override { urls.push_back(url); }
    };
    auto opened = std::make_shared<Opened>();
    auto label = UIView::make<AttributedLabel>(CGRect(20, 160, 280, 40));
    label->setText("看 http://a.test/x");
    // The range counts UTF-16 units: 看 is unit 0, the space unit 1, and the link starts at 2 and
    // is 15 long. Counted in UTF-8 bytes it would start at 4, since 看 takes three.
    ASSERT_TRUE(label->addLinkToURL("http://a.test/x", NSRange { 2, 15 }));
    label->setDelegate(opened);
    form->view()->addSubview(label);

    EXPECT_TRUE(run("link http://a.test/x").done);
    EXPECT_EQ(opened->urls, std::vector<std::string> { "http://a.test/x" });
    CommandOutcome missing = run("link http://b.test");
    EXPECT_FALSE(missing.done);
    EXPECT_EQ(missing.message, "no page or label on screen shows the link \"http://b.test\"");
    EXPECT_EQ(opened->urls.size(), 1u);
}

// Runs every refused line on the one screen and looks at the form, the tabs and the stack only at
// the end, so no line may change anything. The exact messages are part of what is tested: a
// reworded refusal has to be changed here too.
TEST_F(CommandInterpreterTest, WhatCannotBeDoneSaysWhyAndChangesNothing)
{
    struct Case {
        std::string line;
        std::string says;
    };
    // Both usage texts are shared by several cases below, since a missing word, a key without a
    // name, a value without =, broken JSON, bytes that are not UTF-8 and JSON that is too deep all
    // get the same answer.
    const std::string kOpenUsage = "usage: open STORYBOARD IDENTIFIER [KEY=VALUE ...] (VALUE: UTF-8 text; :=JSON at most 32 deep)";
    const std::string kShowUsage = "usage: show CLASSNAME [KEY=VALUE ...] (VALUE: UTF-8 text; :=JSON at most 32 deep)";
    // Values that once took the terminal down: bytes that are not UTF-8
    // (the screen's description could not be written) and JSON deep enough
    // to overflow the stack of every recursive reader.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The cases also fix which check comes first. "scroll down far" is told about its number
    // although there is no list to scroll, while "scroll down 40" has a good number and gets as
    // far as the missing list. Rows count from 0 and without a section mean section 0, hence "row
    // 1" is answered as 0.1. Among the bad bytes, \xff occurs nowhere in UTF-8 and \xc3 is the
    // first half of a two-byte character.
    const Case cases[] = {
        { "tap 提交", "\"提交\" is shown but does not take a tap (disabled or covered)" },
        { "tap 隐藏", "nothing on this screen shows \"隐藏\"" },
        { "tap 9", "no [9] on this screen" },
        { "tap", "tap what? give a number from the screen or a text" },
        { "type 2 hello", "[2] is not a text field" },
        { "type 密码 x", "no field \"密码\" on this screen takes typing" },
        { "type 手机号", "usage: type FIELD TEXT (FIELD: a number or the field's placeholder)" },
        { "tab 设置", "no tab \"设置\"" },
        { "tab 3", "no tab \"3\"" },
        { "back", "no way back: this is the first screen of a tab (choose another with tab)" },
        { "erase 9", "no [9] on this screen" },
        { "erase 2", "[2] is not a text field" },
        { "erase 密码", "no field \"密码\" on this screen takes typing" },
        { "erase 手机号 0", "erase how many characters? give a number from 1" },
        { "wheel 1 北京", "no picker wheels on this screen" },
        { "date today", "no date picker on this screen" },
        { "emoji", "no emoji keyboard is up (tap the input bar's emoji button first)" },
        { "alert 好", "no alert or sheet is shown" },
        { "open OnlyOneWord", kOpenUsage },
        { "open Demo built =3", kOpenUsage },
        { "open Demo built id:={broken", kOpenUsage },
        { "show", kShowUsage },
        { "open Demo built name=\xff\xfe", kOpenUsage },
        { "show DemoScreen name=caf\xc3", kShowUsage },
        { "open Demo built id:=" + deep, kOpenUsage },
        { "show DemoScreen id:=" + deep, kShowUsage },
        { "pick a.png", "no photo picker is shown" },
        { "show DemoScreen account", kShowUsage },
        { "wait -1", "wait how long? give seconds from 0 to 600" },
        { "wait soon", "wait how long? give seconds from 0 to 600" },
        { "scroll down", "not available on this screen" },
        { "scroll down 40", "not available on this screen" },
        { "scroll down far", "scroll how far? give points from 1 to 2000" },
        { "scroll down 0", "scroll how far? give points from 1 to 2000" },
        { "scroll end 40", "scroll up, down or end" },
        { "row 1", "no row 0.1 in a list on this screen" },
        { "row 名单", "no row of a list on this screen shows \"名单\"" },
        { "swipe-delete 1", "row 0.1 cannot be deleted here" },
        { "long-press 保存", "\"保存\" does not answer a long press" },
        { "pull", "not available on this screen" },
        { "jump", "unknown command \"jump\" (help lists the commands)" },
    };
    for (const auto& c : cases) {
        CommandOutcome outcome = run(c.line);
        EXPECT_FALSE(outcome.done) << c.line;
        EXPECT_EQ(outcome.message, c.says) << c.line;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one line: " << c.line;
    }
    EXPECT_EQ(form->saves, 0);
    EXPECT_EQ(form->phone->text(), "");
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// Follows one list from offset to offset: 0, then 150, then back to 100, then a flick, then the
// top. Each step starts where the last one stopped.
TEST_F(CommandInterpreterTest, ScrollFlicksTheListOnOrDragsItByJustThePointsGiven)
{
    auto list = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
    list->setContentSize({ 320, 3000 });
    form->view()->addSubview(list);

    ASSERT_TRUE(run("scroll down 150").done);
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 150) << "held still before letting go: nothing glides on";
    ASSERT_TRUE(run("sc up 50").done);
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 100);
    ASSERT_TRUE(run("scroll down").done);
    // 400 is the list's own height, so starting from 100 the flick has to pass 500. A finger
    // dragging across the list without a glide could not get that far.
    EXPECT_GT(list->contentOffset().y, 100 + 400) << "a flick glides past the finger's way";
    // For this to end at the top the flick must have come to rest no further than 2000 down,
    // although the content would allow 3000 - 400 = 2600. A change to how far a flick glides can
    // therefore fail here rather than at the flick.
    ASSERT_TRUE(run("scroll up 2000").done);
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0) << "a drag past the top comes back to it";
}

// Each entry is looked for anywhere in the help text, so their order and what stands between them
// are free, but the wording of the arguments and the short name in brackets must match exactly. A
// command added to the interpreter is covered only once it is listed here.
TEST_F(CommandInterpreterTest, HelpListsEveryCommandWithItsShortName)
{
    CommandOutcome help = run("help");
    EXPECT_TRUE(help.done);
    EXPECT_FALSE(help.showScreen);
    for (const char* command : { "tap N|TEXT|#ID (t)", "return (ret)", "hold N|TEXT|#ID [SECONDS] [out] (hd)", "type N|PLACEHOLDER TEXT (y)", "back (b)", "tab N|TITLE (tb)", "row N|SECTION N|TEXT (rw)",
                                 "scroll up|down [POINTS]|end (sc)", "pull (p)", "swipe-delete N|SECTION N (sd)", "long-press N|TEXT (lp)",
                                 "alert BUTTON (a)", "sheet BUTTON (sh)", "wait [SECONDS] [until|while N|TEXT|#ID] (w)", "screen (s)",
                                 "open STORYBOARD IDENTIFIER [KEY=VALUE ...] (o)", "show CLASSNAME [KEY=VALUE ...] (sw)", "pick FILE|camera|cancel (pk)", "erase N|PLACEHOLDER [COUNT] (er)", "wheel [WHEEL] TEXT|ROW (wh)",
                                 "date DAY [HH:MM]|HH:MM (dt)", "emoji [N|EMOJI|delete|send|page N|category N] (em)", "web ADDRESS|/PATH (wb)", "link N|TEXT (ln)", "reload (r)", "memory-warning (mw)", "help (h)", "quit (q)" })
        EXPECT_NE(help.message.find(command), std::string::npos) << command;
    EXPECT_TRUE(run("q").quit);
    EXPECT_TRUE(run("# a comment").done);
}

TEST_F(CommandInterpreterTest, AMemoryWarningDropsKeptPicturesAndKeepsTheScreen)
{
    (void)UIImage::imageNamed("a-picture-the-resources-lack");
    // Something has to be in the cache first, or the count of 0 expected after the warning would
    // hold whether or not the warning dropped anything.
    ASSERT_GT(UIImage::namedImageCacheCount(), 0u);

    CommandOutcome warned = run("mw");

    EXPECT_TRUE(warned.done);
    EXPECT_TRUE(warned.showScreen);
    EXPECT_NE(warned.message.find("memory warning posted"), std::string::npos) << warned.message;
    EXPECT_EQ(UIImage::namedImageCacheCount(), 0u);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// Follows one HUD through its states: none shown gives an empty line, a measured one shows its
// label with the progress, a text one its label with the details.
TEST_F(CommandInterpreterTest, AVisibleHudShowsAsOneLineWithItsProgress)
{
    EXPECT_EQ(visibleHudLine(), "");
    auto hud = ProgressHUD::showHUDAddedTo(form->view(), false);
    hud->setLabelText("正在上传");
    hud->setMode(ProgressHUDMode::Determinate);
    hud->setProgress(0.4);
    EXPECT_EQ(visibleHudLine(), "正在上传 40%");
    // The progress of 0.4 is still set, yet the line no longer says 40%: the percentage belongs to
    // the determinate mode only. In text mode the details follow the label after a space.
    hud->setMode(ProgressHUDMode::Text);
    hud->setDetailsLabelText("请稍候");
    EXPECT_EQ(visibleHudLine(), "正在上传 请稍候");
    ProgressHUD::hideHUDForView(form->view(), false);
}

TEST_F(CommandInterpreterTest, TheHudShownLastIsTheOneShownWhileAnOlderOneLasts)
{
    // With the virtual clock the half second between the two HUDs passes at once and is the same
    // on each run, so the second is certainly the later one.
    auto clock = VirtualClock::install();
    auto older = ProgressHUD::showHUDAddedTo(form->view(), false);
    older->setMode(ProgressHUDMode::Text);
    older->setLabelText("您还没有登录,请登录后继续操作");
    clock->advance(std::chrono::milliseconds(500));
    // Shown on the window while the older one is on the form's view, so both are up at the same
    // time in different places. The line has to go by when they were shown, not by which view
    // holds them.
    auto newer = ProgressHUD::showHUDAddedTo(window, false);
    newer->setMode(ProgressHUDMode::Text);
    newer->setLabelText("恭喜!您的帐号已激活!");
    EXPECT_EQ(visibleHudLine(), "恭喜!您的帐号已激活!");
    older->hide(false);
    newer->hide(false);
}

// Asks recordable for the form in which a line may be kept. It has to find the same field that
// running the line would find, whether named by placeholder, by number or as the field of an
// alert, because only the field tells whether its text is secret.
TEST_F(CommandInterpreterTest, TextTypedIntoAPasswordFieldIsMaskedWhereTheLineIsKept)
{
    auto password = UIView::make<UITextField>(CGRect(20, 200, 280, 40));
    password->setPlaceholder("密码");
    password->setSecureTextEntry(true);
    form->view()->addSubview(password);
    // 0 means not found, as targets are numbered from 1; the assertion after the loop stops the
    // test before a line is built with it.
    int passwordNumber = 0;
    for (const auto& target : screenTargets())
        if (target.view == password)
            passwordNumber = target.number;
    ASSERT_NE(passwordNumber, 0);
    struct Case {
        std::string line;
        std::string kept;
    };
    const std::string byNumber = "type " + std::to_string(passwordNumber) + " sprout2026";
    // The mask is eight stars whatever was typed: a text of ten characters and one of nine in
    // quotes both give eight, so the kept line does not tell the length. The rest of the line
    // stays as typed, short name included, and text for a field that is not secret is kept whole.
    for (const Case& c : std::vector<Case> {
             { "type 密码 sprout2026", "type 密码 ********" },
             { "y 密码 \"two words\"", "y 密码 ********" },
             { byNumber, "type " + std::to_string(passwordNumber) + " ********" },
             { "type 手机号 13800000001", "type 手机号 13800000001" },
             { "tap 保存", "tap 保存" },
         })
        EXPECT_EQ(interpreter.recordable(c.line), c.kept) << c.line;
    // Keeping the line does not type it; running it still does.
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(run("type 密码 sprout2026").done);
    EXPECT_EQ(password->text(), "sprout2026");

    auto alert = UIAlertView::make("验证", "请输入密码", "取消");
    alert->setAlertViewStyle(UIAlertViewStyle::SecureTextInput);
    alert->show();
    // On the form [1] is the phone field, which is not masked. With the alert up, 1 means the
    // alert's password field, so the masking has to follow the alert as typing does.
    EXPECT_EQ(interpreter.recordable("type 1 secret"), "type 1 ********");
}

// Takes the same command through a field, a text view and an alert's password field. The answer
// tells what is left after deleting, except for the password, where it tells only how many
// characters remain.
TEST_F(CommandInterpreterTest, EraseDeletesBackAsTheKeyDoesInFieldsTextViewsAndAlerts)
{
    auto notes = UIView::make<UITextView>(CGRect(20, 200, 280, 80));
    notes->setAccessibilityIdentifier("notes");
    form->view()->addSubview(notes);

    ASSERT_TRUE(run("type 手机号 13800000001").done);
    // Three characters go from the end: 13800000001 has eleven, and the first eight, 13800000, are
    // left. The message quotes the field as it was named in the command.
    CommandOutcome erased = run("erase 手机号 3");
    EXPECT_TRUE(erased.done);
    EXPECT_EQ(erased.message, "\"手机号\" holds \"13800000\"");
    EXPECT_EQ(form->phone->text(), "13800000");
    // The 1 here is the field's number, not a count. With no count after it the command empties
    // the field.
    EXPECT_TRUE(run("er 1").done) << "by number, without a count: the whole text";
    EXPECT_EQ(form->phone->text(), "");
    EXPECT_TRUE(run("erase 手机号 2").done) << "an empty field stays empty";

    // A text view loses what lies before its cursor, an emoji as one.
    ASSERT_TRUE(run("type notes 好的😀").done);
    // 😀 takes two UTF-16 units and four bytes in UTF-8 but goes with a single press. Deleting by
    // unit or by byte would leave a broken half behind 好的.
    EXPECT_EQ(run("erase notes 1").message, "\"notes\" holds \"好的\"");
    EXPECT_TRUE(run("type notes 呀").done) << "typing goes on after the correction";
    EXPECT_EQ(notes->text(), "好的呀");
    EXPECT_TRUE(run("erase notes").done);
    EXPECT_EQ(notes->text(), "");

    auto alert = UIAlertView::make("验证", "请输入密码", "取消");
    alert->setAlertViewStyle(UIAlertViewStyle::SecureTextInput);
    alert->show();
    ASSERT_TRUE(run("type 1 abc123").done);
    CommandOutcome hidden = run("erase 1 2");
    EXPECT_TRUE(hidden.done);
    // abc123 has six characters and two are deleted, so the answer gives four and not the text.
    // The check of the alert's field after it shows that the right two went.
    EXPECT_EQ(hidden.message, "\"1\" holds 4 hidden characters") << "a password is not printed";
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "abc1");
    CommandOutcome refused = run("erase 2");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "the alert has no field \"2\" (its fields count from 1)");
}

namespace {

// Two wheels: a province and its cities.
class PlaceWheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // The rows of both wheels come from here. The first wheel lists the provinces, the second the
    // cities of whichever province the first wheel has selected, so the second wheel's rows change
    // without this list changing.
    std::vector<std::pair<std::string, std::vector<std::string>>> places { { "北京市", { "东城区", "西城区" } },
        { "广东省", { "广州市", "深圳市", "珠海市" } } };
    int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
    int64_t pickerViewNumberOfRowsInComponent(UIPickerView& picker, int64_t component) override
    {
        return component == 0 ? int64_t(places.size()) : int64_t(cities(picker).size());
    }
    std::optional<std::string> pickerViewTitleForRow(UIPickerView& picker, int64_t row, int64_t component) override
    {
        return component == 0 ? places[size_t(row)].first : cities(picker)[size_t(row)];
    }
    void pickerViewDidSelectRow(UIPickerView& picker, int64_t, int64_t component) override
    {
        // The picker has to ask again for the cities once the province has changed; otherwise the
        // second wheel would go on showing those of the province before. Turning the second wheel
        // affects nothing else, so it needs no reload.
        if (component == 0)
            picker.reloadComponent(1);
    }

private:
    const std::vector<std::string>& cities(UIPickerView& picker)
    {
        // A selected row below 0 is taken as the first province. Without the clamp a negative row
        // turned into size_t would become a huge index beyond the list.
        return places[size_t(std::max<int64_t>(0, picker.selectedRowInComponent(0)))].second;
    }
};

}

TEST_F(CommandInterpreterTest, WheelAndDateTurnThePickersOnScreenAsAFingerWould)
{
    auto wheels = std::make_shared<PlaceWheels>();
    auto picker = UIView::make<UIPickerView>(CGRect(0, 150, 320, 216));
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    form->view()->addSubview(picker);

    // Turning the first wheel to the second province runs the delegate, which reloads the cities,
    // so the second wheel shows 广州市, the first city of 广东省. The next line picks row 3, counted
    // from 1, which is 珠海市.
    CommandOutcome turned = run("wheel 1 广东省");
    EXPECT_TRUE(turned.done);
    EXPECT_EQ(turned.message, "the wheels show: 广东省 | 广州市") << "the cities follow the province";
    EXPECT_EQ(run("wh 2 3").message, "the wheels show: 广东省 | 珠海市") << "a row by its number from 1";
    struct Case {
        std::string line;
        std::string says;
    };
    // 广东省 has three cities, so row 4 does not exist. 广州市 stands on only one wheel, yet with two
    // wheels the command wants to be told which. A date is refused with a pointer to the command
    // that fits this picker.
    for (const Case& c : std::vector<Case> {
             { "wheel 2 火星", "wheel 2 has no row \"火星\"" },
             { "wheel 2 4", "wheel 2 has no row \"4\"" },
             { "wheel 3 广州市", "the picker has no wheel 3 (it has 2, from 1)" },
             { "wheel 广州市", "the picker has 2 wheels: say which (wheel N TEXT)" },
             { "date today", "no date picker on this screen: its wheels of texts take `wheel`" },
         }) {
        CommandOutcome outcome = run(c.line);
        EXPECT_FALSE(outcome.done) << c.line;
        EXPECT_EQ(outcome.message, c.says) << c.line;
    }
    EXPECT_EQ(picker->selectedRowInComponent(1), 2) << "a refused turn leaves the wheels";

    // The wheels have to leave before the date picker comes, so that the commands below find one
    // kind of picker on screen and the last check can expect "wheel" to be refused.
    picker->removeFromSuperview();
    auto date = UIView::make<UIDatePicker>(CGRect(0, 150, 320, 216));
    date->setDatePickerMode(UIDatePickerMode::Date);
    int changes = 0;
    date->addTarget([&changes](UIControl&) { ++changes; }, UIControlEventValueChanged);
    form->view()->addSubview(date);
    // Compares days in local time and leaves out the hour, so the moments between setting the
    // picker and reading the clock do not matter. The text is ten characters and its closing zero,
    // which the sixteen bytes hold.
    auto dayOf = [](std::chrono::system_clock::time_point when) {
        std::time_t seconds = std::chrono::system_clock::to_time_t(when);
        std::tm local {};
        localtime_r(&seconds, &local);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return std::string(text);
    };
    CommandOutcome set = run("date 2020-02-29");
    EXPECT_TRUE(set.done);
    EXPECT_EQ(set.message, "the date picker shows 2020-02-29");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(run("dt yesterday").done);
    // Taking off 24 hours gives the day before because the tests run in the pinned zone
    // Asia/Shanghai, where days have no change to summer time to make them shorter or longer.
    EXPECT_EQ(dayOf(date->date()), dayOf(std::chrono::system_clock::now() - std::chrono::hours(24)));
    EXPECT_TRUE(run("date +2").done);
    EXPECT_EQ(dayOf(date->date()), dayOf(std::chrono::system_clock::now() + std::chrono::hours(48)));
    // With now as the latest date, "date tomorrow" still succeeds but the picker stays at today.
    // The command does not refuse a date beyond the limit; the limit shows in the date the picker
    // ends on.
    date->setMaximumDate(std::chrono::system_clock::now());
    EXPECT_TRUE(run("date tomorrow").done);
    EXPECT_EQ(dayOf(date->date()), dayOf(std::chrono::system_clock::now())) << "kept within its limit";
    // Wrong in different ways but all given the usage: nothing said, a thirteenth month, an
    // unknown word, an hour of 25, too many words, and two times where a day and a time are
    // allowed.
    for (const char* line : { "date", "date 2020-13-01", "date soon", "date 25:00", "date today today 10:00 x", "date 10:00 10:00" }) {
        CommandOutcome outcome = run(line);
        EXPECT_FALSE(outcome.done) << line;
        EXPECT_EQ(outcome.message, "usage: date today|yesterday|tomorrow|+N|-N|YYYY-MM-DD [HH:MM], or date HH:MM") << line;
    }
    CommandOutcome wheelsAsked = run("wheel 1 2020");
    EXPECT_EQ(wheelsAsked.message, "no wheels of texts on this screen: its date picker takes `date`");
}

namespace {

// What an input bar does with its emoji keyboard's keys.
class EmojiBar : public EmojiInputViewDelegate {
public:
    // Has to be set before the keyboard's keys are tapped, as all three methods below use it
    // without a check. It is the text view whose input view is the emoji keyboard.
    std::shared_ptr<UITextView> input;
    std::vector<std::string> sent;
    // Keeps the text and then empties the input, as sending a message would. The order matters:
    // emptied first, the kept message would be blank.
    void sendEmojiMessage() override
    {
        sent.push_back(input->text());
        input->setText("");
    }
    void deleteEmoji() override { input->deleteBackward(); }
    void setEmojiFromEmojiInputView(const std::string& emoji) override { input->insertText(emoji); }
};

}

TEST_F(CommandInterpreterTest, EmojiListsThePageShownAndTapsItsKeys)
{
    EmojisDictionary emojis;
    // Makes 25 keys that all differ, 😀0 to 😀19 and 🐱20 to 🐱24. A page holds twenty, so the change
    // of animal falls exactly on the second page and shows at once which page is listed.
    for (int i = 0; i < 25; ++i)
        emojis["People"].push_back(i < 20 ? "😀" + std::to_string(i) : "🐱" + std::to_string(i));
    emojis["Objects"] = { "🔔" };
    auto board = EmojiInputView::initWithEmojis(emojis);
    board->changeEmojiCategoryByIndex(0);
    auto bar = std::make_shared<EmojiBar>();
    bar->input = UIView::make<UITextView>(CGRect(20, 200, 280, 40));
    board->setDelegate(bar);
    bar->input->setInputView(board);
    form->view()->addSubview(bar->input);
    EXPECT_FALSE(run("emoji").done) << "the keyboard is down while the input has no focus";
    ASSERT_TRUE(bar->input->becomeFirstResponder()) << "a screen focusing its input puts its keyboard up";

    CommandOutcome listed = run("emoji");
    EXPECT_TRUE(listed.done);
    EXPECT_FALSE(listed.showScreen);
    // rfind with position 0 can match only at the very start, so this checks how the message
    // begins without fixing the whole of it.
    EXPECT_EQ(listed.message.rfind("emoji People, page 1 of 2: (1) 😀0 (2) 😀1 (3)", 0), 0u) << listed.message;
    EXPECT_NE(listed.message.find("(20) 😀19, delete, send"), std::string::npos) << listed.message;
    // Keys are numbered from 1 while the emoji texts count from 0, so key 2 is 😀1. The answer is
    // read from the input, which shows that the tap went through the delegate into the text view.
    EXPECT_EQ(run("emoji 2").message, "the text being typed reads \"😀1\"");
    EXPECT_TRUE(run("em 😀3").done) << "by the emoji shown";
    CommandOutcome paged = run("emoji page 2");
    EXPECT_TRUE(paged.done);
    // The numbers start again at 1 on each page: the 25 keys less the 20 of the first page leave
    // five, and "emoji 5" further down is 🐱24 and not the fifth key of the category.
    EXPECT_EQ(paged.message, "emoji People, page 2 of 2: (1) 🐱20 (2) 🐱21 (3) 🐱22 (4) 🐱23 (5) 🐱24, delete, send");
    EXPECT_TRUE(run("emoji 5").done);
    EXPECT_EQ(bar->input->text(), "😀1😀3🐱24");
    // The key's text 🐱24 is three characters, so one press takes only the 4 and leaves 🐱2. The
    // digits are there to tell the keys apart and are typed along with the emoji.
    EXPECT_EQ(run("emoji delete").message, "the text being typed reads \"😀1😀3🐱2\"") << "the delete key takes one character";
    EXPECT_TRUE(run("emoji send").done);
    EXPECT_EQ(bar->sent, std::vector<std::string> { "😀1😀3🐱2" });
    EXPECT_EQ(run("emoji category Objects").message, "emoji Objects, page 1 of 1: (1) 🔔, delete, send");
    struct Case {
        std::string line;
        std::string says;
    };
    // The keyboard is now at Objects, which has a single key, so number 2 and 😀1 from the other
    // category are both missing. The answers speak of the page shown, not of the whole dictionary.
    for (const Case& c : std::vector<Case> {
             { "emoji 2", "the page shown has no emoji 2 (emoji lists it)" },
             { "emoji 😀1", "the page shown has no emoji 😀1 (emoji lists it)" },
             { "emoji page 3", "no page 3 (the category has 1)" },
             { "emoji category 6", "no category 6 (1 to 5, or People, Objects, Nature, Places, Symbols)" },
         }) {
        CommandOutcome outcome = run(c.line);
        EXPECT_FALSE(outcome.done) << c.line;
        EXPECT_EQ(outcome.message, c.says) << c.line;
    }
    bar->input->resignFirstResponder();
}

// Goes through the ways back in turn: the screen's own left item, no back item at all, the bar's
// back item, and closing a presented screen. The stack's depth after each shows whether the screen
// really left.
TEST_F(CommandInterpreterTest, BackTakesOnlyTheWayBackTheScreenOffers)
{
    // A pushed screen whose bar item in the back's place asks first.
    int asked = 0;
    auto asking = std::make_shared<UIViewController>();
    // Stands where the back item would be and only counts. The command has to tap it as a finger
    // would and must not pop the screen itself, so the depth stays at 2 after a successful "back".
    asking->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", [&asked](UIControl&) { ++asked; }));
    stack->pushViewController(asking, false);
    EXPECT_TRUE(run("back").done);
    EXPECT_EQ(asked, 1) << "the screen's own item is tapped";
    EXPECT_EQ(stack->viewControllers().size(), 2u) << "it stays until its item lets it go";

    auto closed = std::make_shared<UIViewController>();
    closed->navigationItem().hidesBackButton = true;
    stack->pushViewController(closed, false);
    CommandOutcome none = run("back");
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.message, "no way back on this screen: its bar has no back item");
    EXPECT_EQ(stack->viewControllers().size(), 3u);

    // The same screen with its back item allowed again, so the flag alone makes the difference
    // between the refusal above and the pop from 3 screens to 2.
    closed->navigationItem().hidesBackButton = false;
    EXPECT_TRUE(run("back").done) << "the bar's back item";
    EXPECT_EQ(stack->viewControllers().size(), 2u);

    // A screen presented over the tabs is dismissed; under it, the tab's
    // first screen has no way back.
    stack->popToRootViewControllerAnimated(false);
    tabs->presentViewController(UINavigationController::make(std::make_shared<UIViewController>()), false);
    EXPECT_TRUE(run("back").done);
    EXPECT_FALSE(tabs->presentedViewController());
    // With the presented screen gone the tabs are at the first screen of a stack, so a second
    // "back" is refused, and the window has to keep the tabs as its root.
    EXPECT_FALSE(run("back").done);
    EXPECT_EQ(window->rootViewController(), tabs);
}

// Tests the splitting alone, without a window or an interpreter, so it needs no fixture.
TEST(CommandLineTest, WordsSplitOnSpacesAndQuotesKeepThem)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Runs of spaces and tabs part words and leave no empty ones between. Quotes keep what is
    // inside as one word, even an empty one, so \"\" gives a third word of no length that a
    // command can tell from a missing one. A backslash before a quote puts the quote into the
    // word, and a quote left open reaches to the end of the line. An empty line gives no words.
    const Case cases[] = {
        { "tap 3", { "tap", "3" } },
        { "  type   手机号\t13800000001 ", { "type", "手机号", "13800000001" } },
        { "type 2 \"hello world\"", { "type", "2", "hello world" } },
        { "type 2 \"say \\\"hi\\\"\"", { "type", "2", "say \"hi\"" } },
        { "type 2 \"\"", { "type", "2", "" } },
        { "tap \"unclosed text", { "tap", "unclosed text" } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}

}
}
