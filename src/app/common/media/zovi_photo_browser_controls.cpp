// The bars around the pages of the paged viewer: navigation buttons and
// title, the toolbar, hiding the controls on a timer, the navigation bar's
// look while the viewer shows, rotation, the grid sliding in and out, and
// Done and Cancel.
#include "app/common/media/zovi_photo_browser.h"

#include "app/common/media/zovi_caption_view.h"
#include "app/common/media/zovi_grid_view_controller.h"
#include "app/common/media/zovi_zooming_scroll_view.h"
#include "app/common/app_image.h"

#include "platform/foundation/open_hooks.h"
#include "platform/foundation/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/localized.h"
#include "platform/ui/screen.h"
#include "platform/ui/user_interface_idiom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprout {

using namespace platform;

namespace {

// Builds the bars around the pages and decides when they show. buildControls must run before
// setUpNavigationAndToolbar and setControlsHidden, which both use m_toolbar without a check.
// Toggling, the hide timer and the grid all go through setControlsHidden, which fades the bars and
// captions together and owns the restart of the single timer. The stack's navigation bar is shared
// with other screens, so its look is stored on appearing and put back on a pop. While
// m_gridController is set, the title, hiding, Done and Cancel all behave differently.
std::function<void()>& zoviBrowserAudioBookDismissHook()
{
    // A local static is constructed at the first call, so code running during static
    // initialization can reach it whatever the order.
    static std::function<void()> hook;
    return hook;
}

// The variable exists only for the declare call in its initializer. The lambda looks at the hook
// when it is asked, so a hook installed later still counts.
[[maybe_unused]] const bool kAudioBookDismissDeclared
    = platform::OpenHooks::shared().declare("audioBook.photoViewerDismiss", [] { return bool(zoviBrowserAudioBookDismissHook()); });

bool zoviBrowserIsLandscape()
{
    const auto orientation = UIApplication::sharedApplication().statusBarOrientation();
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

// Works on a copy, and a negative distance moves up: y 0 moved by -480 gives -480, just above a
// view 480 points high.
CGRect zoviBrowserMovedDown(CGRect frame, double by)
{
    frame.origin.y += by;
    return frame;
}

}

// Replaces any earlier hook. An empty function switches it off, as viewWillAppear tests the hook
// before calling it.
void ZoviPhotoBrowser::setAudioBookDismissHook(std::function<void()> hook)
{
    zoviBrowserAudioBookDismissHook() = std::move(hook);
}

// Reads the arrow and action options once; an option that is off leaves its button null, which the
// later methods test for. The toolbar is not added to the view here, setUpNavigationAndToolbar
// does that.
void ZoviPhotoBrowser::buildControls()
{
    m_toolbar = std::make_shared<UIToolbar>(frameForToolbar());
    m_toolbar->setTintColor(UIColor::whiteColor());
    m_toolbar->setBarTintColor(std::nullopt);
    m_toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    m_toolbar->setAccessibilityIdentifier("toolbar");
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    // Turns a method into a button handler. The viewer owns the buttons, so the handler holds it
    // weakly to avoid a cycle, and a tap after the viewer is gone does nothing.
    auto call = [weak](void (ZoviPhotoBrowser::*method)()) {
        return [weak, method](UIControl&) {
            if (auto strong = weak.lock())
                ((*strong).*method)();
        };
    };
    if (m_displayNavArrows) {
        m_previousButton = UIBarButtonItem::withImage(
            appImageNamed("ZoviPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineLeft.png"), call(&ZoviPhotoBrowser::gotoPreviousPage));
        m_nextButton = UIBarButtonItem::withImage(
            appImageNamed("ZoviPhotoBrowser.bundle/images/UIBarButtonItemArrowOutlineRight.png"), call(&ZoviPhotoBrowser::gotoNextPage));
    }
    if (m_displayActionButton)
        m_actionButton = UIBarButtonItem::withSystemItem(platform::UIBarButtonSystemItem::Action, call(&ZoviPhotoBrowser::actionButtonPressed));
}

CGRect ZoviPhotoBrowser::frameForToolbar() const
{
    // Before the view is loaded the screen's bounds stand in, because asking for view() would
    // start loading it.
    const CGRect bounds = isViewLoaded() ? const_cast<ZoviPhotoBrowser*>(this)->view()->bounds() : UIScreen::mainScreen().bounds();
    // The bar is 32 points high on a phone in landscape and 44 otherwise. Upright bounds of 320 by
    // 480 give y 436 and width 320.
    const double height = zoviBrowserIsLandscape() && currentUserInterfaceIdiom() == UIUserInterfaceIdiom::Phone ? 32 : 44;
    return { 0, std::round(bounds.height() - height), std::round(bounds.width()), height };
}

// Falls back to the stack remembered in viewWillAppear, as the live link may already be gone while
// the viewer disappears. Without either stack the answer is false.
bool ZoviPhotoBrowser::isRootOfNavigationStack() const
{
    auto navigation = navigationController();
    if (!navigation)
        navigation = m_navigation.lock();
    return navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this;
}

// Searches for the viewer instead of taking the second screen from the top, since others may lie
// above it. In a stack of A, viewer, B the answer is A; a viewer at the bottom has nothing below
// and gives null.
std::shared_ptr<UIViewController> ZoviPhotoBrowser::controllerBelowInStack() const
{
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() < 2)
        return nullptr;
    const auto& stack = navigation->viewControllers();
    auto self = std::find_if(stack.begin(), stack.end(), [this](const auto& controller) { return controller.get() == this; });
    return self != stack.begin() && self != stack.end() ? *(self - 1) : nullptr;
}

