#include "platform/ui/view.h"

#include "platform/ui/animation_blocks.h"
#include "platform/ui/control.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/layout_engine.h"
#include "platform/ui/window.h"

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// The one view that takes key input, process-wide as on a phone.
std::weak_ptr<UIView>& firstResponderSlot()
{
    static std::weak_ptr<UIView> slot;
    return slot;
}

// Whether the view's tree ends in a window.
bool liesInWindow(const UIView& view)
{
    const UIView* root = &view;
    while (auto parent = root->superview())
        root = parent.get();
    return dynamic_cast<const UIWindow*>(root) != nullptr;
}

// Passes a window may schedule for itself after the one a mark asked for.
constexpr int kLayoutPassRepeatLimit = 1;

// The first view of the tree, depth first, still marked for layout.
const UIView* firstViewStillMarked(const UIView& view)
{
    if (view.needsLayout())
        return &view;
    for (const auto& sub : view.subviews())
        if (const UIView* marked = firstViewStillMarked(*sub))
            return marked;
    return nullptr;
}

struct AxisShare {
    double lead;
    double size;
    double trail;
};

// Spreads a change of the parent's extent over the flexible parts of one
// axis in proportion to their current lengths.
AxisShare resizeAxis(AxisShare parts, bool flexLead, bool flexSize, bool flexTrail, double delta)
{
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0)
        return parts;
    double total = (flexLead ? parts.lead : 0) + (flexSize ? parts.size : 0) + (flexTrail ? parts.trail : 0);
    auto share = [&](bool flexible, double length) {
        if (!flexible)
            return 0.0;
        return total > 0 ? delta * length / total : delta / count;
    };
    AxisShare result = parts;
    result.lead += share(flexLead, parts.lead);
    result.size += share(flexSize, parts.size);
    result.trail += share(flexTrail, parts.trail);
    return result;
}

}

UIView::UIView() = default;

UIView::UIView(const CGRect& frame)
    : m_frame(frame)
{
}

UIView::~UIView() = default;

void UIView::setFrame(const CGRect& frame)
{
    if (m_frame == frame)
        return;
    // A frame the engine itself worked out moves nothing it reads, so it
    // does not send every tree's next pass the whole way; asked first, so
    // that such a frame leaves the auto layout record (far from the frame
    // in memory) untouched.
    if (!isTakingSolvedFrame(*this) && m_autoLayout)
        bumpLayoutGeneration();
    // Asked first: the layout sets many frames a pass, mostly outside any
    // animation block.
    bool animating = animationBlocksCollecting();
    if (animating && !(m_frame.origin == frame.origin))
        noteAnimatableChange("position", m_frame.center(), frame.center());
    // A move alone needs no layout, no drawing and no resizing below.
    if (m_frame.size == frame.size) {
        m_frame.origin = frame.origin;
        return;
    }
    CGSize oldSize = m_frame.size;
    if (animating)
        noteAnimatableChange("bounds", bounds(), CGRect(0, 0, frame.width(), frame.height()));
    m_frame = frame;
    if (m_autoresizesSubviews)
        layoutSubviewsForResize(oldSize);
    setNeedsLayout();
}

void UIView::setNeedsLayout()
{
    m_needsLayout = true;
    // Raw pointers: this runs from constructors too.
    for (UIView* view = this; view && !view->m_layoutBelow; view = view->m_superview.lock().get())
        view->m_layoutBelow = true;
    scheduleLayoutPass();
}

void UIView::scheduleLayoutPass()
{
    // Raw pointers: this runs from constructors too, before any shared
    // pointer owns the view.
    UIView* root = this;
    for (auto parent = root->m_superview.lock(); parent; parent = parent->m_superview.lock())
        root = parent.get();
    if (!dynamic_cast<UIWindow*>(root) || !RunLoop::main().isCurrentThread())
        return;
    ScheduledLayoutPass& pass = root->m_scheduledLayout;
    if (pass.running) {
        pass.markedWhileRunning = true;
        return;
    }
    if (!pass.token.expired())
        return;
    pass.repeats = 0;
    root->postLayoutPass();
}

