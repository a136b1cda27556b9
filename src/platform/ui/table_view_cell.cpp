/*
 * Builds one table row, places its parts and describes it as a line of text. Changes to the
 * accessory, the delete button or a label's text ask for a layout, and layoutSubviews then adds,
 * removes and places the parts by what they hold at that moment. An accessory view, the standard
 * marks and the delete button compete for the room at the right; layoutSubviews and accessoryMarks
 * each settle this from the same members, so a change to one usually needs the other. Taps the
 * base class does not take go up the superviews to the table.
 */
#include "platform/ui/table_view_cell.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace sprout::platform {

namespace {

constexpr double kCellMargin = 15;
// Between a row's caption and its value.
constexpr double kCellValueGap = 10;
// Holds any single mark together with the margin: the chevron takes 8 + 15 = 23 of it, the
// checkmark 29 and the detail button exactly 33. A wider mark would reach into the content view.
constexpr double kCellAccessoryWidth = 33;
constexpr double kCellDeleteButtonWidth = 74;
// The standard accessories' marks, their right edge on the cell's margin.
constexpr CGSize kChevronSize { 8, 13 };
constexpr CGSize kCheckmarkSize { 14, 11 };
constexpr double kDetailButtonDiameter = 18;
// Between the detail button and the chevron beside it.
constexpr double kDetailChevronGap = 8;

// The room a standard accessory takes from the content view: the detail
// button beside the chevron needs the chevron's room and its own.
double standardAccessoryRoom(UITableViewCellAccessoryType type)
{
    switch (type) {
    case UITableViewCellAccessoryType::None:
        return 0;
    case UITableViewCellAccessoryType::DetailDisclosureButton:
        // 33 + 18 + 8 = 59, while the marks and the margin fill 15 + 8 + 8 + 18 = 49, so 10 points
        // stay clear beside the content view.
        return kCellAccessoryWidth + kDetailButtonDiameter + kDetailChevronGap;
    case UITableViewCellAccessoryType::DisclosureIndicator:
    case UITableViewCellAccessoryType::Checkmark:
    case UITableViewCellAccessoryType::DetailButton:
        break;
    }
    return kCellAccessoryWidth;
}

}

// The 320 by 44 frame is only a starting size, since layoutSubviews reads the current frame on
// each pass. The parts are made here but not yet added to any view.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRect(0, 0, 320, 44))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<UIView>(CGRect(0, 0, 320, 44)))
    , m_textLabel(std::make_shared<UILabel>())
    , m_imageView(std::make_shared<UIImageView>())
{
    // Every style but Default must get a detail label here: layoutSubviews uses it unchecked in
    // the branches of those styles.
    if (style != UITableViewCellStyle::Default) {
        m_detailTextLabel = std::make_shared<UILabel>();
        m_detailTextLabel->setFont(UIFont::systemFontOfSize(style == UITableViewCellStyle::Subtitle ? 12 : 17));
    }
    // The labels are placed by their text (an empty one leaves the content
    // view), so a text set later, such as one that arrives from work in the
    // background after the row was drawn, lays the cell out again. The
    // labels may outlive the cell; the destructor lets go of the hooks.
    for (UILabel* label : { m_textLabel.get(), m_detailTextLabel.get() })
        if (label)
            label->setOnTextChanged([this] { setNeedsLayout(); });
}

UITableViewCell::~UITableViewCell()
{
    // The hooks hold a bare this, so a text set on a label still owned elsewhere would otherwise
    // call into a destroyed cell.
    for (UILabel* label : { m_textLabel.get(), m_detailTextLabel.get() })
        if (label)
            label->setOnTextChanged({});
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view)
{
    // Layout knows only the current accessory view, so the old one has to be taken out here. The
    // new one is added by the next layoutSubviews; null gives the room back to the standard
    // accessory type.
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    setNeedsLayout();
}

// Only records the state, whether animated or not. No layout is asked for because no frame depends
// on it.
void UITableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
}

void UITableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
}