// Changes the navigation item of another screen, so that screen's own back item, possibly null, is
// kept for restorePreviousNavBarAppearance to put back.
void ZoviPhotoBrowser::offerBackTitleOfScreenBelow()
{
    auto below = controllerBelowInStack();
    // Done once: a reload finds the viewer's own item there.
    if (!below || m_previousViewController.lock() == below)
        return;
    auto& item = below->navigationItem();
    const auto& kept = item.backBarButtonItem;
    // The screen's own back title wins, then its screen title, then an empty string.
    std::string title = kept && kept->title() ? *kept->title() : below->title().value_or("");
    // kept refers to the very field that is overwritten below, so this copy has to come first.
    m_previousViewControllerBackButton = kept;
    m_previousViewController = below;
    item.backBarButtonItem = UIBarButtonItem::withTitleAndStyle(std::move(title), platform::UIBarButtonItemStyle::Plain);
}

// Puts the toolbar items together from the current options and photo count, in the order grid,
// arrows, action. A viewer at the root of its stack gets Done and Cancel; a pushed one relies on
// the back button.
void ZoviPhotoBrowser::setUpNavigationAndToolbar()
{
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    auto call = [weak](void (ZoviPhotoBrowser::*method)()) {
        return [weak, method](UIControl&) {
            if (auto strong = weak.lock())
                ((*strong).*method)();
        };
    };
    if (isRootOfNavigationStack()) {
        m_doneButton = UIBarButtonItem::withTitle(localizedString("Done"), call(&ZoviPhotoBrowser::doneButtonPressed));
        navigationItem().setRightBarButtonItem(m_doneButton);
        navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle(localizedString("Cancel"), call(&ZoviPhotoBrowser::dismissSelf)));
    } else {
        offerBackTitleOfScreenBelow();
    }

    auto fixedSpace = UIBarButtonItem::fixedSpace(32);
    auto flexibleSpace = UIBarButtonItem::flexibleSpace();
    std::vector<UIBarButtonItemPtr> items;
    bool hasItems = false;
    if (m_enableGrid) {
        if (!m_gridButton)
            m_gridButton = UIBarButtonItem::withImage(appImageNamed("ZoviPhotoBrowser.bundle/images/UIBarButtonItemGrid.png"),
                call(&ZoviPhotoBrowser::showGridAnimated));
        items.push_back(m_gridButton);
        hasItems = true;
    } else {
        items.push_back(fixedSpace);
    }
    // Arrows make sense only with somewhere to go, so they need at least two photos.
    if (m_previousButton && m_nextButton && numberOfPhotos() > 1) {
        items.insert(items.end(), { flexibleSpace, m_previousButton, flexibleSpace, m_nextButton, flexibleSpace });
        hasItems = true;
    } else {
        items.push_back(flexibleSpace);
    }
    // The action button joins the toolbar when that already has a real button, or when the right
    // navigation slot is taken, for example by Done. Otherwise it takes that slot: with grid and
    // arrows off and the slot empty, the toolbar is left with spaces alone.
    if (!m_actionButton) {
        items.push_back(fixedSpace);
    } else if (hasItems) {
        items.push_back(m_actionButton);
    } else if (navigationItem().rightBarButtonItem()) {
        items.push_back(m_actionButton);
    } else {
        navigationItem().setRightBarButtonItem(m_actionButton);
        items.push_back(fixedSpace);
    }
    // Must be worked out before setItems, which moves the vector away.
    const bool onlySpaces = std::all_of(items.begin(), items.end(), [](const UIBarButtonItemPtr& item) { return item->isSpace(); });
    m_toolbar->setItems(std::move(items));
    // Only taken out of the view, not destroyed: its alpha still records whether the controls are
    // hidden.
    if (onlySpaces)
        m_toolbar->removeFromSuperview();
    else if (!m_toolbar->superview())
        view()->addSubview(m_toolbar);
}

