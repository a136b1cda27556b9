#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/reward_records.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A row of the recommended schools: the school's name, opening date and
// size, and its check state on a framed button ("审核中" accent on white,
// "推荐成功" white on accent). Main thread only.
class RecommandSchoolCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "recommandSettingCell";

    static std::shared_ptr<RecommandSchoolCell> cellWithTableView(platform::UITableView& table);
    RecommandSchoolCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "RecommandSchoolCell"; }

    const std::shared_ptr<UserBonus>& userBonus() const { return m_userBonus; }
    void setUserBonus(std::shared_ptr<UserBonus> bonus);

    const std::shared_ptr<platform::UILabel>& schoolName() const { return m_schoolName; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& schoolSize() const { return m_schoolSize; }
    const std::shared_ptr<platform::UIButton>& statusBtn() const { return m_statusBtn; }

    void layoutSubviews() override;

private:
    void setup();

    std::shared_ptr<platform::UILabel> m_schoolName;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_schoolSize;
    std::shared_ptr<platform::UIButton> m_statusBtn;
    std::shared_ptr<UserBonus> m_userBonus;
};

// "我的推荐": the schools the user recommended, paged by the id of the last
// entry held. Opened from the rewards overview, with a header that repeats
// the counts or without one. Main thread only.
class SettleViewController : public BaseTableViewController {
public:
    static constexpr const char* kEmptyText = "你还没有推荐过幼儿园呢";
    static constexpr const char* kFailedText = "推荐列表没有加载成功，点击重试";

    static std::shared_ptr<SettleViewController> make();
    std::string className() const override { return "SettleViewController"; }

    const std::optional<std::string>& sectionHeaderTitle() const { return m_sectionHeaderTitle; }
    void setSectionHeaderTitle(std::optional<std::string> title) { m_sectionHeaderTitle = std::move(title); }
    const std::vector<std::shared_ptr<UserBonus>>& dataSourceM() const { return m_dataSourceM; }
    bool firstIn() const { return m_firstIn; }

    void loadData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 90; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 35; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;

protected:
    void viewDidLoad() override;

private:
    void pageArrived(std::optional<std::vector<std::shared_ptr<UserBonus>>> page);

    std::optional<std::string> m_sectionHeaderTitle;
    std::vector<std::shared_ptr<UserBonus>> m_dataSourceM;
    bool m_firstIn { true };
    bool m_loading { false };
};

}
