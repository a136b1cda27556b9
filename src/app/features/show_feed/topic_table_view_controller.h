#pragma once

// The older list of the show feed's topics ("往期话题"): one large card per
// topic with six of its pictures, its name between "#" signs and its picture
// count; a tap opens the show grid of that topic. Offered at the foot of the
// special topics page. Loads once, behind a loading HUD, through the
// facade off the main thread. Main thread only.

#include "app/common/base_view_controller.h"

#include "core/model/child_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class TopicTableViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TopicTableViewCell";

    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "TopicTableViewCell"; }

    void initialize() override;
    void configureModel(const std::shared_ptr<void>& model) override;
    void configureTopic(const std::shared_ptr<ChildTopic>& topic);
    // W × 283 / 320 for every topic.
    static double height();

    const std::array<std::shared_ptr<platform::UIImageView>, 6>& topicImageViews() const { return m_topicImageViews; }
    const std::shared_ptr<platform::UILabel>& topicLabel() const { return m_topicLabel; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return m_countLabel; }

private:
    std::array<std::shared_ptr<platform::UIImageView>, 6> m_topicImageViews;
    std::shared_ptr<platform::UILabel> m_topicLabel;
    std::shared_ptr<platform::UILabel> m_countLabel;
};

class TopicTableViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "往期话题";

    TopicTableViewController();
    std::string className() const override { return "TopicTableViewController"; }

    const std::vector<std::shared_ptr<ChildTopic>>& dataSource() const { return m_dataSource; }
    void loadData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<ChildTopic>> m_dataSource;
};

}