// An open grid comes first, with the selection prompt or the count. After that the delegate's
// title is used, or the position counted from one: index 2 of 7 photos gives "3 / 7" if the slash
// is not translated. A single photo has no title.
void ZoviPhotoBrowser::updateNavigation()
{
    const std::uint64_t count = numberOfPhotos();
    const std::uint64_t index = m_currentPageIndex;
    char title[160];
    if (m_gridController) {
        if (m_gridController->selectionMode()) {
            setTitle(localizedString("Select Photos"));
        } else {
            std::snprintf(title, sizeof title, "%llu %s", static_cast<unsigned long long>(count),
                localizedString(count == 1 ? "photo" : "photos").c_str());
            setTitle(std::string(title));
        }
    } else if (count > 1) {
        auto delegate = m_delegate.lock();
        auto given = delegate ? delegate->photoBrowserTitleForPhotoAtIndex(*this, index) : std::nullopt;
        if (given) {
            setTitle(*given);
        } else {
            std::snprintf(title, sizeof title, "%llu %s %llu", static_cast<unsigned long long>(index + 1),
                localizedString("/").c_str(), static_cast<unsigned long long>(count));
            setTitle(std::string(title));
        }
    } else {
        setTitle(std::nullopt);
    }
    if (m_previousButton)
        m_previousButton->setEnabled(index > 0);
    // Written as a sum because count is unsigned, and count - 1 would wrap to a huge number with
    // no photos.
    if (m_nextButton)
        m_nextButton->setEnabled(index + 1 < count);
    // Matches the test in actionButtonPressed: without a loaded picture a press would do nothing.
    if (m_actionButton) {
        auto photo = count > 0 ? photoAtIndex(index) : nullptr;
        m_actionButton->setEnabled(photo && photo->underlyingImage());
    }
}

// Controls

bool ZoviPhotoBrowser::areControlsHidden() const
{
    // The toolbar's alpha is the only record of this state, so whatever changes it also changes
    // how toggling and the timer behave. Before the toolbar exists the controls count as shown.
    return m_toolbar && m_toolbar->alpha() == 0;
}

double ZoviPhotoBrowser::navigationBarAlpha() const
{
    auto navigation = navigationController();
    if (!navigation)
        navigation = m_navigation.lock();
    return navigation ? navigation->navigationBar().alpha : 1;
}

// Also reaches the remembered stack, because setControlsHidden runs during viewWillDisappear, when
// a pop may have cut the live link.
void ZoviPhotoBrowser::setNavigationBarAlpha(double alpha)
{
    auto navigation = navigationController();
    if (!navigation)
        navigation = m_navigation.lock();
    if (navigation)
        navigation->navigationBar().alpha = alpha;
}

// A request to hide becomes a request to show when there are no photos, the grid is open or the
// controls are set to stay. Each call stops the pending timer; permanent leaves it stopped,
// otherwise a new one starts if the controls are now visible.
void ZoviPhotoBrowser::setControlsHidden(bool hidden, bool animated, bool permanent)
{
    if (numberOfPhotos() == 0 || m_gridController || m_alwaysShowControls)
        hidden = false;
    cancelControlHiding();
    const double duration = animated ? kControlsAnimation : 0;
    // With m_leaveStatusBarAlone set, prefersStatusBarHidden answers from the screen below and
    // does not read this flag.
    if (!m_leaveStatusBarAlone)
        m_statusBarShouldBeHidden = hidden;

    if (areControlsHidden() && !hidden && animated) {
        // Shown from below: start each bar 20 points down so it slides up.
        m_toolbar->setFrame(zoviBrowserMovedDown(frameForToolbar(), kControlsSlide));
        for (const auto& page : m_visiblePages)
            if (auto caption = page->captionView())
                caption->setFrame(zoviBrowserMovedDown(frameForCaptionView(*caption, page->index()), kControlsSlide));
    }
    const double alpha = hidden ? 0 : 1;
    UIViewAnimation::animateWithDuration(duration, 0, 0, [this, hidden, alpha] {
        setNavigationBarAlpha(alpha);
        m_toolbar->setFrame(zoviBrowserMovedDown(frameForToolbar(), hidden ? kControlsSlide : 0));
        m_toolbar->setAlpha(alpha);
        for (const auto& page : m_visiblePages) {
            if (auto caption = page->captionView()) {
                caption->setFrame(zoviBrowserMovedDown(frameForCaptionView(*caption, page->index()), hidden ? kControlsSlide : 0));
                caption->setAlpha(alpha);
            }
            // Selection buttons are moved but not faded. Their x stays as it is and the rest of
            // the frame is worked out again.
            if (auto button = page->selectedButton()) {
                CGRect frame = frameForSelectedButton(*button, page->index());
                frame.origin.x = button->frame().minX();
                button->setFrame(frame);
            }
        }
    });
    if (!permanent)
        hideControlsAfterDelay();
}

