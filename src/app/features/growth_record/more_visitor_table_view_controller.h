#pragma once

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/child_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One visit: the visitor's picture (tap: full screen), name and time.
class MoreVisitorCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "MoreVisitorCell"; }
    void configureModel(const std::shared_ptr<void>& model) override;
    std::function<void(const std::string& url, const std::shared_ptr<platform::UIImageView>& view)> tapUserHeaderBlock;

    std::shared_ptr<platform::UIImageView> headerView;
    std::shared_ptr<platform::UILabel> nameLabel, timeLabel;

protected:
    void initialize() override;

private:
    std::string m_url;
};

// The recent visitors of a record or a child ("recordId", "childId" by
// key), fifty to a page, newest first; a row opens the visitor's profile
// card. It takes only the answers to its own requests, one at a time.
// Opened by class name "MoreVisitorTableViewController". Main thread.
class MoreVisitorTableViewController : public BaseTableViewController {
public:
    static constexpr const char* kClassName = "MoreVisitorTableViewController";
    static constexpr int64_t kPageSize = 50;

    std::string className() const override { return kClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t recordId { 0 };
    int64_t childId { 0 };
    const std::vector<std::shared_ptr<ChildRecordVisitor>>& dataSourceM() const { return m_dataSourceM; }

    void loadData();
    void didGetVisitorList(const OptionalRecordList<ChildRecordVisitor>& visitors);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return static_cast<int64_t>(m_dataSourceM.size()); }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<ChildRecordVisitor>> m_dataSourceM;
    bool m_loading { false };
};

}
