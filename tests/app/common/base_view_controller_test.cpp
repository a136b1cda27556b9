#include "app/common/base_view_controller.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "platform/vendor/usage_analytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

using PageViews = std::vector<std::pair<std::string, bool>>;

PageViews recordedPageViews()
{
    PageViews views;
    for (const auto& view : UsageAnalytics::shared().pageViews())
        views.emplace_back(view.name, view.begin);
    return views;
}

struct BaseScreenFixture : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    BaseScreenFixture() { UsageAnalytics::shared().clearEvents(); }
};

}

TEST_F(BaseScreenFixture, PageViewsUseTheGivenNameOrTheTitleAtFirstAppearance)
{
    // Named before it is shown: the name wins over any title.
    auto named = std::make_shared<BaseViewController>();
    named->setPageName("ClassChat");
    named->setTitle("班级群");
    // Untitled at its first appearance: "(null)" for its whole life, even
    // after a title arrives.
    auto untitled = std::make_shared<BaseViewController>();

    auto navigation = UINavigationController::make(named);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(untitled, false);
    untitled->setTitle("later");
    navigation->popViewControllerAnimated(false);

    EXPECT_EQ(recordedPageViews(), (PageViews {
        { "ClassChat", true }, { "ClassChat", false },
        { "(null)", true }, { "(null)", false },
        { "ClassChat", true } }));
}