// Since permanent is false, a tap that brings the controls back also starts the countdown to hide
// them.
void ZoviPhotoBrowser::toggleControls()
{
    setControlsHidden(!areControlsHidden(), true, false);
}

void ZoviPhotoBrowser::hideControls()
{
    setControlsHidden(true, true, false);
}

// Starts the countdown afresh, so at most one timer is pending and the controls stay for the full
// delay, 5 seconds by default, after the latest call. If the grid is open when it fires,
// setControlsHidden refuses to hide.
void ZoviPhotoBrowser::hideControlsAfterDelay()
{
    if (areControlsHidden())
        return;
    cancelControlHiding();
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    m_controlVisibilityTimer = Timer::singleShot(std::chrono::seconds(m_delayToHideElements), [weak] {
        if (auto strong = weak.lock())
            strong->hideControls();
    });
}

void ZoviPhotoBrowser::cancelControlHiding()
{
    if (m_controlVisibilityTimer) {
        m_controlVisibilityTimer->invalidate();
        m_controlVisibilityTimer.reset();
    }
}

bool ZoviPhotoBrowser::prefersStatusBarHidden() const
{
    return m_leaveStatusBarAlone ? presentingViewControllerPrefersStatusBarHidden() : m_statusBarShouldBeHidden;
}

unsigned ZoviPhotoBrowser::supportedInterfaceOrientations() const
{
    return 30;
}

bool ZoviPhotoBrowser::presentingViewControllerPrefersStatusBarHidden() const
{
    // No screen below a viewer hides the status bar by preference except
    // another viewer whose controls are hidden.
    std::shared_ptr<UIViewController> below;
    // A presenting navigation stack is judged by its top screen, the one that was showing.
    if (auto presenting = presentingViewController()) {
        below = presenting;
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(presenting))
            below = stack->topViewController();
    } else {
        below = controllerBelowInStack();
    }
    // Another viewer below may itself be leaving the status bar alone, in which case the question
    // passes further down.
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(below);
    return viewer && viewer->prefersStatusBarHidden();
}

// Appearance

void ZoviPhotoBrowser::viewWillAppear(bool animated)
{
    if (auto& hook = zoviBrowserAudioBookDismissHook())
        hook();
    UIViewController::viewWillAppear(animated);
    m_navigation = navigationController();
    // Settled before the controls change, since setControlsHidden consults this flag.
    m_leaveStatusBarAlone = presentingViewControllerPrefersStatusBarHidden() || UIApplication::sharedApplication().isStatusBarHidden();
    // Must come before setNavBarAppearance, which overwrites the look being stored. The
    // m_viewIsActive test stops a viewer that was only covered from storing its own look as the
    // previous one.
    if (!m_viewIsActive && !isRootOfNavigationStack())
        storePreviousNavBarAppearance();
    setNavBarAppearance(animated);
    hideControlsAfterDelay();
    // Opens the grid on the first appearance only; returning from a screen that covered the viewer
    // does not bring it up again.
    if (!m_viewHasAppearedInitially) {
        m_viewHasAppearedInitially = true;
        if (m_startOnGrid)
            showGrid(false);
    }
}