void UIView::postLayoutPass()
{
    std::weak_ptr<UIView> window = weak_from_this();
    if (window.expired())
        return;
    auto token = std::make_shared<char>(0);
    m_scheduledLayout.token = token;
    RunLoop::main().post([window, token] {
        if (auto root = window.lock())
            root->runScheduledLayoutPass();
    });
}

void UIView::runScheduledLayoutPass()
{
    ScheduledLayoutPass& pass = m_scheduledLayout;
    pass.token.reset();
    pass.running = true;
    pass.markedWhileRunning = false;
    layoutIfNeeded();
    pass.running = false;
    // Marks made during the pass are mostly of views the same pass reached
    // later; only views still marked call for another one.
    const UIView* marked = pass.markedWhileRunning ? firstViewStillMarked(*this) : nullptr;
    if (!marked)
        return;
    if (pass.repeats >= kLayoutPassRepeatLimit) {
        NSLog("layout: %s is marked again by every pass; the next pass waits for a new mark", marked->describe().c_str());
        return;
    }
    ++pass.repeats;
    postLayoutPass();
}

void UIView::layoutIfNeeded()
{
    std::shared_ptr<UIView> keep = shared_from_this();
    ConstraintLayoutScope constraints(*this);
    if (!m_layoutBelow)
        return;
    // Cleared first: a mark made during the pass sets it again.
    m_layoutBelow = false;
    if (m_needsLayout) {
        m_needsLayout = false;
        constraints.resolveBeforeLayoutSubviews();
        layoutSubviews();
    }
    if (std::none_of(m_subviews.begin(), m_subviews.end(), [](const auto& sub) { return sub->m_layoutBelow; }))
        return;
    // A subview may be removed while its siblings lay out, or marked by
    // one laid out before it.
    auto subviews = m_subviews;
    for (const auto& sub : subviews)
        if (sub->m_layoutBelow)
            sub->layoutIfNeeded();
}

void UIView::layoutSubviewsForResize(const CGSize& oldSize)
{
    double dw = m_frame.size.width - oldSize.width;
    double dh = m_frame.size.height - oldSize.height;
    for (const auto& sub : m_subviews) {
        unsigned mask = sub->m_autoresizingMask;
        if (mask == UIViewAutoresizingNone)
            continue;
        CGRect f = sub->m_frame;
        AxisShare h = resizeAxis({ f.origin.x, f.size.width, oldSize.width - f.maxX() },
            mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
            mask & UIViewAutoresizingFlexibleRightMargin, dw);
        AxisShare v = resizeAxis({ f.origin.y, f.size.height, oldSize.height - f.maxY() },
            mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
            mask & UIViewAutoresizingFlexibleBottomMargin, dh);
        sub->setFrame(CGRect(h.lead, v.lead, h.size, v.size));
    }
}

void UIView::setCenter(const CGPoint& center)
{
    setOrigin({ center.x - m_frame.size.width / 2, center.y - m_frame.size.height / 2 });
}

void UIView::setSize(const CGSize& size)
{
    setFrame({ m_frame.origin.x, m_frame.origin.y, size.width, size.height });
}

void UIView::setOrigin(const CGPoint& origin)
{
    if (m_autoLayout && !(m_frame.origin == origin))
        bumpLayoutGeneration();
    if (!(m_frame.origin == origin))
        noteAnimatableChange("position", m_frame.center(), CGPoint { origin.x + m_frame.width() / 2, origin.y + m_frame.height() / 2 });
    m_frame.origin = origin;
}

