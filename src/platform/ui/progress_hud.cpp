/*
 * Shows, measures and paints a progress overlay: a dark rounded box with an indicator, a label and
 * a detail text. Setters that alter the look end in changed(), which asks for a layout pass and a
 * repaint; both passes and the bezel getters take their geometry from places(), so what is laid
 * out, drawn and reported agrees. show() and hide() flip visibility, record times and bump a
 * generation counter, which a delayed hide compares before it acts. A process-wide list holds
 * shared ownership of HUDs that were shown, so they can outlive their removal from the screen.
 */
#include "platform/ui/progress_hud.h"

#include "platform/ui/drawing.h"
#include "platform/ui/text_measure.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprout::platform {

namespace {

constexpr double kIndicatorSize = 37;
constexpr double kHudBarWidth = 120;
constexpr double kHudBarHeight = 20;
constexpr double kHudCornerRadius = 10;
const UIColor kHudBoxColor = UIColor::white(0, 0.8);
const UIColor kHudInk = UIColor::whiteColor();
constexpr double kPadding = 4;
// The history holds strong references, so this also bounds how many HUDs it keeps alive.
constexpr size_t kShownHistoryLimit = 64;

// Seconds on the main run loop's clock (a virtual clock in tests).
double clockSeconds()
{
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

std::vector<std::shared_ptr<ProgressHUD>>& shownList()
{
    static std::vector<std::shared_ptr<ProgressHUD>> list;
    return list;
}

}

ProgressHUD::ProgressHUD(const CGRect& frame)
    : UIView(frame)
{
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Hidden until show(), in step with m_showing starting as false.
    setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated)
{
    // Without a view the HUD gets an empty frame and no parent, but it is still shown, recorded
    // and returned, so the result is not null.
    auto hud = std::make_shared<ProgressHUD>(view ? view->bounds() : CGRectZero);
    if (view)
        view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return nullptr;
    const auto& subs = view->subviews();
    // Later subviews lie on top, so the search runs from the back. A hidden HUD that is still
    // attached matches too.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it))
            return hud;
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<UIView>& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    // Overrides the HUD's own setting: once detached it is not found again, and a further call
    // reaches the next HUD below, if there is one.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

const std::vector<std::shared_ptr<ProgressHUD>>& ProgressHUD::shownHUDs()
{
    // This is the live list, not a copy: a later show() or clearShownHUDs() changes it under the
    // caller.
    return shownList();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::visibleHUDs()
{
    std::vector<std::shared_ptr<ProgressHUD>> visible;
    // Goes by the m_showing flag alone. A HUD that has dropped out of the history is missed even
    // if it is still showing.
    for (const auto& hud : shownList())
        if (hud->isShowing())
            visible.push_back(hud);
    return visible;
}

void ProgressHUD::clearShownHUDs()
{
    // Drops the references without hiding anything; a HUD enters the list again at its next
    // show().
    shownList().clear();
}

void ProgressHUD::setCustomView(std::shared_ptr<UIView> view)
{
    // An old custom view that has since moved to another parent is left where it is.
    if (m_customView && m_customView->superview().get() == this)
        m_customView->removeFromSuperview();
    m_customView = std::move(view);
    if (m_customView)
        addSubview(m_customView);
    changed();
}

void ProgressHUD::show(bool animated)
{
    // Makes any hide still waiting on a timer stale.
    ++m_generation;
    m_animated = animated;
    m_showing = true;
    // Showing a HUD that is already up restarts its time and clears the earlier hide's records.
    m_shownAt = clockSeconds();
    m_hiddenAt.reset();
    m_hideDelay.reset();
    setHidden(false);
    // The HUD must already be owned by a shared_ptr here, so show() cannot be called from a
    // constructor.
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    auto& list = shownList();
    // A HUD shown again keeps its old place, so the list is ordered by first showing. With 64
    // entries, a new HUD pushes out the first.
    if (std::find(list.begin(), list.end(), self) == list.end()) {
        // A long session keeps only the recent ones.
        if (list.size() >= kShownHistoryLimit)
            list.erase(list.begin());
        list.push_back(self);
    }
}

void ProgressHUD::hide(bool animated)
{
    ++m_generation;
    m_animated = animated;
    // A second hide in a row leaves the first hide's time untouched.
    if (m_showing) {
        m_showing = false;
        m_hiddenAt = clockSeconds();
    }
    // Leaving the superview comes last, as it can release a reference to this HUD; no member is
    // used after it.
    setHidden(true);
    if (m_removeOnHide)
        removeFromSuperview();
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    // The delay is kept as given, even when negative; the timer gets at least 0.
    m_hideDelay = afterDelay;
    // A weak reference, so a waiting timer does not keep the HUD alive.
    std::weak_ptr<UIView> weak = shared_from_this();
    // Scheduling does not bump the counter. If show() made it 1, this hide holds 1; another show()
    // makes it 2 and the timer then does nothing. Of two hides scheduled in a row, the first to
    // fire bumps the counter and cancels the other.
    unsigned generation = m_generation;
    Timer::singleShot(secondsToDuration(std::max(0.0, afterDelay)), [weak, animated, generation] {
        auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (hud && hud->m_generation == generation)
            hud->hide(animated);
    });
}

void ProgressHUD::changed()
{
    setNeedsLayout();
    setNeedsDisplay();
}

ProgressHUD::Places ProgressHUD::places() const
{
    Places places;
    // Text mode, and custom-view mode without a view, match no branch and leave the indicator at
    // its default size.
    CGSize indicator;
    // layoutSubviews() sets this same size back on the custom view, so repeated layouts do not
    // make it drift.
    if (m_mode == ProgressHUDMode::CustomView && m_customView)
        indicator = m_customView->frame().size;
    else if (m_mode == ProgressHUDMode::Indeterminate || m_mode == ProgressHUDMode::AnnularDeterminate
        || m_mode == ProgressHUDMode::Determinate)
        indicator = { kIndicatorSize, kIndicatorSize };
    else if (m_mode == ProgressHUDMode::DeterminateHorizontalBar)
        indicator = { kHudBarWidth, kHudBarHeight };
    // With a frame 320 wide and a margin of 20, texts get 240 and the box at most 280. A frame too
    // narrow to leave room measures the details unlimited and skips the cap below.
    const double maxWidth = std::max(0.0, frame().width() - 4 * m_margin);
    const double textWidth = maxWidth > 0 ? maxWidth : kUnlimitedWidth;
    const CGSize label = measureText(m_labelText, m_labelFont);
    const CGSize details = measureText(m_detailsText, m_detailsFont, textWidth);
    CGSize content;
    // Sums the heights of the parts present, with a gap between neighbours: a 37 spinner and a
    // label 20 high give 37 + 4 + 20 = 61, and a box 101 high with margins of 20.
    for (CGSize part : { indicator, label, details }) {
        if (part.width <= 0 && part.height <= 0)
            continue;
        if (content.height > 0)
            content.height += kPadding;
        content.width = std::max(content.width, part.width);
        content.height += part.height;
    }
    CGSize box { content.width + 2 * m_margin, content.height + 2 * m_margin };
    if (maxWidth > 0)
        box.width = std::min(box.width, maxWidth + 2 * m_margin);
    // The minimum is applied after the cap, so a larger minimum wins.
    box.width = std::max(box.width, m_minSize.width);
    box.height = std::max(box.height, m_minSize.height);
    const CGRect area = bounds();
    // Rounding keeps the offset whole: a spinner alone makes a box 77 wide, which in 320 lies at
    // 122 rather than 121.5.
    places.box = { area.origin.x + std::round((area.width() - box.width) / 2), area.origin.y + std::round((area.height() - box.height) / 2),
        box.width, box.height };
    // The stack is centred down the box, each part across it; a text is
    // cut to the box.
    double y = places.box.origin.y + (box.height - content.height) / 2;
    // Each call moves y down for the next, so the calls below must run from top to bottom. The
    // test for advancing has to match the one that skipped absent parts in the sum, or the stack
    // would sit off centre.
    auto place = [&](CGSize part, bool text) {
        if (text)
            part.width = std::min(part.width, std::max(0.0, box.width - 2 * m_margin));
        const CGRect rect { places.box.origin.x + (box.width - part.width) / 2, y, part.width, part.height };
        if (part.width > 0 || part.height > 0)
            y += part.height + kPadding;
        return rect;
    };
    places.indicator = place(indicator, false);
    places.label = place(label, true);
    places.details = place(details, true);
    return places;
}

CGSize ProgressHUD::bezelSize() const
{
    // Measured afresh on each call, so it reflects the latest setters without waiting for a layout
    // pass.
    return places().box.size;
}

CGRect ProgressHUD::bezelRect() const
{
    return places().box;
}

void ProgressHUD::layoutSubviews()
{
    UIView::layoutSubviews();
    if (!m_customView)
        return;
    const bool shown = m_mode == ProgressHUDMode::CustomView;
    // In other modes the custom view stays a subview and is merely hidden, so switching back needs
    // no new call to setCustomView().
    m_customView->setHidden(!shown);
    if (shown)
        m_customView->setFrame(places().indicator);
    setNeedsDisplay();
}

void ProgressHUD::drawRect(const CGRect&)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const Places parts = places();
    if (m_dimBackground) {
        context->setFillColor(UIColor::white(0, 0.5));
        context->fillRect(bounds());
    }
    // The box with round corners.
    const CGRect& box = parts.box;
    // Limited to half the shorter side, so the corner arcs of a tiny box do not overlap.
    const double radius = std::min({ kHudCornerRadius, box.width() / 2, box.height() / 2 });
    context->setFillColor(kHudBoxColor);
    // Goes clockwise from the top edge; each arc is joined to the one before by a line, which
    // forms the straight sides.
    context->moveToPoint(box.minX() + radius, box.minY());
    context->addArc(box.maxX() - radius, box.minY() + radius, radius, -std::numbers::pi / 2, 0, 0);
    context->addArc(box.maxX() - radius, box.maxY() - radius, radius, 0, std::numbers::pi / 2, 0);
    context->addArc(box.minX() + radius, box.maxY() - radius, radius, std::numbers::pi / 2, std::numbers::pi, 0);
    context->addArc(box.minX() + radius, box.minY() + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2, 0);
    context->closePath();
    context->fillPath();

    const CGRect& mark = parts.indicator;
    const CGPoint middle { mark.origin.x + mark.width() / 2, mark.origin.y + mark.height() / 2 };
    if (m_mode == ProgressHUDMode::Indeterminate) {
        // Twelve spokes, fading round the circle.
        const double outer = mark.width() / 2;
        context->setLineWidth(outer / 5);
        context->setLineCap(CGLineCap::Round);
        // Spokes stand 30 degrees apart and are stroked one by one because each has its own alpha,
        // from 0.25 for the first to 1 for the last. For a 37 mark they run from 9.25 to 16.65
        // from the centre.
        for (int spoke = 0; spoke < 12; ++spoke) {
            const double angle = spoke * std::numbers::pi / 6;
            context->setStrokeColor(kHudInk.colorWithAlphaComponent(0.25 + 0.75 * spoke / 11));
            context->moveToPoint(middle.x + std::cos(angle) * outer / 2, middle.y + std::sin(angle) * outer / 2);
            context->addLineToPoint(middle.x + std::cos(angle) * outer * 0.9, middle.y + std::sin(angle) * outer * 0.9);
            context->strokePath();
        }
    } else if (m_mode == ProgressHUDMode::Determinate || m_mode == ProgressHUDMode::AnnularDeterminate) {
        // A ring filled clockwise from the top as far as the progress.
        const double radius = mark.width() / 2 - 2;
        context->setStrokeColor(kHudInk);
        context->setLineWidth(2);
        context->addArc(middle.x, middle.y, radius, 0, 2 * std::numbers::pi, 0);
        context->strokePath();
        const double done = std::clamp(m_progress, 0.0, 1.0);
        if (done > 0) {
            context->setFillColor(kHudInk);
            context->moveToPoint(middle.x, middle.y);
            // Angle -pi/2 is the top; a progress of 0.25 ends at 0, the right. In a 37 mark the
            // wedge's radius is 14.5, one point short of the ring's inner edge at 15.5.
            context->addArc(middle.x, middle.y, radius - 2, -std::numbers::pi / 2, -std::numbers::pi / 2 + done * 2 * std::numbers::pi, 0);
            context->closePath();
            context->fillPath();
        }
    } else if (m_mode == ProgressHUDMode::DeterminateHorizontalBar) {
        context->setStrokeColor(kHudInk);
        context->setLineWidth(2);
        // Inset by half the line width, so the outline stays inside the mark.
        context->strokeRect({ mark.origin.x + 1, mark.origin.y + 1, mark.width() - 2, mark.height() - 2 });
        context->setFillColor(kHudInk);
        // The 120 by 20 bar has an inside of 114 by 14, so half progress fills 57.
        context->fillRect({ mark.origin.x + 3, mark.origin.y + 3, (mark.width() - 6) * std::clamp(m_progress, 0.0, 1.0), mark.height() - 6 });
    }

    if (!m_labelText.empty() && parts.label.width() > 0)
        context->drawText(truncatedToWidth(m_labelText, m_labelFont, parts.label.width()), parts.label.origin, m_labelFont, kHudInk);
    double y = parts.details.origin.y;
    const double lineHeight = lineHeightForFontSize(m_detailsFont.pointSize);
    for (const WrappedLine& line : wrapText(m_detailsText, m_detailsFont, parts.details.width())) {
        // places() centres the details as one block; each wrapped line is centred again by its own
        // width.
        const double width = measureText(line.text, m_detailsFont).width;
        context->drawText(m_detailsText, line, { parts.box.origin.x + (parts.box.width() - width) / 2, y }, m_detailsFont, kHudInk);
        y += lineHeight;
    }
}

std::string ProgressHUD::describe() const
{
    std::string line = UIView::describe();
    // The mode is written as its enum number, 4 for a custom view.
    line += " mode=" + std::to_string(static_cast<int>(m_mode));
    if (!m_labelText.empty())
        line += " \"" + m_labelText + "\"";
    if (!m_detailsText.empty())
        line += " detail=\"" + m_detailsText + "\"";
    if (m_dimBackground)
        line += " dimmed";
    CGSize bezel = bezelSize();
    line += " box=" + describeNumber(bezel.width) + "x" + describeNumber(bezel.height);
    return line;
}

}
