#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/school_records.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <string>

namespace sprout {

// One kindergarten of a search: its short name, its address and the
// distance text the server made.
class SchoolSearchCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "schoolSearchCell";

    // A cell reused from the table, or a new one.
    static std::shared_ptr<SchoolSearchCell> cellWithTableView(platform::UITableView& tableView);
    SchoolSearchCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<SchoolSearchData>& schoolSearchData() const { return m_schoolSearchData; }
    // A null record leaves the cell as it was.
    void setSchoolSearchData(std::shared_ptr<SchoolSearchData> data);

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<platform::UILabel>& distanceLabel() const { return m_distanceLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "SchoolSearchCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<SchoolSearchData> m_schoolSearchData;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_addressLabel;
    std::shared_ptr<platform::UILabel> m_distanceLabel;
};

// Opens the kindergarten page of the school for the child (the scene
// "KindergartenDetailVCID" of "Setting"), pushed on the screen's stack.
void openKindergartenDetail(platform::UIViewController& screen, int64_t childId, int64_t schoolId);

}
