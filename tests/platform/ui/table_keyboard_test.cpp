// A table screen keeps the input being typed in above the keyboard: the
// table's foot gives way to the keyboard for as long as it is up, and the
// input's row, or the input itself when it lies outside the rows, is
// scrolled into sight, again as the focus moves on with the keyboard up.
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sprout::platform;

namespace {

// Fifteen rows of 60 points, the last one a reply field.
class ReplyList : public UITableViewController {
public:
    std::shared_ptr<UITextField> reply = UIView::make<UITextField>(CGRect(10, 10, 300, 40));
    std::shared_ptr<UITextField> top = UIView::make<UITextField>(CGRect(10, 10, 300, 40));

    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return kRows; }
    double tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        auto cell = std::make_shared<UITableViewCell>();
        if (indexPath.row == kRows - 1)
            cell->contentView()->addSubview(reply);
        if (indexPath.row == 0)
            cell->contentView()->addSubview(top);
        return cell;
    }
    static constexpr int64_t kRows = 15;
};

// A form on a card that is the table's header, taller than the screen,
// a field at its top and at its foot, and one more field in the footer
// under a few rows.
class CardForm : public UITableViewController {
public:
    std::shared_ptr<UITextField> name = UIView::make<UITextField>(CGRect(10, 10, 300, 40));
    std::shared_ptr<UITextField> children = UIView::make<UITextField>(CGRect(10, 560, 300, 40));
    std::shared_ptr<UITextField> remark = UIView::make<UITextField>(CGRect(10, 10, 300, 40));

    void viewDidLoad() override
    {
        UITableViewController::viewDidLoad();
        auto card = UIView::make(CGRect(0, 0, 320, 620));
        card->addSubview(name);
        card->addSubview(children);
        tableView()->setTableHeaderView(card);
        auto foot = UIView::make(CGRect(0, 0, 320, 60));
        foot->addSubview(remark);
        tableView()->setTableFooterView(foot);
    }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return 3; }
    double tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override
    {
        return std::make_shared<UITableViewCell>();
    }
};

struct TableKeyboard : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<ReplyList> list = std::make_shared<ReplyList>();
    std::shared_ptr<UINavigationController> stack = UINavigationController::make(list);

    TableKeyboard() { UIKeyboard::reset(); }
    ~TableKeyboard() override
    {
        window->endEditing(true);
        window->resignVisible();
        UIKeyboard::reset();
    }

    void show(const std::shared_ptr<UIViewController>& root)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void scrollToEnd()
    {
        auto table = list->tableView();
        table->setContentOffset({ 0, table->maximumContentOffset().y });
        window->layoutIfNeeded();
    }
};

}

TEST_F(TableKeyboard, TheRowBeingTypedInStaysAboveTheKeyboardUntilItGoes)
{
    struct Case {
        const char* what;
        bool inTabs;
    };
    for (const Case c : { Case { "a pushed screen", false }, Case { "a tab's screen, over the tab bar", true } }) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<UIViewController> root = stack;
        if (c.inTabs) {
            auto tabs = std::make_shared<UITabBarController>();
            tabs->setViewControllers({ stack });
            root = tabs;
        }
        show(root);
        auto table = list->tableView();
        const UIEdgeInsets atRest = table->contentInset();
        scrollToEnd();
        ASSERT_TRUE(list->reply->window());
        ASSERT_TRUE(list->reply->becomeFirstResponder());
        window->layoutIfNeeded();
        const CGRect keyboard = UIKeyboard::frame();
        EXPECT_LE(pictureRectOfView(*list->reply).maxY(), keyboard.minY()) << "the reply shows above the keyboard";
        EXPECT_GE(pictureRectOfView(*list->reply).minY(), pictureRectOfView(*table).minY());
        // What the keyboard hides of the table, less what the tab bar's room
        // already left clear.
        const double covered = pictureRectOfView(*table).maxY() - keyboard.minY();
        EXPECT_DOUBLE_EQ(table->contentInset().bottom, std::max(covered, atRest.bottom));

        list->reply->resignFirstResponder();
        EXPECT_EQ(table->contentInset(), atRest) << "the foot is given back as the keyboard goes";
        window->setRootViewController(nullptr);
    }
}

TEST_F(TableKeyboard, AnInputOutsideTheTableLeavesItAlone)
{
    show(stack);
    auto table = list->tableView();
    const UIEdgeInsets atRest = table->contentInset();
    auto field = UIView::make<UITextField>(CGRect(0, 0, 100, 30));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(table->contentInset(), atRest);
    EXPECT_EQ(table->contentOffset().y, 0);
    field->resignFirstResponder();
    // A row already in sight is not scrolled.
    ASSERT_TRUE(list->top->becomeFirstResponder());
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableKeyboard, AnInputOutsideTheRowsIsKeptAboveTheKeyboardAsTheFocusMoves)
{
    auto form = std::make_shared<CardForm>();
    show(UINavigationController::make(form));
    auto table = form->tableView();
    const UIEdgeInsets atRest = table->contentInset();
    ASSERT_GT(pictureRectOfView(*form->children).maxY(), 352) << "the card's foot starts under the keyboard's place";
    // Down the card first, then back to its top and on to the footer, the
    // keyboard staying up all along.
    for (const auto& field : { form->children, form->name, form->remark, form->children }) {
        SCOPED_TRACE(field->frame().minY());
        ASSERT_TRUE(field->becomeFirstResponder());
        window->layoutIfNeeded();
        const CGRect keyboard = UIKeyboard::frame();
        EXPECT_LE(pictureRectOfView(*field).maxY(), keyboard.minY()) << "the field shows above the keyboard";
        EXPECT_GE(pictureRectOfView(*field).minY(), pictureRectOfView(*table).minY()) << "and below the bar";
    }
    form->children->resignFirstResponder();
    EXPECT_EQ(table->contentInset(), atRest) << "the foot is given back as the keyboard goes";
}
