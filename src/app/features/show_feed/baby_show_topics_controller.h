/*
 * Declares the table page of special topics and the row it shows. The page owns the topics and
 * hands one to configModel() for each row asked for, while the cell keeps only its views and not
 * the topic. Cells are reused, so configModel() has to overwrite what the former topic set.
 */
#pragma once

#include "app/common/base_view_controller.h"

#include "app/features/show_feed/show_tab_page.h"

#include "restapi/models.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A special topic: its name, its picture count and four of its pictures.
class BabyShowTopicsCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_cell";

    BabyShowTopicsCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // Depends on the screen width only, so null may be passed.
    static double heightCellWithModel(const std::shared_ptr<GenChildRecordChannelTopicModel>& model);
    void configModel(const std::shared_ptr<GenChildRecordChannelTopicModel>& model);

    const std::shared_ptr<platform::UILabel>& typeLabel() const { return m_typeLabel; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return m_countLabel; }
    const std::array<std::shared_ptr<platform::UIImageView>, 4>& images() const { return m_images; }

    std::string className() const override { return "BabyShowTopicsCell"; }

protected:
    // Makes the labels and image views. configModel() uses them without a null check, so this must
    // have run before it.
    void initialize() override;

private:
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_typeLabel;
    std::shared_ptr<platform::UILabel> m_countLabel;
    // Ordered left to right: index 0 takes topicImage1 and index 3 takes topicImage4.
    std::array<std::shared_ptr<platform::UIImageView>, 4> m_images;
};

// The "专题" page: every special topic of the show feed in one request; a
// tap opens the show grid of that topic's channel. Main thread only.
class BabyShowTopicsController : public BaseTableViewController, public ShowTabPage {
public:
    static constexpr const char* kPageName = "露莫秀_专题";

    const std::vector<std::shared_ptr<GenChildRecordChannelTopicModel>>& dataSource() const { return m_dataSource; }

    // Fetches the whole list anew, without paging; a failed reply keeps the list held.
    void loadData();
    void headerRefresh() override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "BabyShowTopicsController"; }

protected:
    void viewDidLoad() override;

private:
    // The index is the row number. loadData() fills it and skips null entries.
    std::vector<std::shared_ptr<GenChildRecordChannelTopicModel>> m_dataSource;
};

}