void UITableViewCell::layoutSubviews()
{
    // The content view and its standard parts are added on first layout so
    // that a subclass's own subviews of the content view keep their order.
    if (m_contentView->superview().get() != this)
        insertSubview(m_contentView, 0);
    // An accessory view wins over the accessory type, and the delete button's width replaces
    // either. In a row 320 wide the content view gets 287 beside a chevron and 246 beside the
    // delete button.
    double accessory = m_accessoryView ? m_accessoryView->frame().width() + kCellMargin : standardAccessoryRoom(m_accessoryType);
    if (m_deleteButton)
        accessory = kCellDeleteButtonWidth;
    double width = frame().width();
    double height = frame().height();
    m_contentView->setFrame({ 0, 0, width - accessory, height });
    if (m_accessoryView) {
        if (m_accessoryView->superview().get() != this)
            addSubview(m_accessoryView);
        // The accessory view keeps the size it came with; only its position is set, centred down
        // the row.
        CGSize size = m_accessoryView->frame().size;
        m_accessoryView->setFrame({ width - kCellMargin - size.width, (height - size.height) / 2, size.width, size.height });
    }
    if (m_deleteButton)
        m_deleteButton->setFrame({ width - kCellDeleteButtonWidth, 0, kCellDeleteButtonWidth, height });

    bool hasImage = m_imageView->image() != nullptr;
    bool hasText = !m_textLabel->text().empty();
    bool hasDetail = m_detailTextLabel && !m_detailTextLabel->text().empty();
    // A part that is already where it belongs is left alone, so repeated layouts do not reorder
    // the content view's subviews.
    auto place = [this](const std::shared_ptr<UIView>& view, bool shown) {
        if (shown && view->superview() != m_contentView)
            m_contentView->addSubview(view);
        else if (!shown && view->superview() == m_contentView)
            view->removeFromSuperview();
    };
    place(m_imageView, hasImage);
    place(m_textLabel, hasText);
    if (m_detailTextLabel)
        place(m_detailTextLabel, hasDetail);

    double x = kCellMargin;
    if (hasImage) {
        CGSize size = m_imageView->sizeThatFits({});
        m_imageView->setFrame({ kCellMargin, (height - size.height) / 2, size.width, size.height });
        // The text starts one margin after the image: an image 29 wide puts x at 15 + 29 + 15 =
        // 59.
        x = m_imageView->frame().maxX() + kCellMargin;
    }
    double right = m_contentView->frame().width() - kCellMargin;
    // In a row too narrow for its image and accessory this stops at zero instead of giving a
    // negative width.
    double textWidth = std::max(0.0, right - x);
    switch (m_style) {
    case UITableViewCellStyle::Default:
        m_textLabel->setFrame({ x, 0, textWidth, height });
        break;
    case UITableViewCellStyle::Subtitle:
        // Without a detail the text has the whole height; with one, a row 44 high gives each label
        // 22.
        m_textLabel->setFrame({ x, 0, textWidth, hasDetail ? height / 2 : height });
        m_detailTextLabel->setFrame({ x, height / 2, textWidth, height / 2 });
        break;
    case UITableViewCellStyle::Value1: {
        // The caption says what the row is, so it keeps its width; a value
        // longer than the rest of the row is cut with "…" there.
        const double caption = hasText ? std::min(m_textLabel->sizeThatFits({}).width, textWidth) : 0;
        const double gap = hasText ? kCellValueGap : 0;
        // With textWidth 290, a caption of 100 and a value of 250, the value is cut to 290 - 100 -
        // 10 = 180.
        const double detailWidth = std::min(m_detailTextLabel->sizeThatFits({}).width, std::max(0.0, textWidth - caption - gap));
        // The caption's label takes all that the value leaves, 290 - 180 - 10 = 100 in that case,
        // and more when the value is short.
        m_textLabel->setFrame({ x, 0, textWidth - detailWidth - (hasDetail ? gap : 0), height });
        m_detailTextLabel->setFrame({ right - detailWidth, 0, detailWidth, height });
        break;
    }
    case UITableViewCellStyle::Value2: {
        // The caption has a fixed share whatever its text: of 290 it gets 87, and the detail gets
        // 290 - 87 - 6 = 197.
        double labelWidth = textWidth * 0.3;
        m_textLabel->setFrame({ x, 0, labelWidth, height });
        m_detailTextLabel->setFrame({ x + labelWidth + 6, 0, std::max(0.0, textWidth - labelWidth - 6), height });
        break;
    }
    }
}

