/*
 * Places a header view in the space above a scroll view's content, or as a table view's header,
 * and resizes it as the content scrolls. UIScrollViewParallaxHeader attaches the header and finds
 * it again through a map keyed by scroll view; FenkParallaxHeader owns the container, the
 * constraints and the frame arithmetic. Two inputs drive it: shouldPositionParallaxHeader reads
 * the offset and sets frames, while an inset observer adjusts constraint constants. Both work from
 * m_originalHeight and m_originalTopInset, the latter being the top inset without the header's own
 * height on a plain scroll view.
 */
#include "kit/fenk_parallax_header.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace sprout {

using namespace platform;

namespace {

// The header of each scroll view, held weakly: the scroll view owns it as
// a subview or table header.
std::unordered_map<const UIScrollView*, std::weak_ptr<FenkParallaxHeader>>& parallaxHeaders()
{
    // Keyed by address, with no removal when a scroll view dies, so parallaxHeader checks each hit
    // against the header's own scroll view.
    static std::unordered_map<const UIScrollView*, std::weak_ptr<FenkParallaxHeader>> headers;
    return headers;
}

NSLayoutConstraintPtr parallaxPin(const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute,
    const std::shared_ptr<UIView>& to, double constant, NSLayoutRelation relation = NSLayoutRelation::Equal)
{
    return NSLayoutConstraint::constraintWithItem(view, attribute, relation, to, attribute, 1, constant);
}

NSLayoutConstraintPtr parallaxHeight(const std::shared_ptr<UIView>& view, NSLayoutRelation relation, double height)
{
    return NSLayoutConstraint::constraintWithItem(view, NSLayoutAttribute::Height, relation, nullptr,
        NSLayoutAttribute::NotAnAttribute, 1, height);
}

// Puts the view in the slot in place of the one before, which leaves the
// container; false when the new one is none.
bool parallaxTakeSlot(std::shared_ptr<UIView>& slot, const std::shared_ptr<UIView>& view)
{
    // Setting the same view again leaves it where it is; setting none empties the slot and takes
    // the old view out.
    if (slot && slot != view)
        slot->removeFromSuperview();
    slot = view;
    if (!view)
        return false;
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return true;
}

}

