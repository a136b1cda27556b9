#pragma once

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// A row of the class tab's lists: an icon or picture, a title, the preview
// of the newest item, that item's time and the unread count. The time and
// the count hide when there is none; the count is shown uncapped.
class ChatMenuRowCell : public platform::UITableViewCell {
public:
    ChatMenuRowCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<platform::UIImageView>& menuIcon() const { return m_menuIcon; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return m_countLabel; }

    void layoutSubviews() override;

protected:
    // Shows the preview, the time (ms; hidden at 0) and the count (hidden at 0).
    void showPreview(const std::string& title, const std::string& content, int64_t time, int64_t count);

private:
    std::shared_ptr<platform::UIImageView> m_menuIcon;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_countLabel;
};

}
