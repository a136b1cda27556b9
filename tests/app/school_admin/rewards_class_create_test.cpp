/*
 * Drives the class create screen and two pickers as a user would, then checks what reached the
 * backend, the HUD and the navigation stack. Tests of the create screen start with open(), which
 * stacks a root, a plain controller and the screen; the fields then supply the orders that a
 * confirm sends. Confirming and leaving both depend on what lies below the screen, so the root is
 * the part that varies. Work is started by an action and read after settle(), and the delayed
 * return also needs advance().
 */
#include "app/features/school_admin/class_create_view_controllers.h"
#include "rewards_test_support.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kRewardsCreatePath = "/api/rest/v3/school/class/create";

// Stands for the staff and class manager of another area, known by name.
class RewardsManagerStandIn : public UIViewController {
public:
    std::string className() const override { return "AddTeacherViewController"; }
};

class RewardsClassCreateTest : public RewardsScreenTest {
protected:
    // Builds a stack of three: root, a plain controller, then the screen. The middle one lets a
    // test tell a return to the root, two steps down, from a single pop. The arguments go to the
    // registry, which is how the upgrade flag reaches the screen.
    void open(bool withManager, json arguments = json::object())
    {
        root = withManager ? std::static_pointer_cast<UIViewController>(std::make_shared<RewardsManagerStandIn>()) : std::make_shared<UIViewController>();
        navigation = showInNavigation(root);
        navigation->pushViewController(std::make_shared<UIViewController>(), false);
        screen = std::dynamic_pointer_cast<CreateNewClassViewController>(ScreenRegistry::shared().instantiate("CreateNewClassViewController", arguments));
        // A failed ASSERT leaves just this helper, not the calling test, so the caller would run
        // on with a null screen.
        ASSERT_TRUE(screen);
        navigation->pushViewController(screen, false);
        settle();
    }
    // Each open() replaces these three, so a test that opens twice looks at the newer stack from
    // then on.
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<CreateNewClassViewController> screen;
};

}

TEST_F(RewardsClassCreateTest, OrdersFollowTheFilledFields)
{
    open(true);
    EXPECT_EQ(screen->title(), "创建新的班级");
    struct Case {
        std::string small;
        std::string young;
        json orders;
    };
    // An empty field yields no order, while "0" yields one with number 0. SMALL comes before
    // YOUNGER when both are filled: "2" and "1" give SMALL 2, then YOUNGER 1.
    for (const auto& c : std::vector<Case> {
             { "", "3", json::array({ { { "classType", "YOUNGER" }, { "number", 3 } } }) },
             { "2", "1", json::array({ { { "classType", "SMALL" }, { "number", 2 } }, { { "classType", "YOUNGER" }, { "number", 1 } } }) },
             { "0", "0", json::array({ { { "classType", "SMALL" }, { "number", 0 } }, { { "classType", "YOUNGER" }, { "number", 0 } } }) },
             { "12", "", json::array({ { { "classType", "SMALL" }, { "number", 12 } } }) },
         }) {
        // Both fields are set on each pass because one screen serves all cases. setText also puts
        // "12" in whole, which typing digit by digit would not.
        screen->smallCount()->setText(c.small);
        screen->youngCount()->setText(c.young);
        EXPECT_EQ(screen->classOrders(), c.orders) << c.small << "/" << c.young;
    }
}

TEST_F(RewardsClassCreateTest, EachFieldTakesOneDigitAsTyped)
{
    open(true);
    auto field = screen->youngCount();
    // A refused character leaves the text as it was and shows a note; the same goes for the second
    // digit below, with another note.
    field->insertText("a");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(lastHud(), CreateNewClassViewController::kNotDigit);
    field->insertText("3");
    EXPECT_EQ(field->text(), "3");
    field->insertText("4");
    EXPECT_EQ(field->text(), "3");
    EXPECT_EQ(lastHud(), CreateNewClassViewController::kOneDigit);
    // Deleting has to pass the one-digit rule, or a full field could not be corrected.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
    // Pasted numbers keep two digits.
    field->replaceCharactersInRange({ 0, 0 }, "12");
    EXPECT_EQ(field->text(), "12");
    field->setText("");
    // The field is cleared first so that the range { 0, 0 } inserts into an empty text; "123" is
    // then cut to its first two digits.
    field->replaceCharactersInRange({ 0, 0 }, "123");
    EXPECT_EQ(field->text(), "12");
}