CGAffineTransform UIView::transformToSuperview() const
{
    // Turned and scaled about its centre, as a layer is about its anchor.
    const CGPoint middle { m_boundsOrigin.x + m_frame.size.width / 2, m_boundsOrigin.y + m_frame.size.height / 2 };
    const CGPoint centre = m_frame.center();
    return CGAffineTransform { 1, 0, 0, 1, -middle.x, -middle.y }.concat(m_transform).concat({ 1, 0, 0, 1, centre.x, centre.y });
}

CGRect UIView::frameInWindow() const
{
    bool turned = !m_transform.isIdentity();
    for (auto parent = superview(); parent && !turned; parent = parent->superview())
        turned = !parent->m_transform.isIdentity();
    if (turned) {
        // Where the corners land: the upright box around the turned view.
        CGAffineTransform toWindow = transformToSuperview();
        for (auto parent = superview(); parent; parent = parent->superview()) {
            if (!parent->superview() && std::dynamic_pointer_cast<UIWindow>(parent)) {
                toWindow = toWindow.concat({ 1, 0, 0, 1, -parent->m_boundsOrigin.x, -parent->m_boundsOrigin.y });
                break;
            }
            toWindow = toWindow.concat(parent->transformToSuperview());
        }
        return CGRectApplyAffineTransform(bounds(), toWindow);
    }
    CGRect rect = m_frame;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        rect.origin.x -= parent->m_boundsOrigin.x;
        rect.origin.y -= parent->m_boundsOrigin.y;
        if (!parent->superview() && std::dynamic_pointer_cast<UIWindow>(parent))
            break;
        rect.origin.x += parent->m_frame.origin.x;
        rect.origin.y += parent->m_frame.origin.y;
    }
    return rect;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view)
{
    insertSubview(view, m_subviews.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t index)
{
    if (!view || view.get() == this || isDescendantOfView(*view))
        return;
    bool sameParent = view->superview().get() == this;
    if (sameParent) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        size_t from = static_cast<size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        if (from < index)
            --index;
    } else {
        // Keep the view alive while it moves from one parent to the other.
        std::shared_ptr<UIView> keep = view;
        view->removeFromSuperview();
    }
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = weak_from_this();
    if (view->m_constraintUpdatesBelow)
        markConstraintUpdatesBelow();
    if (view->m_displayBelow)
        markDisplayBelow();
    // The tree it joins solves its constraints now.
    if (view->m_autoLayout) {
        view->m_autoLayout->engine.reset();
        bumpLayoutGeneration();
    }
    setNeedsLayout();
    if (!sameParent) {
        view->notifyMovedToWindow();
        // A screen's view come into the window shows its navigation bar,
        // and a field the bar holds may have the focus.
        if (liesInWindow(*this))
            UIKeyboard::followFocusedInput();
    }
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view)
{
    if (view && view->superview().get() == this)
        insertSubview(view, m_subviews.size());
}

void UIView::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    std::shared_ptr<UIView> keep = shared_from_this();
    auto& siblings = parent->m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    m_superview.reset();
    // The constraints that named it are gone from the tree it left.
    if (m_autoLayout)
        bumpLayoutGeneration();
    if (auto responder = firstResponderSlot().lock(); responder && (responder == keep || responder->isDescendantOfView(*this)))
        responder->resignFirstResponder();
    notifyMovedToWindow();
    // A screen's view gone from the window takes its navigation bar along,
    // and with it the focus of a field the bar holds.
    if (liesInWindow(*parent))
        UIKeyboard::followFocusedInput();
}

void UIView::notifyMovedToWindow()
{
    didMoveToWindow();
    // An input that took the focus outside any window (a screen focusing
    // its field while it loads) gets the keyboard now that it is shown,
    // its screen already given its room.
    if (auto input = dynamic_cast<const UITextInputTraits*>(this); input && isFirstResponder() && liesInWindow(*this))
        UIKeyboard::textInputDidFocus(*this, *input);
    for (const auto& sub : m_subviews) {
        // A subview added by its parent's constructor got no link up (nothing
        // owned the parent yet); without it, focus and endEditing could not
        // find the subview in its window. The parent is owned by now.
        if (sub->m_superview.expired())
            sub->m_superview = weak_from_this();
        sub->notifyMovedToWindow();
    }
}

