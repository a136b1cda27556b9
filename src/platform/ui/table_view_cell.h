#pragma once

#include "platform/ui/index_path.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

class UITableView;

enum class UITableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class UITableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class UITableViewCellEditingStyle { None, Delete, Insert };

// A row of a table. The standard styles lay out a text label, a detail text
// label (all styles but Default) and an image view in the content view; an
// accessory (a type or a view of its own) sits at the right. Cells are
// reused: prepareForReuse runs before a dequeued cell is handed out again.
class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~UITableViewCell() override;

    UITableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // The row this cell shows while it is on screen in a table.
    std::optional<NSIndexPath> indexPath() const { return m_indexPath; }

    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    const std::shared_ptr<UILabel>& textLabel() const { return m_textLabel; }
    // Null in the Default style.
    const std::shared_ptr<UILabel>& detailTextLabel() const { return m_detailTextLabel; }
    const std::shared_ptr<UIImageView>& imageView() const { return m_imageView; }

    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type) { m_accessoryType = type; setNeedsLayout(); }
    const std::shared_ptr<UIView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    // Where the standard accessory's marks lie in the cell's bounds, as a
    // picture draws them in the room the layout keeps at the right. None
    // while an accessory view or the delete button takes that room.
    struct AccessoryMarks {
        std::optional<CGRect> chevron;      // the disclosure indicator
        std::optional<CGRect> checkmark;
        std::optional<CGRect> detailButton; // the circle round the "i"
    };
    AccessoryMarks accessoryMarks() const;
    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { m_selectionStyle = style; }
    UIEdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const UIEdgeInsets& inset) { m_separatorInset = inset; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted, bool animated = false);

    // The swipe-to-delete button while it shows, else null; tapping it
    // commits the deletion.
    const std::shared_ptr<UIButton>& deleteConfirmationButton() const { return m_deleteButton; }

    virtual void prepareForReuse() { }

    void layoutSubviews() override;
    std::string className() const override { return "UITableViewCell"; }
    // The cell's texts, joined by " | ", for finding a row by what it shows.
    std::string displayedText() const override;
    std::string describe() const override;

protected:
    // A tap on the row selects it through its table.
    bool handleTap() override;
    // A touch beginning anywhere in the cell reaches the cell's own touch
    // handling before the tap chooses the row.
    bool watchesTouchesWithin() const override { return true; }

private:
    friend class UITableView;
    void showDeleteConfirmation(const std::string& title, std::function<void()> commit);
    void hideDeleteConfirmation();

    UITableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::optional<NSIndexPath> m_indexPath;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UILabel> m_detailTextLabel;
    std::shared_ptr<UIImageView> m_imageView;
    UITableViewCellAccessoryType m_accessoryType { UITableViewCellAccessoryType::None };
    std::shared_ptr<UIView> m_accessoryView;
    UITableViewCellSelectionStyle m_selectionStyle { UITableViewCellSelectionStyle::Default };
    UIEdgeInsets m_separatorInset { 0, 15, 0, 0 };
    bool m_selected { false };
    bool m_highlighted { false };
    std::shared_ptr<UIButton> m_deleteButton;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UITableViewCell;
using platform::UITableViewCellAccessoryType;
using platform::UITableViewCellEditingStyle;
using platform::UITableViewCellSelectionStyle;
using platform::UITableViewCellStyle;
}
