#pragma once

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <memory>
#include <string>

namespace sprout {

struct ClassGroupMenu;

// One row of the class-group menu: the menu's icon, its title, the preview
// of its newest item, that item's time and the unread count. The time and
// the count hide when there is none; the count is shown uncapped.
class ClassGroupMenuCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GroupMenuCell";
    static constexpr double kRowHeight = 61;

    ClassGroupMenuCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    void configureModel(const ClassGroupMenu& menu);

    const std::shared_ptr<platform::UIImageView>& menuIcon() const { return m_menuIcon; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return m_countLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "ClassGroupMenuCell"; }

private:
    std::shared_ptr<platform::UIImageView> m_menuIcon;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_countLabel;
};

}