TEST_F(RewardsClassCreateTest, ConfirmingCreatesOnceThenGoesBackToTheManager)
{
    open(true);
    // With both fields empty there are no orders, so confirming shows a note and sends no request.
    screen->sureBarBtn();
    settle();
    EXPECT_EQ(lastHud(), CreateNewClassViewController::kNothing);
    EXPECT_TRUE(requestsTo("PUT", kRewardsCreatePath).empty());

    // After a failed request the screen and the typed number must remain, so that the user can
    // confirm again without retyping.
    backend.on("PUT", kRewardsCreatePath, ScriptedReply::error(500, 500, "坏了"));
    screen->youngCount()->setText("3");
    screen->sureBarBtn();
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->youngCount()->text(), "3");

    backend.on("PUT", kRewardsCreatePath, ScriptedReply::text("ok"));
    // No settle() stands between the two taps, so the second arrives while the first request is
    // still open. The failed try above counts as well, hence two requests in total: one failed,
    // one successful.
    screen->sureBarBtn();
    screen->sureBarBtn();
    settle();
    auto sent = requestsTo("PUT", kRewardsCreatePath);
    ASSERT_EQ(sent.size(), 2u) << "a second tap while the request runs sends nothing";
    EXPECT_EQ(sent.back().queryValue("sessionKey"), "REWARDS-SESSION");
    EXPECT_EQ(sent.back().jsonBody(), json::array({ { { "classType", "YOUNGER" }, { "number", 3 } } }));
    EXPECT_EQ(lastHud(), "已经创建成功");
    // The success note appears while the screen is still on top; the return to the root happens
    // after advance(), passing over the middle controller.
    EXPECT_EQ(navigation->topViewController(), screen);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(RewardsClassCreateTest, LeavingAsksFirstAndNeedsTheManagerOrTheUpgradeFlag)
{
    open(false);
    screen->leftBarBtnAction();
    settle();
    EXPECT_EQ(alertsShown().back(), "|退出此次创建班级操作?");
    answerAlert(1);
    EXPECT_EQ(navigation->topViewController(), screen) << "no class manager below: the screen stays";

    // Same root without a manager, but the flag in the arguments now permits leaving. Answer 0
    // dismisses the question and stays, answer 1 leaves.
    open(false, { { "isFromeUpgradeGraduateController", true } });
    screen->leftBarBtnAction();
    settle();
    answerAlert(0);
    EXPECT_EQ(navigation->topViewController(), screen);
    screen->leftBarBtnAction();
    settle();
    answerAlert(1);
    // The stack held three controllers, so two left means that just the screen was popped.
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "one step back";
}

TEST_F(RewardsClassCreateTest, ThePickersReportTheirNumbers)
{
    auto board = UIStoryboard::storyboardWithName("Login");
    auto navigation = showInNavigation(std::make_shared<UIViewController>());
    // The reported number is not simply row + 1: the last entry, row 4, reports 6 and 5 is
    // skipped.
    const std::vector<std::pair<std::string, int64_t>> grades { { "托班", 1 }, { "小班", 2 }, { "中班", 3 }, { "大班", 4 }, { "其他", 6 } };
    for (size_t row = 0; row < grades.size(); ++row) {
        auto picker = std::dynamic_pointer_cast<ClassValueViewController>(board.instantiateViewControllerWithIdentifier("ClassValueVC"));
        ASSERT_TRUE(picker);
        // No row reports 0, so a block that is not called shows up as a mismatch. The block refers
        // to this local, and the picker is used within the same pass.
        int64_t reported = 0;
        picker->setClassValueBlook([&reported](int64_t type) { reported = type; });
        navigation->pushViewController(picker, false);
        settle();
        auto cell = rowAt(*picker->tableView(), static_cast<int64_t>(row));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), grades[row].first);
        EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(*picker->tableView(), { 0, 0 }), 50);
        picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), { 0, static_cast<int64_t>(row) });
        settle();
        EXPECT_EQ(reported, grades[row].second);
        // Choosing a row also takes the picker off the top, which is why each pass makes a new
        // one.
        EXPECT_NE(navigation->topViewController(), picker);
    }
    for (int64_t row = 0; row < 2; ++row) {
        auto picker = std::dynamic_pointer_cast<ClassStateViewController>(board.instantiateViewControllerWithIdentifier("ClassStatesID"));
        ASSERT_TRUE(picker);
        int64_t reported = 0;
        picker->setClassStateBlook([&reported](int64_t state) { reported = state; });
        navigation->pushViewController(picker, false);
        settle();
        EXPECT_EQ(rowAt(*picker->tableView(), row)->textLabel()->text(), row == 0 ? "未毕业" : "毕业");
        picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), { 0, row });
        settle();
        // States are numbered from 1: row 0 reports 1 and row 1 reports 2.
        EXPECT_EQ(reported, row + 1);
    }
}