FenkParallaxHeader::FenkParallaxHeader(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<FenkParallaxHeader> FenkParallaxHeader::initWithScrollView(const std::shared_ptr<UIScrollView>& scrollView,
    const std::shared_ptr<UIView>& contentView, int64_t mode, double height)
{
    auto header = UIView::make<FenkParallaxHeader>(CGRect(0, 0, scrollView ? scrollView->bounds().width() : 0, height));
    header->m_mode = mode;
    header->m_scrollView = scrollView;
    header->m_originalHeight = height;
    // Read before setParallaxHeaderView raises the inset, so it holds the inset without the
    // header's height.
    header->m_originalTopInset = scrollView ? scrollView->contentInset().top : 0;
    header->m_containerView = UIView::make<UIView>(header->bounds());
    header->m_containerView->setClipsToBounds(true);
    // Not inside a table view yet at this point.
    header->m_containerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    header->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    header->addSubview(header->m_containerView);
    // Comes last because setContentView needs the container, the mode, the height and the inset
    // already in place.
    header->setContentView(contentView);
    return header;
}

void FenkParallaxHeader::setContentView(const std::shared_ptr<UIView>& view)
{
    if (!parallaxTakeSlot(m_contentView, view))
        return;
    // The view must be in the container before its constraints are activated, since they relate
    // the two and need a common ancestor.
    m_containerView->addSubview(view);
    applyModeConstraints();
}

void FenkParallaxHeader::applyModeConstraints()
{
    NSLayoutConstraint::deactivateConstraints(m_contentConstraints);
    m_contentConstraints.clear();
    // Center and Top make no size constraint, so the pointer is cleared here and
    // contentInsetDidChange tests it before use.
    m_sizeConstraint.reset();
    const auto& view = m_contentView;
    const auto& container = m_containerView;
    double c = m_originalTopInset;
    std::vector<NSLayoutConstraintPtr> list {
        parallaxPin(view, NSLayoutAttribute::Left, container, 0),
        parallaxPin(view, NSLayoutAttribute::Right, container, 0),
    };
    // Asks for the container's height less the inset, but never below the original height, as the
    // required minimum outranks the equality. With height 200 and inset 64, a container of 300
    // gives 236; one of 220 would give 156, so the view stays at 200.
    auto fillHeight = [&] {
        auto atLeast = parallaxHeight(view, NSLayoutRelation::GreaterThanOrEqual, m_originalHeight);
        atLeast->setPriority(UILayoutPriorityRequired);
        m_sizeConstraint = NSLayoutConstraint::constraintWithItem(view, NSLayoutAttribute::Height, NSLayoutRelation::Equal,
            container, NSLayoutAttribute::Height, 1, -c);
        m_sizeConstraint->setPriority(UILayoutPriorityDefaultHigh);
        list.push_back(atLeast);
        list.push_back(m_sizeConstraint);
    };
    switch (m_mode) {
    case Fill:
        // Half the inset on the centre matches the full inset taken off the height. In a container
        // of 300 with inset 64 the view is 236 high and centred at 182, so it runs from 64 to 300.
        m_positionConstraint = parallaxPin(view, NSLayoutAttribute::CenterY, container, c * 0.5);
        list.push_back(m_positionConstraint);
        fillHeight();
        break;
    case Top:
        m_positionConstraint = parallaxPin(view, NSLayoutAttribute::Top, container, c);
        list.push_back(m_positionConstraint);
        list.push_back(parallaxHeight(view, NSLayoutRelation::Equal, m_originalHeight));
        break;
    case TopFill:
        m_positionConstraint = parallaxPin(view, NSLayoutAttribute::Top, container, c);
        list.push_back(m_positionConstraint);
        fillHeight();
        break;
    case Center:
    // A mode outside the enum is laid out as Center: fixed height, centred, with the shift
    // rounded, so an inset of 45 gives 23.
    default:
        m_positionConstraint = parallaxPin(view, NSLayoutAttribute::CenterY, container, std::round(c * 0.5));
        list.push_back(m_positionConstraint);
        list.push_back(parallaxHeight(view, NSLayoutRelation::Equal, m_originalHeight));
        break;
    }
    NSLayoutConstraint::activateConstraints(list);
    m_contentConstraints = std::move(list);
}

void FenkParallaxHeader::setStickyView(const std::shared_ptr<UIView>& view)
{
    if (!parallaxTakeSlot(m_stickyView, view))
        return;
    size_t above = 0;
    const auto& subviews = m_containerView->subviews();
    // Finds the slot just above the content view: content at 0 puts the sticky view at 1. The
    // content must stay first, because positionScrollViewParallaxHeader takes the first subview as
    // the content.
    for (size_t i = 0; i < subviews.size(); ++i)
        if (subviews[i] == m_contentView)
            above = i + 1;
    m_containerView->insertSubview(view, above);
    rebuildStickyConstraints();
}

void FenkParallaxHeader::setStickyView(const std::shared_ptr<UIView>& view, double height)
{
    // Goes first because it moves the view into the container, which the height constraint below
    // waits for before it is activated. The former height is dropped even when the new view is
    // none.
    setStickyView(view);
    if (m_stickyViewHeightConstraint) {
        m_stickyViewHeightConstraint->setActive(false);
        m_stickyViewHeightConstraint.reset();
    }
    if (!view)
        return;
    m_stickyViewHeightConstraint = parallaxHeight(view, NSLayoutRelation::Equal, height);
    if (view->superview() == m_containerView)
        m_stickyViewHeightConstraint->setActive(true);
}

void FenkParallaxHeader::setStickyViewPosition(int64_t position)
{
    m_stickyViewPosition = position;
    rebuildStickyConstraints();
}

void FenkParallaxHeader::rebuildStickyConstraints()
{
    if (!m_stickyView || m_stickyView->superview() != m_containerView)
        return;
    // The old pins go before new ones are made; otherwise a switch from bottom to top would leave
    // both edges pinned.
    NSLayoutConstraint::deactivateConstraints(m_stickyViewContraints);
    m_stickyViewContraints = {
        parallaxPin(m_stickyView, NSLayoutAttribute::Left, m_containerView, 0),
        parallaxPin(m_stickyView, NSLayoutAttribute::Right, m_containerView, 0),
    };
    // Top sits below the inset, so this pin has to be rebuilt when the inset changes. Any other
    // position value counts as bottom.
    if (m_stickyViewPosition == StickyTop)
        m_stickyViewContraints.push_back(parallaxPin(m_stickyView, NSLayoutAttribute::Top, m_containerView, m_originalTopInset));
    else
        m_stickyViewContraints.push_back(parallaxPin(m_stickyView, NSLayoutAttribute::Bottom, m_containerView, 0));
    NSLayoutConstraint::activateConstraints(m_stickyViewContraints);
}

void FenkParallaxHeader::observeScrollViewInset(UIScrollView& scrollView)
{
    // Held weakly because the header keeps the observation, and a strong capture in its callback
    // could keep the header alive.
    std::weak_ptr<FenkParallaxHeader> weak = std::static_pointer_cast<FenkParallaxHeader>(shared_from_this());
    m_insetObservation = scrollView.observeContentInset(weak, [weak](const UIEdgeInsets&, const UIEdgeInsets& inset) {
        if (auto header = weak.lock())
            header->contentInsetDidChange(inset);
    });
}

void FenkParallaxHeader::stopObservingInset()
{
    if (m_insetObservation)
        m_insetObservation->invalidate();
    m_insetObservation.reset();
}

void FenkParallaxHeader::contentInsetDidChange(const UIEdgeInsets& inset)
{
    // On a plain scroll view the inset includes the header: 264 with a height of 200 leaves 64. A
    // table's header is part of its content, so nothing is taken off.
    m_originalTopInset = inset.top - (m_insideTableView ? 0 : m_originalHeight);
    double c = m_originalTopInset;
    switch (m_mode) {
    // The constants follow applyModeConstraints: a full shift for the top modes, half for the
    // centred ones, and the negated inset for the size in both fill modes.
    case TopFill:
        m_positionConstraint->setConstant(c);
        if (m_sizeConstraint)
            m_sizeConstraint->setConstant(-c);
        break;
    case Top:
        m_positionConstraint->setConstant(c);
        break;
    case Fill:
        m_positionConstraint->setConstant(c * 0.5);
        if (m_sizeConstraint)
            m_sizeConstraint->setConstant(-c);
        break;
    default:
        m_positionConstraint->setConstant(c * 0.5);
        break;
    }
    rebuildStickyConstraints();
}

void FenkParallaxHeader::positionScrollViewParallaxHeader()
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    double y = scroll->contentOffset().y;
    double H = m_originalHeight;
    double c = m_originalTopInset;

    // Computed in single precision and rounded to three decimals through
    // its text, as the listeners compare it.
    float scale = std::max(float((44 - y) / (H + c - 44)), 0.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%0.3f", double(scale));
    double rounded = std::strtod(text, nullptr);
    if (rounded == 0 || rounded >= 2.443) {
        std::map<std::string, std::string> payload { { UIScrollViewParallaxHeader::kScaleProgressKey, text } };
        NotificationCenter::defaultCenter().postNotificationName(UIScrollViewParallaxHeader::kCurrentOffsetYNotification,
            payload, {});
    }
    // Here -264 gives 1, -132 gives 0.5, and any offset from 0 up gives 0.
    m_progress = std::max(float(-y / (H + c)), 0.0f);
    // From 0 up, no space above the content is showing, and a height of -y would not be positive,
    // so the last frame stays.
    if (y >= 0)
        return;
    // Covers exactly the gap from the visible top to the content's origin: at y = -300 the header
    // starts at -300 and is 300 high.
    setFrame({ 0, y, scroll->frame().width(), -y });
    double g = -y;
    if (m_containerView->subviews().empty())
        return;
    auto content = m_containerView->subviews().front();
    for (const auto& view : content->subviews()) {
        std::string name = view->className();
        double width = view->frame().width();
        if (name == "ProfileHeaderView") {
            auto typed = std::dynamic_pointer_cast<FenkProfileCardTyped>(view);
            // At an opening of 300, card type 1 starts at 90 and the others at 40. A view that
            // does not adopt FenkProfileCardTyped also gets 260.
            double lift = typed && typed->profileCardType() == 1 ? 210 : 260;
            view->setFrame({ 0, g - lift, width, g });
        } else if (name == "BookDetailHeaderView") {
            view->setFrame({ 0, -105 + g, width, g });
        } else if (name == "BabyShowHeaderView") {
            // Keeps its own height and rests on the bottom edge: an opening of 300 and a height of
            // 200 put it at 100.
            view->setFrame({ 0, g - m_updateHeight, width, m_updateHeight });
            UIScrollViewParallaxHeader::postNotificationWithContentOffsetY(*scroll, g);
        }
    }
}

void FenkParallaxHeader::positionTableViewParallaxHeader()
{
    auto scroll = scrollView();
    if (!scroll)
        return;
    double y = scroll->contentOffset().y;
    double H = m_originalHeight;
    double c = m_originalTopInset;
    // With H 200 and c 64, offset -64 gives 1 and offset 0 gives 0.68.
    m_progress = std::max(1 - (y + c) / H, 0.0);
    // Past this point the header has scrolled out, and H - y would no longer be a positive height.
    if (y >= H)
        return;
    double height = H - y;
    if (m_mode == Center)
        height = std::round(height);
    // Moves the container inside the header, not the header itself. Its top follows the offset and
    // its bottom stays at H, apart from rounding: y = -64 gives a height of 264.
    m_containerView->setFrame({ 0, y, scroll->frame().width(), height });
}

void UIScrollViewParallaxHeader::setParallaxHeader(UIScrollView& scrollView, const std::shared_ptr<FenkParallaxHeader>& header)
{
    // Only exactly this class: a subclass someone placed stays.
    auto subviews = scrollView.subviews();
    for (const auto& view : subviews) {
        if (view && typeid(*view) == typeid(FenkParallaxHeader)) {
            // Stopped before removal, so later inset changes no longer reach a detached header.
            static_cast<FenkParallaxHeader&>(*view).stopObservingInset();
            view->removeFromSuperview();
        }
    }
    if (!header) {
        parallaxHeaders().erase(&scrollView);
        return;
    }
    auto* table = dynamic_cast<UITableView*>(&scrollView);
    // Set before the header is attached, since the positioning and inset code choose their
    // arithmetic by it.
    header->m_insideTableView = table != nullptr;
    if (table) {
        table->setTableHeaderView(header);
        table->layoutIfNeeded();
    } else {
        scrollView.addSubview(header);
    }
    parallaxHeaders()[&scrollView] = header;
}

std::shared_ptr<FenkParallaxHeader> UIScrollViewParallaxHeader::parallaxHeader(const UIScrollView& scrollView)
{
    auto& headers = parallaxHeaders();
    auto it = headers.find(&scrollView);
    if (it == headers.end())
        return nullptr;
    auto header = it->second.lock();
    // An entry left by a scroll view that is gone names another header.
    if (!header || header->scrollView().get() != &scrollView)
        return nullptr;
    return header;
}

void UIScrollViewParallaxHeader::setParallaxHeaderView(UIScrollView& scrollView, const std::shared_ptr<UIView>& view,
    int64_t mode, double height)
{
    auto self = std::static_pointer_cast<UIScrollView>(scrollView.shared_from_this());
    auto header = FenkParallaxHeader::initWithScrollView(self, view, mode, height);
    setParallaxHeader(scrollView, header);
    // Both heights are set before the first positioning, which may read m_updateHeight;
    // m_headerHeight records what the inset will include.
    header->m_headerHeight = height;
    header->m_updateHeight = height;
    shouldPositionParallaxHeader(scrollView);
    if (!header->m_insideTableView) {
        UIEdgeInsets inset = scrollView.contentInset();
        // An inset of 64 and a height of 200 give 264, and the offset -264 then shows the header
        // fully open.
        inset.top += height;
        scrollView.setContentInset(inset);
        scrollView.setContentOffset({ 0, -inset.top });
    }
    header->observeScrollViewInset(scrollView);
}

void UIScrollViewParallaxHeader::updateParallaxHeaderViewHeight(UIScrollView& scrollView, double height)
{
    auto header = parallaxHeader(scrollView);
    if (!header)
        return;
    header->m_updateHeight = height;
    // Changed before the inset is set, because the observer subtracts this height to find the
    // inset without the header.
    header->m_originalHeight = height;
    UIEdgeInsets inset = scrollView.contentInset();
    double previous = header->m_headerHeight;
    // Both branches add the difference in height: from an inset of 264, going from 200 to 150
    // gives 214, and from 200 to 260 gives 324.
    inset.top = height < previous ? inset.top - (previous - height) : inset.top + (height - previous);
    header->m_headerHeight = height;
    scrollView.setContentInset(inset);
    scrollView.setContentOffset({ 0, -inset.top });
    header->setNeedsLayout();
    header->layoutIfNeeded();
}

void UIScrollViewParallaxHeader::shouldPositionParallaxHeader(UIScrollView& scrollView)
{
    auto header = parallaxHeader(scrollView);
    if (!header)
        return;
    if (header->m_insideTableView)
        header->positionTableViewParallaxHeader();
    else
        header->positionScrollViewParallaxHeader();
}

void UIScrollViewParallaxHeader::postNotificationWithContentOffsetY(UIScrollView&, double offsetY)
{
    // The payload is a float, so a listener has to read it as one and not as a double.
    NotificationCenter::defaultCenter().postNotificationName(kContentOffsetNotification, float(offsetY), {});
}

}