bool UIView::isDescendantOfView(const UIView& view) const
{
    for (const UIView* v = this; v; v = v->m_superview.lock().get())
        if (v == &view)
            return true;
    return false;
}

std::shared_ptr<UIWindow> UIView::window() const
{
    std::shared_ptr<const UIView> root = shared_from_this();
    while (auto parent = root->superview())
        root = parent;
    return std::dynamic_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(root));
}

std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag)
{
    if (m_tag == tag)
        return shared_from_this();
    for (const auto& sub : m_subviews)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

CGSize UIView::sizeThatFits(const CGSize&) const
{
    return m_frame.size;
}

void UIView::sizeToFit()
{
    setSize(sizeThatFits(m_frame.size));
}

bool UIView::isReachable() const
{
    for (const UIView* v = this; v; v = v->m_superview.lock().get())
        if (v->m_hidden || v->m_alpha <= 0.01 || !v->m_userInteractionEnabled)
            return false;
    return true;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    if (auto old = recognizer->view())
        old->removeGestureRecognizer(recognizer);
    recognizer->m_view = weak_from_this();
    m_recognizers.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end())
        return;
    (*it)->m_view.reset();
    m_recognizers.erase(it);
}

std::shared_ptr<UIView> UIView::hitTest(const CGPoint& point)
{
    if (m_hidden || m_alpha <= 0.01 || !m_userInteractionEnabled || !pointInside(point))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const auto& sub = *it;
        CGPoint local = sub->m_transform.isIdentity()
            ? CGPoint { point.x - sub->m_frame.origin.x + sub->m_boundsOrigin.x, point.y - sub->m_frame.origin.y + sub->m_boundsOrigin.y }
            : sub->transformToSuperview().inverted().apply(point);
        if (auto hit = sub->hitTest(local))
            return hit;
    }
    return shared_from_this();
}

bool UIView::handleTap()
{
    bool handled = false;
    if (onTap) {
        onTap();
        handled = true;
    }
    // Copy: an action may remove the recogniser or the view itself.
    auto recognizers = m_recognizers;
    for (const auto& recognizer : recognizers) {
        auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer);
        if (tap && tap->isEnabled() && tap->numberOfTapsRequired == currentTapCount()) {
            if (tap->recognize(currentTouchLocation(*this)))
                handled = true;
        }
    }
    return handled;
}

bool UIView::pointInside(const CGPoint& point) const
{
    return bounds().contains(point);
}

void UIView::touchesBegan(const std::vector<UITouch>& touches)
{
    forwardTouches(touches, &UIView::touchesBegan);
}

void UIView::touchesMoved(const std::vector<UITouch>& touches)
{
    forwardTouches(touches, &UIView::touchesMoved);
}

void UIView::touchesEnded(const std::vector<UITouch>& touches)
{
    forwardTouches(touches, &UIView::touchesEnded);
}

void UIView::touchesCancelled(const std::vector<UITouch>& touches)
{
    forwardTouches(touches, &UIView::touchesCancelled);
}

void UIView::forwardTouches(const std::vector<UITouch>& touches, void (UIView::*handler)(const std::vector<UITouch>&))
{
    auto parent = superview();
    if (!parent)
        return;
    std::vector<UITouch> moved = touches;
    for (auto& touch : moved) {
        touch.location.x += m_frame.origin.x;
        touch.location.y += m_frame.origin.y;
        touch.view = parent;
    }
    ((*parent).*handler)(moved);
}

bool UIView::tap()
{
    if (!isReachable())
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    playTapTouchesToWatcher();
    for (std::shared_ptr<UIView> v = keep; v; v = v->superview())
        if (v->handleTap())
            return true;
    return false;
}

