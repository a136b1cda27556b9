#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/class_moment_records.h"
#include "core/model/week_summary_records.h"

#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The days of a week menu text (a JSON array of days); empty for a text
// that is not such an array. Entries that are not days are skipped.
std::vector<std::shared_ptr<RecipeProfile>> recipeWeekFromText(std::string_view content);
// Whether a Saturday or Sunday of the week has at least one meal.
bool recipeWeekHasWeekendDishes(const std::vector<std::shared_ptr<RecipeProfile>>& week);

// A meal: its name in bold orange, its dishes wrapping under it.
class RecipesTableViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FoodCell";

    RecipesTableViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "RecipesTableViewCell"; }

    void configureModel(const std::shared_ptr<void>& model) override;
    // The dishes' height at 14 points within the screen width - 20, + 45.
    static double heightForCellWithModel(const std::shared_ptr<Recipe>& recipe);

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
};

// The school's menu of the week, one weekday at a time: the weekday
// segments (Monday to Friday, with Saturday and Sunday when the weekend has
// meals) over the day's meals. Opens on today; a swipe left or right moves
// a day, wrapping round. The scene "SchoolFood" of "ClassGroup". Main
// thread only.
class RecipesViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "营养食谱";
    static constexpr const char* kEmptyText = "暂无食谱数据";

    std::string className() const override { return "RecipesViewController"; }

    const std::shared_ptr<platform::UISegmentedControl>& segMentControl() const { return m_segMentControl; }
    const std::vector<std::shared_ptr<RecipeProfile>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<RecipeProfile>& currentModel() const { return m_currentModel; }

    void loadData();
    void findCurrentModel(const std::string& key);
    void segClick();
    void swipeLeft();
    void swipeRight();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<RecipesViewController> self();
    void momentsArrived(const OptionalRecordList<ClassMomentProfile>& moments, const std::shared_ptr<platform::ProgressHUD>& hud);
    void showSegment(int64_t index);
    const std::vector<std::shared_ptr<Recipe>>* meals() const;

    std::shared_ptr<platform::UISegmentedControl> m_segMentControl;
    std::shared_ptr<ClassMomentProfile> m_profile;
    std::vector<std::shared_ptr<RecipeProfile>> m_dataSource;
    std::shared_ptr<RecipeProfile> m_currentModel;
    bool m_swipesAdded { false };
};

}
