#pragma once

#include "app/features/signin/child_form_cells.h"

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"

#include "platform/ui/control.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The fixed interests a child can have; the interest at index i has the
// button tag 1000 + i.
inline constexpr std::array<const char*, 22> kChildInterests { "主持", "演讲", "绘画", "书法", "英语", "珠心算", "钢琴", "唱歌",
    "体操", "舞蹈", "看书", "玩游戏", "游泳", "电子琴", "摄影", "爱美食", "乐器", "击剑", "足球", "篮球", "乒乓球", "羽毛球" };
inline constexpr int64_t kChildInterestFirstTag = 1000;
inline constexpr size_t kChildInterestLimit = 6;

// The grid of interest toggles. A seventh choice is refused with an alert;
// every accepted tap hands the whole selection (tag → name) to
// SelectedInterestBlook.
class BabySelectedInterestCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BabySelectedInterestCell"; }

    // Builds the grid with the interests named in the comma-joined text
    // selected (none for no text).
    void initCellWithInteresting(const std::optional<std::string>& interesting);
    // The height of a grid (564 for the 22 interests).
    double cellHeight() const { return m_height; }
    const std::map<int64_t, std::string>& dict() const { return m_dict; }
    void btnAction(platform::UIControl& sender);

    std::function<void(const std::map<int64_t, std::string>&)> SelectedInterestBlook;

private:
    std::map<int64_t, std::string> m_dict;
    double m_height { 0 };
    bool m_built { false };
};

// Lets a parent pick up to six interests. From the child form (no
// detailModel) finishing hands the selection back; from the child
// information (detailModel set) a changed selection is sent to the server
// first. Main thread only.
class BabyInterestViewController : public BaseTableViewController, public ChildInterestsHandBack {
public:
    std::string className() const override { return "BabyInterestViewController"; }
    // "currentInteresting" (text) and "detailModel" (the child's key values)
    // are taken as the properties.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::optional<std::string>& currentInteresting() const { return m_currentInteresting; }
    void setCurrentInteresting(std::optional<std::string> interesting) { m_currentInteresting = std::move(interesting); }
    const std::shared_ptr<ChildDetailModel>& detailModel() const { return m_detailModel; }
    void setDetailModel(std::shared_ptr<ChildDetailModel> model) { m_detailModel = std::move(model); }
    // Receives the final selection (nullopt when nothing was preselected and
    // nothing tapped).
    std::function<void(const std::optional<InterestEntries>&)> InterestListBlook;
    void setInterestListBlook(std::function<void(const std::optional<InterestEntries>&)> block) override
    {
        InterestListBlook = std::move(block);
    }

    const std::optional<InterestEntries>& selectedDic() const { return m_selectedDic; }
    // The selection's names joined by ","; "" for none.
    std::string interestingWithDic() const;
    // Whether the selection differs, as a set of names, from currentInteresting.
    bool interestChanged() const;

    // Actions.
    void finishedBarBtn();
    void leftBarBtnAction();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0.01; }

protected:
    void viewDidLoad() override;

private:
    void close();

    std::optional<std::string> m_currentInteresting;
    std::shared_ptr<ChildDetailModel> m_detailModel;
    std::optional<InterestEntries> m_selectedDic;
    std::shared_ptr<BabySelectedInterestCell> m_cell;
    bool m_interestingTouched { false };
    bool m_sending { false };
};

// The names of a selection joined by ","; "" for none.
std::string joinInterestNames(const std::optional<InterestEntries>& entries);

}