void UIView::playTapTouchesToWatcher()
{
    // touchAt has played the finger's touches already.
    if (isPlayingTouch())
        return;
    for (std::shared_ptr<UIView> v = shared_from_this(); v; v = v->superview()) {
        // A control keeps the touches that begin in it.
        if (dynamic_cast<const UIControl*>(v.get()))
            return;
        if (!v->watchesTouchesWithin())
            continue;
        const CGPoint here = currentTouchLocation(*this);
        const CGRect mine = frameInWindow();
        const CGRect its = v->frameInWindow();
        std::vector<UITouch> touches { { v, { here.x + mine.origin.x - its.origin.x, here.y + mine.origin.y - its.origin.y }, currentTapCount() } };
        v->touchesBegan(touches);
        v->touchesEnded(touches);
        return;
    }
}

bool UIView::tapAt(const CGPoint& point)
{
    auto hit = hitTest(point);
    return hit && hit->tap();
}

bool UIView::becomeFirstResponder()
{
    if (!canBecomeFirstResponder() || !isReachable())
        return false;
    auto& slot = firstResponderSlot();
    auto current = slot.lock();
    if (current.get() == this)
        return true;
    if (current) {
        s_handingOver = true;
        current->resignFirstResponder();
        s_handingOver = false;
    } else if (UIKeyboard::isVisible()) {
        // The input the keyboard was up for was freed without giving up the
        // focus; left up, the keyboard would not be announced again and the
        // new input's screen would lay itself out as if it were down.
        UIKeyboard::reset();
    }
    slot = weak_from_this();
    // A text input put in the first responder's place, by a tap or by its
    // screen, puts the keyboard (or its own input view) up: once it is on
    // screen (in a window, or on a shown navigation bar or alert), as the
    // phone announces it to a screen already laid out.
    if (auto input = dynamic_cast<const UITextInputTraits*>(this); input && liesOnScreen(*this))
        UIKeyboard::textInputDidFocus(*this, *input);
    return true;
}

bool UIView::resignFirstResponder()
{
    auto& slot = firstResponderSlot();
    if (slot.lock().get() != this)
        return false;
    slot.reset();
    didResignFirstResponder();
    return true;
}

bool UIView::isFirstResponder() const
{
    return firstResponderSlot().lock().get() == this;
}

bool UIView::isHandingOverFirstResponder()
{
    return s_handingOver;
}

std::shared_ptr<UIView> UIView::currentFirstResponder()
{
    return firstResponderSlot().lock();
}

bool UIView::endEditing(bool)
{
    auto responder = firstResponderSlot().lock();
    if (!responder || !responder->isDescendantOfView(*this))
        return false;
    return responder->resignFirstResponder();
}

std::optional<UIColor> UIView::inheritedTintColor() const
{
    if (m_tintColor)
        return m_tintColor;
    for (auto view = superview(); view; view = view->superview())
        if (view->m_tintColor)
            return view->m_tintColor;
    return std::nullopt;
}

std::string UIView::describe() const
{
    std::string line = className() + " " + describeRect(m_frame);
    if (m_tag != 0)
        line += " tag=" + std::to_string(m_tag);
    if (!m_identifier.empty())
        line += " id=" + m_identifier;
    if (m_hidden)
        line += " hidden";
    if (m_alpha != 1)
        line += " alpha=" + describeNumber(m_alpha);
    if (m_backgroundColor)
        line += " bg=" + m_backgroundColor->hex();
    if (m_layer.cornerRadius != 0)
        line += " radius=" + describeNumber(m_layer.cornerRadius);
    if (m_layer.borderWidth != 0)
        line += " border=" + describeNumber(m_layer.borderWidth) + (m_layer.borderColor ? m_layer.borderColor->hex() : "");
    if (!m_userInteractionEnabled)
        line += " no-touch";
    return line;
}

}
