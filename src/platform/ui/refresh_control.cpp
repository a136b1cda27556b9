/*
 * Runs pull-to-refresh above a scroll view's content and load-more below it. attach() subscribes
 * to the scroll view's changes, the observers move the control between states, and
 * beginRefreshing() enters Refreshing and runs the action. The control then stays in that state,
 * ignoring further begins, until an end call arrives, so whoever supplies the action has to make
 * one. Room is made through the content inset: the header adds its height just for the refresh,
 * the footer for as long as it is attached. detach() gives that height back before the scroll view
 * is forgotten.
 */
#include "platform/ui/refresh_control.h"

#include "platform/ui/drawing.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_measure.h"

#include "platform/media/image_loader.h"

namespace sprout::platform {

namespace {

const char* refreshStateName(RefreshState state)
{
    switch (state) {
    case RefreshState::Idle:
        return "idle";
    case RefreshState::Pulling:
        return "pulling";
    case RefreshState::Refreshing:
        return "refreshing";
    case RefreshState::NoMoreData:
        return "no-more-data";
    }
    // Reached just for a value outside the enum's four names.
    return "idle";
}

}

// The width stays 0 until attach() takes it from the scroll view.
RefreshComponent::RefreshComponent(Action action, double height)
    : UIView(CGRect(0, 0, 0, height))
    , refreshingBlock(std::move(action))
    , m_height(height)
{
}

void RefreshComponent::setTitle(std::string title, RefreshState state)
{
    m_titles[state] = std::move(title);
    setNeedsDisplay();
}

void RefreshComponent::setState(RefreshState state)
{
    // Offset observers call this on each movement, so an unchanged state must not cause a repaint.
    if (m_state == state)
        return;
    m_state = state;
    setNeedsDisplay();
}

void RefreshComponent::drawRect(const CGRect& rect)
{
    const std::string title = titleForState(m_state);
    CGContext* context = UIGraphicsGetCurrentContext();
    // A state without a title draws nothing.
    if (title.empty() || !context || rect.width() <= 0)
        return;
    const UIFont font = UIFont::systemFontOfSize(kTitleFontSize);
    // Cut before measuring, so the text that is really drawn is the one centred.
    const std::string shown = truncatedToWidth(title, font, rect.width());
    const CGSize size = measureText(shown, font);
    context->drawText(shown, { rect.origin.x + (rect.width() - size.width) / 2, rect.origin.y + (rect.height() - size.height) / 2 },
        font, UIColor::rgb(90, 90, 90));
}

std::string RefreshComponent::titleForState(RefreshState state) const
{
    // Uses find() because operator[] would insert an empty title, which a const method cannot do.
    auto it = m_titles.find(state);
    return it == m_titles.end() ? std::string() : it->second;
}

void RefreshComponent::beginRefreshing()
{
    if (m_state == RefreshState::Refreshing || m_state == RefreshState::NoMoreData)
        return;
    // The action may take this control off its scroll view and drop the last other reference; this
    // one keeps the object, and the block it is running, alive until the block returns.
    std::shared_ptr<UIView> keep = shared_from_this();
    // The state changes before the action runs, so an action that calls endRefreshing() at once
    // ends up in Idle. The other order would leave the control stuck in Refreshing.
    setState(RefreshState::Refreshing);
    ++m_refreshCount;
    if (refreshingBlock)
        refreshingBlock();
}

void RefreshComponent::endRefreshing()
{
    // NoMoreData is left alone, so an endRefreshing() that follows endRefreshingWithNoMoreData()
    // does not undo it.
    if (m_state == RefreshState::Refreshing || m_state == RefreshState::Pulling)
        setState(RefreshState::Idle);
}

void RefreshComponent::attach(const std::shared_ptr<UIScrollView>& scrollView)
{
    m_scrollView = scrollView;
    // Keeps the present y, which the header sets before calling this.
    setFrame({ 0, frame().minY(), scrollView->frame().width(), m_height });
}

void RefreshComponent::detach()
{
    // After this scrollView() gives null, and the handlers that need it return early.
    m_observations.clear();
    m_scrollView.reset();
}

std::string RefreshComponent::describe() const
{
    std::string line = UIView::describe() + " " + refreshStateName(m_state);
    if (auto title = titleForState(m_state); !title.empty())
        line += " \"" + title + "\"";
    return line;
}

std::shared_ptr<RefreshHeader> RefreshHeader::headerWithRefreshingBlock(Action action)
{
    return std::make_shared<RefreshHeader>(std::move(action));
}

RefreshHeader::RefreshHeader(Action action)
    : RefreshComponent(std::move(action), kHeight)
{
    // The titles read "pull down to refresh", "release to refresh" and "refreshing".
    setTitle("下拉刷新", RefreshState::Idle);
    setTitle("松开刷新", RefreshState::Pulling);
    setTitle("正在刷新…", RefreshState::Refreshing);
}

void RefreshHeader::attach(const std::shared_ptr<UIScrollView>& scrollView)
{
    // Must precede the base call, which keeps y as it finds it; -54 puts the header just above the
    // content.
    setOrigin({ 0, -m_height });
    RefreshComponent::attach(scrollView);
    // A list shorter than the screen can still be pulled down.
    scrollView->setAlwaysBounceVertical(true);
    // The observers capture a weak reference: this object stores their handles, and a strong
    // capture could keep it alive through its own subscription.
    std::weak_ptr<UIView> weak = weak_from_this();
    m_observations.push_back(scrollView->observeContentOffset(weak, [weak](const CGPoint&, const CGPoint&) {
        if (auto self = std::static_pointer_cast<RefreshHeader>(weak.lock()))
            self->offsetChanged();
    }));
    m_observations.push_back(scrollView->observeDragging(weak, [weak](bool, bool dragging) {
        if (auto self = std::static_pointer_cast<RefreshHeader>(weak.lock()))
            self->draggingChanged(dragging);
    }));
}

void RefreshHeader::detach()
{
    // Taken off in mid-refresh, the header still owes the inset its height. This has to run before
    // the base call resets the scroll view.
    if (m_insetAdded) {
        if (auto scroll = scrollView()) {
            auto inset = scroll->contentInset();
            inset.top -= m_height;
            scroll->setContentInset(inset);
        }
        m_insetAdded = false;
    }
    RefreshComponent::detach();
}

void RefreshHeader::offsetChanged()
{
    auto scroll = scrollView();
    // Follows the finger alone; the content springing back after release does not alter the state.
    if (!scroll || !scroll->isDragging() || isHidden())
        return;
    if (state() != RefreshState::Idle && state() != RefreshState::Pulling)
        return;
    // At rest the offset is -inset.top, so this is 0. With a top inset of 20, an offset of -80
    // gives 60, past 54, and means Pulling; pushing back to -60 gives 40 and returns to Idle, so
    // letting go there starts nothing.
    double pulled = -(scroll->contentOffset().y + scroll->contentInset().top);
    setState(pulled >= m_height ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::draggingChanged(bool dragging)
{
    // Relies on offsetChanged() having set Pulling during the drag.
    if (!dragging && state() == RefreshState::Pulling)
        beginRefreshing();
}

void RefreshHeader::beginRefreshing()
{
    auto scroll = scrollView();
    // Checked here as well as in the base, since the inset must not grow twice.
    if (isRefreshing())
        return;
    if (scroll && !m_insetAdded) {
        auto inset = scroll->contentInset();
        inset.top += m_height;
        scroll->setContentInset(inset);
        m_insetAdded = true;
        // Started by code, the header comes into view itself; after a pull
        // the release lets the content spring back to it.
        if (!scroll->isDragging())
            scroll->setContentOffset({ scroll->contentOffset().x, -inset.top });
    }
    // A refresh asks for everything anew: pictures that failed before are
    // tried again as the reloaded cells ask for them.
    ImageLoader::shared().forgetFailedAddresses();
    // Runs last, so an action that finishes at once finds the inset already added and
    // endRefreshing() can take it off again.
    RefreshComponent::beginRefreshing();
}

void RefreshHeader::endRefreshing()
{
    // A header that is merely being pulled is left alone, so a stray end call does not disturb the
    // drag.
    if (!isRefreshing())
        return;
    RefreshComponent::endRefreshing();
    auto scroll = scrollView();
    if (!scroll || !m_insetAdded)
        return;
    auto inset = scroll->contentInset();
    inset.top -= m_height;
    scroll->setContentInset(inset);
    m_insetAdded = false;
    // With no other inset, a view resting at -54 lies above the new top of 0 and is scrolled
    // there. A reader further down the list is not moved, and a drag in progress is left to the
    // finger.
    if (scroll->contentOffset().y < -inset.top && !scroll->isDragging())
        scroll->setContentOffset({ scroll->contentOffset().x, -inset.top }, true);
}

std::shared_ptr<RefreshFooter> RefreshFooter::footerWithRefreshingBlock(Action action)
{
    return std::make_shared<RefreshFooter>(std::move(action));
}

RefreshFooter::RefreshFooter(Action action)
    : RefreshComponent(std::move(action), kHeight)
{
    // The titles read "pull up to load more", "loading" and "no more data". Pulling has none, as
    // the footer does not enter that state.
    setTitle("上拉加载更多", RefreshState::Idle);
    setTitle("正在加载…", RefreshState::Refreshing);
    setTitle("没有更多数据了", RefreshState::NoMoreData);
}

void RefreshFooter::attach(const std::shared_ptr<UIScrollView>& scrollView)
{
    RefreshComponent::attach(scrollView);
    auto inset = scrollView->contentInset();
    // Without this extra room the footer could not come to rest fully in view under a long list.
    inset.bottom += m_height;
    scrollView->setContentInset(inset);
    // Places the footer for the content there is now; the size observer below does it again after
    // changes.
    placeBelowContent();
    std::weak_ptr<UIView> weak = weak_from_this();
    m_observations.push_back(scrollView->observeContentSize(weak, [weak](const CGSize&, const CGSize&) {
        if (auto self = std::static_pointer_cast<RefreshFooter>(weak.lock()))
            self->placeBelowContent();
    }));
    m_observations.push_back(scrollView->observeContentOffset(weak, [weak](const CGPoint&, const CGPoint&) {
        if (auto self = std::static_pointer_cast<RefreshFooter>(weak.lock()))
            self->offsetChanged();
    }));
    m_observations.push_back(scrollView->observeDragging(weak, [weak](bool, bool dragging) {
        if (auto self = std::static_pointer_cast<RefreshFooter>(weak.lock()))
            self->draggingChanged(dragging);
    }));
}

void RefreshFooter::detach()
{
    // No flag is needed as in the header: the scroll view pointer is set by attach() and cleared
    // by the base detach(), so a second detach() subtracts nothing.
    if (auto scroll = scrollView()) {
        auto inset = scroll->contentInset();
        inset.bottom -= m_height;
        scroll->setContentInset(inset);
    }
    RefreshComponent::detach();
}

void RefreshFooter::placeBelowContent()
{
    // Content 1000 high puts the footer from 1000 to 1044.
    if (auto scroll = scrollView())
        setFrame({ 0, scroll->contentSize().height, scroll->frame().width(), m_height });
}

void RefreshFooter::offsetChanged()
{
    auto scroll = scrollView();
    if (!scroll || isHidden())
        return;
    double contentHeight = scroll->contentSize().height;
    // An empty list does not load by scrolling.
    if (contentHeight <= 0)
        return;
    double visibleBottom = scroll->contentOffset().y + scroll->frame().height();
    // With content of 1000, a bottom inset of 44 and a view 600 high, the footer counts as in view
    // from an offset of 443.5. The half point absorbs an offset that stops just short of the end.
    const bool inView = visibleBottom >= contentHeight + scroll->contentInset().bottom - 0.5;
    // A page that moved the footer below its rows lets the same glide bring
    // it back into view and ask for the next one, as a long flick through a
    // list pages on.
    if (!inView)
        m_loadedThisPull = false;
    // The flag is cleared before this return, so rows that arrive while the state is still
    // Refreshing count as moving the footer away.
    if (!inView || state() != RefreshState::Idle)
        return;
    // Only a person's scroll loads more, not the table's own adjustments.
    if (!scroll->isDragging() && !scroll->isDecelerating())
        return;
    loadOncePerPull();
}

void RefreshFooter::loadOncePerPull()
{
    // A page that answers while the content still bounces at the end and
    // leaves the footer there (an empty one, for a list with no end) must
    // not be asked again on every frame: the footer waits for the next pull.
    if (m_loadedThisPull)
        return;
    // Set before the action runs: if that action ends at once and shifts the content,
    // offsetChanged() can come back here with the state Idle, and the flag stops a second load.
    m_loadedThisPull = true;
    beginRefreshing();
}

void RefreshFooter::draggingChanged(bool dragging)
{
    if (dragging) {
        m_loadedThisPull = false;
        return;
    }
    auto scroll = scrollView();
    // From here on the drag has just ended.
    if (!scroll || isHidden() || state() != RefreshState::Idle)
        return;
    // Content shorter than the view never scrolls the footer fully into
    // view: a push upwards is enough.
    auto inset = scroll->contentInset();
    // Content of 300 plus a bottom inset of 44 fits a view of 600, so a finger that moved up by
    // any amount loads. If offsetChanged() already loaded in this pull, the flag turns this call
    // into nothing.
    double contentHeight = scroll->contentSize().height;
    if (contentHeight > 0 && contentHeight + inset.top + inset.bottom <= scroll->frame().height()
        && scroll->panTranslation().y < 0)
        loadOncePerPull();
}

bool RefreshFooter::handleTap()
{
    if (state() != RefreshState::Idle)
        return false;
    // Calls beginRefreshing() directly, so a tap works even after this pull has loaded. False
    // tells the caller that the tap did nothing.
    beginRefreshing();
    return true;
}

void RefreshFooter::endRefreshingWithNoMoreData()
{
    // Valid straight from Refreshing, with no endRefreshing() first; beginRefreshing() then
    // refuses until resetNoMoreData().
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData()
{
    // Other states are kept, so a reset during a load does not cut it short.
    if (state() == RefreshState::NoMoreData)
        setState(RefreshState::Idle);
}

}
