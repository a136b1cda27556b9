#pragma once

#include "platform/ui/table_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// The rows of a table laid out once, in advance (a settings page, a form):
// sections of ready-made cells with optional header and footer titles. The
// cells are never reused; a table showing them asks for nothing else.
class StaticTableDataSource : public UITableViewDataSource {
public:
    struct Section {
        std::vector<std::shared_ptr<UITableViewCell>> cells;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
    };

    std::vector<Section> sections;

    // Appends a section and returns its index.
    size_t addSection(std::vector<std::shared_ptr<UITableViewCell>> cells, std::optional<std::string> headerTitle = std::nullopt);
    std::shared_ptr<UITableViewCell> cellAt(const NSIndexPath& indexPath) const;

    int64_t numberOfSectionsInTableView(UITableView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override { return cellAt(indexPath); }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, int64_t section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, int64_t section) override;
};

}
