/*
 * Checks the screen that lists a kindergarten's classes and asks to join one, and the keyword
 * results that lead to a kindergarten page. The fixture scripts the class list, open() puts the
 * screen on top of a stack of three, and chooseSecondClass() taps a row and answers the alert.
 * Join tests script the reply first and afterwards read requests, messages and stack depth: 3
 * while the screen stays, 1 once it has left to the root.
 */
#include "app/features/school_setup/bind_class_view_controller.h"
#include "app/features/school_setup/search_kindergarten_result_view_controller.h"
#include "school_setup_test_support.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kClassesPath = "/api/rest/v2/school/12/class";
// 102 is the second class scripted in SetUp() and 77 is the childId passed in open(); change them
// together.
constexpr const char* kJoinPath = "/api/rest/v2/class/join/102/77";

// Stands in for the sign-in screen at the bottom of an onboarding stack.
class LoginViewController : public UIViewController {
public:
    // This name sets the controller apart from the plain root used elsewhere. With it at the
    // bottom of the stack, a join presents the dashboard instead of returning to the root.
    std::string className() const override { return "LoginViewController"; }
};

class BindClassTest : public SchoolSetupScreenTest {
protected:
    void SetUp() override
    {
        SchoolSetupScreenTest::SetUp();
        backend.on("GET", kClassesPath,
            ScriptedReply::json(json::array({ { { "id", 101 }, { "className", "小一班" } }, { { "id", 102 }, { "className", "中二班" } } })));
    }
    // The blank controller in the middle matters: returning to the root leaves one controller,
    // while going back a single step would leave two.
    void open(const std::shared_ptr<UIViewController>& root)
    {
        navigation = showInStack(root);
        navigation->pushViewController(std::make_shared<UIViewController>(), false);
        // The screen is made by name and gets its values by key, so the test also covers its
        // registration and the keys other screens have to use.
        auto made = ScreenRegistry::shared().instantiate("BindClassViewController",
            { { "fullName", "阳光幼儿园" }, { "childId", 77 }, { "schoolId", 12 } });
        screen = std::dynamic_pointer_cast<BindClassViewController>(made);
        ASSERT_TRUE(screen);
        navigation->pushViewController(screen, false);
        settle();
    }
    void chooseSecondClass(const std::string& answer)
    {
        // Row 1 of section 0 is the class with id 102. settle() lets the confirmation appear
        // before it is answered by its button title.
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), NSIndexPath { 0, 1 });
        settle();
        ASSERT_TRUE(AlertCenter::shared().answer(answer));
        settle();
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<BindClassViewController> screen;
};

}

TEST_F(BindClassTest, ListsTheKindergartensClassesUnderItsName)
{
    open(std::make_shared<UIViewController>());
    EXPECT_EQ(screen->title().value_or(""), "阳光幼儿园");
    EXPECT_EQ(screen->pageName().value_or(""), "绑定班级");
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath({ 0, 1 })->textLabel()->text(), "中二班");
}

TEST_F(BindClassTest, CancelSendsNothingAndOkAppliesThenLeavesToTheRoot)
{
    backend.on("PUT", kJoinPath, ScriptedReply::json({ { "id", 77 }, { "displayName", "小雨" } }));
    open(std::make_shared<UIViewController>());
    chooseSecondClass("Cancel");
    EXPECT_EQ(alertsShown().back(), "提示|确定加入【中二班】?");
    EXPECT_TRUE(requestsTo("PUT", kJoinPath).empty());
    // Cancelling keeps the screen in place, so the same row can be chosen again below.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);

    chooseSecondClass("Ok");
    auto sent = requestsTo("PUT", kJoinPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("action"), "apply");
    // The join is followed by a synchronisation.
    EXPECT_FALSE(requestsTo("GET", "/api/rest/v1/relation/syncdata").empty());
    EXPECT_GT(hudShown("您的申请已经提交，请等待老师审核"), 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A failed join differs from a good one only in its message; the way out is the same.
TEST_F(BindClassTest, AFailedJoinSaysSoAndStillLeaves)
{
    backend.on("PUT", kJoinPath, ScriptedReply::error(500, 500, "boom"));
    open(std::make_shared<UIViewController>());
    chooseSecondClass("Ok");
    EXPECT_GT(hudShown("申请绑定班级失败，请重试"), 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BindClassTest, DuringOnboardingTheDashboardIsPresented)
{
    backend.on("PUT", kJoinPath, ScriptedReply::json({ { "id", 77 } }));
    open(std::make_shared<LoginViewController>());
    chooseSecondClass("Ok");
    // The dashboard may be reported by the screen or by its navigation controller, so both are
    // asked.
    auto presented = screen->presentedViewController() ? screen->presentedViewController() : navigation->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->storyboardIdentifier(), "DashBoard");
    // Presenting covers the stack without popping it, so all three controllers remain.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(BindClassTest, AKindergartenWithoutClassesGivesAnEmptyList)
{
    // Removes the class list that SetUp() scripted, so that the failure is the reply the screen
    // gets. A failed load then shows no rows and raises no alert.
    backend.clearScript();
    backend.on("GET", kClassesPath, ScriptedReply::error(500, 500, "boom"));
    open(std::make_shared<UIViewController>());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(alertsShown().empty());
}

TEST_F(BindClassTest, AnotherScreensJoinDoesNotMoveThisOne)
{
    open(std::make_shared<UIViewController>());
    // No class was chosen on this screen, so a reported success belongs to a join made elsewhere
    // and must leave the stack as it was.
    screen->didJoinClass(true);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(BindClassTest, AKeywordHitOpensTheKindergartenPageForTheChild)
{
    // The distance is empty here, which the results have to accept. The id 12 becomes the schoolId
    // of the page that opens.
    backend.on("GET", "/api/rest/school/351/search/keyword",
        ScriptedReply::json(json::array({ { { "id", 12 }, { "shortName", "阳光" }, { "address", "路" }, { "distance", "" } } })));
    auto results = std::make_shared<SearchKindergartenReasultViewController>();
    results->setValue("childId", 77);
    navigation = showInStack(results);
    results->searchKeyWord("阳光");
    settle();
    results->tableViewDidSelectRowAtIndexPath(*results->tableView(), NSIndexPath { 0, 0 });
    settle();
    auto top = navigation->topViewController();
    // Stops here if the tap pushed nothing; otherwise the checks below would read the results
    // screen itself.
    ASSERT_NE(top, results);
    EXPECT_EQ(top->storyboardIdentifier(), "KindergartenDetailVCID");
    // The child id goes in as childId but arrives under tempChildId, so renaming either key breaks
    // the handover.
    EXPECT_EQ(top->valueForKey("tempChildId"), json(77));
    EXPECT_EQ(top->valueForKey("schoolId"), json(12));
}