// Computes the marks afresh from the bounds and the accessory type, with no need for a layout pass
// first. The marks are not subviews.
UITableViewCell::AccessoryMarks UITableViewCell::accessoryMarks() const
{
    AccessoryMarks marks;
    if (m_accessoryView || m_deleteButton)
        return marks;
    const CGRect bounds = this->bounds();
    const double right = bounds.maxX() - kCellMargin;
    auto centredDown = [&](double x, CGSize size) { return CGRect(x, bounds.origin.y + (bounds.height() - size.height) / 2, size.width, size.height); };
    const CGSize circle { kDetailButtonDiameter, kDetailButtonDiameter };
    switch (m_accessoryType) {
    case UITableViewCellAccessoryType::None:
        break;
    case UITableViewCellAccessoryType::DisclosureIndicator:
        marks.chevron = centredDown(right - kChevronSize.width, kChevronSize);
        break;
    case UITableViewCellAccessoryType::Checkmark:
        marks.checkmark = centredDown(right - kCheckmarkSize.width, kCheckmarkSize);
        break;
    case UITableViewCellAccessoryType::DetailDisclosureButton:
        marks.chevron = centredDown(right - kChevronSize.width, kChevronSize);
        // Measured from the chevron, which must be set first. In bounds 320 wide the chevron spans
        // 297 to 305 and the circle 271 to 289.
        marks.detailButton = centredDown(marks.chevron->minX() - kDetailChevronGap - circle.width, circle);
        break;
    case UITableViewCellAccessoryType::DetailButton:
        marks.detailButton = centredDown(right - circle.width, circle);
        break;
    }
    return marks;
}

bool UITableViewCell::handleTap()
{
    if (UIView::handleTap())
        return true;
    // The cell need not be a direct child of its table, so the search climbs until it meets one.
    // The nearest table's answer is final, and a cell outside any table leaves the tap unhandled.
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (auto table = std::dynamic_pointer_cast<UITableView>(parent))
            return table->cellTapped(std::static_pointer_cast<UITableViewCell>(shared_from_this()));
    }
    return false;
}

std::string UITableViewCell::displayedText() const
{
    std::string text = m_textLabel->text();
    // The separator appears only between two texts: "Name" and "Ada" give "Name | Ada", a detail
    // alone just "Ada".
    if (m_detailTextLabel && !m_detailTextLabel->text().empty())
        text += (text.empty() ? "" : " | ") + m_detailTextLabel->text();
    return text;
}

void UITableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> commit)
{
    // A second call replaces the button instead of laying another over it.
    hideDeleteConfirmation();
    m_deleteButton = std::make_shared<UIButton>();
    m_deleteButton->setTitle(title, UIControlStateNormal);
    m_deleteButton->setBackgroundColor(UIColor::redColor());
    // The button's handler owns the commit function; an empty one makes the tap do nothing.
    m_deleteButton->addTarget([commit = std::move(commit)](UIControl&) {
        if (commit)
            commit();
    },
        UIControlEventTouchUpInside);
    addSubview(m_deleteButton);
    setNeedsLayout();
    // The button gets its frame only in layoutSubviews, so the pass runs now and the button is in
    // place on return.
    layoutIfNeeded();
}

void UITableViewCell::hideDeleteConfirmation()
{
    if (!m_deleteButton)
        return;
    m_deleteButton->removeFromSuperview();
    // A null pointer is what tells layoutSubviews and accessoryMarks that the room is free again.
    m_deleteButton.reset();
    setNeedsLayout();
}

std::string UITableViewCell::describe() const
{
    std::string line = UIView::describe();
    if (m_indexPath)
        line += " row=" + m_indexPath->describe();
    if (!m_reuseIdentifier.empty())
        line += " reuse=" + m_reuseIdentifier;
    if (auto text = displayedText(); !text.empty())
        line += " \"" + text + "\"";
    // Tells the type that was set, even while an accessory view or the delete button keeps its
    // marks from showing.
    switch (m_accessoryType) {
    case UITableViewCellAccessoryType::None:
        break;
    case UITableViewCellAccessoryType::DisclosureIndicator:
        line += " >";
        break;
    case UITableViewCellAccessoryType::Checkmark:
        line += " checkmark";
        break;
    case UITableViewCellAccessoryType::DetailDisclosureButton:
    case UITableViewCellAccessoryType::DetailButton:
        line += " (i)";
        break;
    }
    if (m_selected)
        line += " selected";
    return line;
}

}
