#include "app/features/class_chat/class_switch.h"

#include "class_chat_test_support.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"

#include "platform/ui/bar_item.h"

namespace sprout {
namespace {

constexpr platform::UIColor kSwitchAccent { 248 / 255.0, 102 / 255.0, 66 / 255.0, 1 };

class ClassSwitchTest : public ClassChatScreenTest {
protected:
    std::shared_ptr<ClassSwitcher> host()
    {
        menu = std::make_shared<platform::UIViewController>();
        window->setRootViewController(platform::UINavigationController::make(menu));
        switcher = ClassSwitcher::make(menu, [this] { ++reloads; }, [this] { ++titleRefreshes; });
        switcher->createNavItem();
        settle();
        return switcher;
    }
    std::shared_ptr<PopoverListView> openPopover()
    {
        switcher->changeClass();
        settle();
        clock->advance(std::chrono::seconds(1));
        settle();
        return switcher->popover();
    }
    std::shared_ptr<SwitchClassCellTableViewCell> row(PopoverListView& popover, int64_t index)
    {
        return std::dynamic_pointer_cast<SwitchClassCellTableViewCell>(
            popover.popoverCellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(index, 0)));
    }
    std::shared_ptr<platform::UIViewController> menu;
    std::shared_ptr<ClassSwitcher> switcher;
    int reloads { 0 };
    int titleRefreshes { 0 };
};

}

TEST_F(ClassSwitchTest, BadgesShowAtMostNinetyNineAndHideAtZero)
{
    struct Case {
        int64_t count;
        const char* text;
        bool hidden;
    };
    auto button = SwitchClassButton::make({ 10, 5, 30, 44 });
    for (const Case c : { Case { 0, "0", true }, Case { 7, "7", false }, Case { 150, "99", false } }) {
        button->setMsgCount(c.count);
        EXPECT_EQ(button->msgCountLabel()->isHidden(), c.hidden) << c.count;
        if (!c.hidden) {
            EXPECT_EQ(button->msgCountLabel()->text(), c.text) << c.count;
        }
        EXPECT_EQ(button->msgCountLabel()->frame(), platform::CGRect(22, 5, 17, 17));

        setRow(2, kChatOtherClass, "通知", 1, c.count);
        auto cell = SwitchClassCellTableViewCell::make();
        cell->configUI(manager.currentAccount()->classes[1]);
        EXPECT_EQ(cell->badgeLabel()->isHidden(), c.hidden) << c.count;
        if (!c.hidden) {
            EXPECT_EQ(cell->badgeLabel()->text(), c.text) << c.count;
        }
    }
}

TEST_F(ClassSwitchTest, OnlyAnAccountOfSeveralClassesGetsTheButtonWithTheStoredCount)
{
    db.saveInformationItem(KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE, "4");
    host();
    auto item = menu->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView(), switcher->switchButton());
    EXPECT_EQ(switcher->switchButton()->msgCount(), 4);
    EXPECT_EQ(titleRefreshes, 1);

    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenuNotiCountExceptCurrentClass, int64_t { 12 });
    settle();
    EXPECT_EQ(switcher->switchButton()->msgCountLabel()->text(), "12");

    manager.currentAccount()->classes.pop_back();
    switcher->createNavItem();
    settle();
    EXPECT_FALSE(menu->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(switcher->switchButton());
}

TEST_F(ClassSwitchTest, ThePopoverListsEachClassWithItsCountsAndTheCurrentOneInTheAccent)
{
    setRow(2, kChatClass, "通知", 1, 2);
    // A private chat is shared by every class.
    setRow(8, 0, "你好", 1, 3);
    host();
    auto popover = openPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->titleName()->text(), ClassSwitcher::kPopoverTitle);
    ASSERT_EQ(popover->mainPopoverListView()->numberOfRowsInSection(0), 2);
    auto current = row(*popover, 0);
    auto other = row(*popover, 1);
    EXPECT_EQ(current->classNameLabel()->text(), "大一班");
    EXPECT_EQ(current->classNameLabel()->textColor(), kSwitchAccent);
    EXPECT_EQ(other->classNameLabel()->text(), "小二班");
    EXPECT_NE(other->classNameLabel()->textColor(), kSwitchAccent);
    EXPECT_EQ(current->badgeLabel()->text(), "5");
    EXPECT_EQ(other->badgeLabel()->text(), "3");
    EXPECT_FALSE(other->badgeLabel()->isHidden());
    const double nameWidth = MyHelper::textFrameWithString("小二班", 320 * 3 / 5.0, 17).width;
    EXPECT_EQ(other->badgeLabel()->frame(), platform::CGRect(nameWidth + 20, 13, 17, 17));

    ASSERT_TRUE(popover->cleanButton());
    ASSERT_TRUE(popover->cleanButton()->tap());
    settle();
    clock->advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(kChatClass), 0);
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(kChatOtherClass), 0);
    EXPECT_EQ(reloads, 1);
}

TEST_F(ClassSwitchTest, NothingUnreadMeansNoMarkAllReadButton)
{
    host();
    auto popover = openPopover();
    ASSERT_TRUE(popover);
    EXPECT_FALSE(popover->cleanButton());
    EXPECT_TRUE(row(*popover, 0)->badgeLabel()->isHidden());
}

TEST_F(ClassSwitchTest, ChoosingAClassMakesItCurrentDismissesAndRebuildsTheButton)
{
    host();
    auto before = switcher->switchButton();
    auto popover = openPopover();
    ASSERT_TRUE(popover);
    popover->tableViewDidSelectRowAtIndexPath(*popover->mainPopoverListView(), platform::NSIndexPath::indexPathForRow(1, 0));
    settle();
    clock->advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(manager.getCurrentClassId(), kChatOtherClass);
    EXPECT_FALSE(popover->superview()) << "dismissed";
    ASSERT_TRUE(switcher->switchButton());
    EXPECT_NE(switcher->switchButton(), before);
    EXPECT_EQ(menu->navigationItem().rightBarButtonItem()->customView(), switcher->switchButton());
}

}