void ZoviPhotoBrowser::viewWillDisappear(bool animated)
{
    if (m_shareActivity)
        m_shareActivity->hide();
    m_shareActivity.reset();
    auto navigation = m_navigation.lock();
    // Tells a pop from being covered: a screen pushed on top leaves the viewer in the stack's
    // list, a pop removes it. With no stack remembered it counts as popped.
    const bool popped = !navigation
        || std::none_of(navigation->viewControllers().begin(), navigation->viewControllers().end(),
            [this](const auto& controller) { return controller.get() == this; });
    if (popped && !isRootOfNavigationStack()) {
        m_viewIsActive = false;
        restorePreviousNavBarAppearance(animated);
    }
    cancelPreviousPerformRequests(this);
    // Shows everything at once and without a timer, so nothing pending hides the shared bar after
    // the viewer has left.
    setControlsHidden(false, false, true);
    // The call above has just set the shared bar's alpha to 1, so the stored value goes back after
    // it: a bar that was at 0.5 would otherwise stay at 1.
    if (popped && navigation && m_didSavePreviousStateOfNavBar)
        navigation->navigationBar().alpha = m_previousNavBarLook ? m_previousNavBarLook->alpha : 1;
    UIViewController::viewWillDisappear(animated);
}

void ZoviPhotoBrowser::setNavBarAppearance(bool animated)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    navigation->setNavigationBarHidden(false, animated);
    UINavigationBarLook& bar = navigation->navigationBar();
    bar.tintColor = UIColor::whiteColor();
    bar.barTintColor = std::nullopt;
    bar.shadowImage = nullptr;
    bar.translucent = true;
    bar.barStyle = 2;
    bar.backgroundImage = nullptr;
}

void ZoviPhotoBrowser::storePreviousNavBarAppearance()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    m_didSavePreviousStateOfNavBar = true;
    // A copy of the whole look, so the viewer's later changes to the bar do not reach it.
    m_previousNavBarLook = navigation->navigationBar();
    m_previousNavBarHidden = navigation->isNavigationBarHidden();
}

// Works through m_navigation, since a popped viewer may no longer know its stack. Does nothing
// unless a look was stored earlier.
void ZoviPhotoBrowser::restorePreviousNavBarAppearance(bool animated)
{
    auto navigation = m_navigation.lock();
    if (!m_didSavePreviousStateOfNavBar || !navigation || !m_previousNavBarLook)
        return;
    navigation->setNavigationBarHidden(m_previousNavBarHidden, animated);
    navigation->navigationBar() = *m_previousNavBarLook;
    // The kept item may be null; assigning it then returns the screen below to having no back item
    // of its own.
    if (auto previous = m_previousViewController.lock())
        previous->navigationItem().backBarButtonItem = std::move(m_previousViewControllerBackButton);
    m_previousViewController.reset();
    m_previousViewControllerBackButton = nullptr;
}

// Rotation

void ZoviPhotoBrowser::willRotateToInterfaceOrientation()
{
    // Saved so that willAnimateRotationToInterfaceOrientation can put the index back, whatever
    // changes it between the two calls.
    m_pageIndexBeforeRotation = m_currentPageIndex;
    m_rotating = true;
    // Faded controls leave the navigation bar present at alpha 0. It is truly hidden for the turn,
    // and didRotateFromInterfaceOrientation reverses that.
    if (areControlsHidden()) {
        if (auto navigation = navigationController())
            navigation->setNavigationBarHidden(true);
    }
}

void ZoviPhotoBrowser::willAnimateRotationToInterfaceOrientation()
{
    // Restored before the layout, so the pages are arranged around the photo seen before the turn.
    m_currentPageIndex = m_pageIndexBeforeRotation;
    hideControlsAfterDelay();
    layoutVisiblePages();
}

void ZoviPhotoBrowser::didRotateFromInterfaceOrientation()
{
    m_rotating = false;
    if (areControlsHidden()) {
        if (auto navigation = navigationController()) {
            navigation->setNavigationBarHidden(false);
            // Brings the bar back to the faded state in which setControlsHidden left it, present
            // but invisible.
            navigation->navigationBar().alpha = 0;
        }
    }
}

// Grid

