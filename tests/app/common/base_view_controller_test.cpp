#include "app/common/base_view_controller.h"

#include "platform/ui/label.h"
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

TEST_F(BaseScreenFixture, TableAndCollectionScreensReportTheirPageViewsToo)
{
    auto table = std::make_shared<BaseTableViewController>();
    table->setTitle("班级成员");
    auto grid = std::make_shared<BaseCollectionViewController>(nullptr);
    grid->setPageName("相册");

    auto navigation = UINavigationController::make(table);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(grid, false);
    EXPECT_EQ(grid->collectionView()->dataSource().get(), static_cast<UICollectionViewDataSource*>(grid.get()));

    EXPECT_EQ(recordedPageViews(), (PageViews {
        { "班级成员", true }, { "班级成员", false }, { "相册", true } }));
}

namespace {

// Builds its label once and fills it from the model it is given.
class NameCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    int built = 0;
    std::shared_ptr<UILabel> name;

    void configureModel(const std::shared_ptr<void>& model) override
    {
        name->setText(*std::static_pointer_cast<std::string>(model));
    }

protected:
    void initialize() override
    {
        ++built;
        name = UIView::make<UILabel>(CGRect(10, 10, 200, 20));
        contentView()->addSubview(name);
    }
};

}

TEST(LMTableViewCellTest, BuildsItsViewsOnceThenTakesEachModel)
{
    auto cell = LMTableViewCell::create<NameCell>(UITableViewCellStyle::Default, "NameCell");
    EXPECT_EQ(cell->built, 1);
    EXPECT_EQ(cell->reuseIdentifier(), "NameCell");
    cell->configureModel(std::make_shared<std::string>("小明"));
    cell->configureModel(std::make_shared<std::string>("小红"));
    EXPECT_EQ(cell->name->text(), "小红");
    EXPECT_EQ(cell->built, 1);
}