void ZoviPhotoBrowser::showGrid(bool animated)
{
    // One grid at a time, and none before the view exists, as its bounds and the paging scroll
    // view are needed below.
    if (m_gridController || !isViewLoaded())
        return;
    auto grid = ZoviGridViewController::create();
    // hideGrid stores this offset, so a reopened grid returns to its place. Until then y is the
    // largest double. It is handed over before restorePosition runs.
    grid->setInitialContentOffset(m_currentGridContentOffset);
    grid->setBrowser(m_weakSelf);
    grid->setSelectionMode(m_displaySelectionButtons);
    m_gridController = grid;

    const CGRect bounds = view()->bounds();
    const double height = bounds.height();
    // The starting edge follows m_startOnGrid: in a view 480 points high the grid begins at y -480
    // when it is on and at 480 when it is off.
    grid->view()->setFrame(zoviBrowserMovedDown(bounds, m_startOnGrid ? -height : height));
    m_skipNextPagingScrollViewPositioning = true;
    addChildViewController(grid);
    view()->addSubview(grid->view());
    grid->restorePosition();

    // Clears the right slot only if it holds the action button, and remembers that for hideGrid;
    // Done stays where it is.
    if (m_actionButton && navigationItem().rightBarButtonItem() == m_actionButton) {
        m_gridPreviousRightNavItem = m_actionButton;
        navigationItem().setRightBarButtonItem(nullptr);
    } else {
        m_gridPreviousRightNavItem = nullptr;
    }
    // m_gridController is already set, so this writes the grid's title, and the next call keeps
    // the controls up without a timer.
    updateNavigation();
    setControlsHidden(false, true, true);

    const double pagingHeight = m_pagingScrollView->frame().height();
    UIViewAnimation::animateWithDuration(animated ? kGridAnimation : 0, 0, 0, [this, grid, bounds, pagingHeight] {
        grid->view()->setFrame(bounds);
        // The pages leave by the side opposite to where the grid enters, so both move the same
        // way.
        m_pagingScrollView->setFrame(zoviBrowserMovedDown(frameForPagingScrollView(), m_startOnGrid ? pagingHeight : -pagingHeight));
    });
}

// The local pointer keeps the grid alive after the member is cleared, until the slide has ended
// and its view is removed.
void ZoviPhotoBrowser::hideGrid()
{
    auto grid = m_gridController;
    if (!grid)
        return;
    m_currentGridContentOffset = grid->collectionView()->contentOffset();
    if (m_gridPreviousRightNavItem && m_gridPreviousRightNavItem == m_actionButton)
        navigationItem().setRightBarButtonItem(m_gridPreviousRightNavItem);

    const double pagingHeight = m_pagingScrollView->frame().height();
    // Puts the pages at their off-screen place first, so the slide back starts from the correct
    // side.
    m_pagingScrollView->setFrame(zoviBrowserMovedDown(frameForPagingScrollView(), m_startOnGrid ? pagingHeight : -pagingHeight));
    // Cleared before updateNavigation, which would otherwise write the grid's title again, and
    // before the controls are allowed to hide.
    m_gridController.reset();
    updateNavigation();
    updateVisiblePageStates();
    grid->cancelVisibleLoads();

    const CGRect bounds = view()->bounds();
    std::weak_ptr<ZoviPhotoBrowser> weak = m_weakSelf;
    UIViewAnimation::animateWithDuration(kGridAnimation, 0, 0,
        [this, grid, bounds] {
            grid->view()->setFrame(zoviBrowserMovedDown(bounds, m_startOnGrid ? -bounds.height() : bounds.height()));
            m_pagingScrollView->setFrame(frameForPagingScrollView());
        },
        [weak, grid](bool) {
            grid->view()->removeFromSuperview();
            grid->removeFromParentViewController();
            // Held weakly, so the grid is taken down even if the viewer has gone. Passing
            // permanent as false lets the hide timer run again.
            if (auto strong = weak.lock())
                strong->setControlsHidden(false, true, false);
        });
}

// Done and Cancel

bool ZoviPhotoBrowser::toggleGridForDone()
{
    if (!m_enableGrid)
        return false;
    // A viewer that opened on the grid returns to it from a photo, and one that opened on a photo
    // closes the grid. When the viewer is already back in its opening state the answer is false,
    // and the caller goes on to dismiss it.
    if (m_startOnGrid && !m_gridController) {
        showGrid(true);
        return true;
    }
    if (!m_startOnGrid && m_gridController) {
        hideGrid();
        return true;
    }
    return false;
}

// The delegate is asked only after the grid had no use for the press. Without a delegate the
// viewer dismisses itself.
void ZoviPhotoBrowser::doneButtonPressed()
{
    if (!m_doneButton || toggleGridForDone())
        return;
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->photoBrowserDidFinishModalPresentation(*this))
        dismissViewControllerAnimated(true);
}

// Cancel treats the grid as Done does but dismisses without asking the delegate.
void ZoviPhotoBrowser::dismissSelf()
{
    if (!toggleGridForDone())
        dismissViewControllerAnimated(true);
}

}
