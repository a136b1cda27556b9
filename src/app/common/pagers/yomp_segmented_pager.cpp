/*
 * Keeps a segmented control and a page view controller on the same entry of m_pages. A tap goes
 * from the control to the page controller through pageControlValueChanged, a completed swipe goes
 * back through pageViewControllerDidFinishAnimating, and setSelectedPageIndex sets both. The
 * current index is read from the control, so segment i has to stand for m_pages[i]. After the
 * pages change, updateTitleLabels restores that match; viewWillAppear calls it too. The page
 * controller exists only once viewDidLoad has run.
 */
#include "app/common/pagers/yomp_segmented_pager.h"

#include "kit/colors.h"
#include "kit/segment_selection_store.h"

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/localized.h"
#include "platform/ui/storyboard.h"

#include <algorithm>

namespace sprout {

using namespace platform;

void YompSegmentedPager::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    CGRect bounds = view()->bounds();
    // What a storyboard scene would connect, made here when the subclass
    // brought none.
    if (!m_pageControl) {
        m_pageControl = UIView::make<UISegmentedControl>();
        m_pageControl->setFrame({ 0, 0, bounds.width(), kControlHeight });
        m_pageControl->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        view()->addSubview(m_pageControl);
    }
    if (!m_contentContainer) {
        // With bounds of 320 x 568 the container starts at 40 and is 528 high; the flexible masks
        // then let it follow the screen's size.
        m_contentContainer = UIView::make<UIView>(CGRect(0, kControlHeight, bounds.width(), bounds.height() - kControlHeight));
        m_contentContainer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view()->addSubview(m_contentContainer);
    }

    m_pageViewController = std::make_shared<UIPageViewController>(UIPageViewControllerTransitionStyle::Scroll,
        UIPageViewControllerNavigationOrientation::Horizontal);
    CGRect area = m_contentContainer->bounds();
    m_pageViewController->view()->setFrame({ 0, 0, area.width(), area.height() });
    m_pageViewController->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // shared_from_this requires the screen to be owned by a shared_ptr by the time its view loads.
    auto self = std::static_pointer_cast<YompSegmentedPager>(shared_from_this());
    // Without a data source nobody can swipe.
    if (!m_disableSlide)
        m_pageViewController->setDataSource(std::static_pointer_cast<UIPageViewControllerDataSource>(self));
    // Set even when sliding is disabled; only the data source is what makes swiping possible.
    m_pageViewController->setDelegate(std::static_pointer_cast<UIPageViewControllerDelegate>(self));
    addChildViewController(m_pageViewController);
    m_contentContainer->addSubview(m_pageViewController->view());

    // Attached here, ahead of the select calls that setSelectedPageIndex and the swipe callback
    // make on this control.
    SegmentSelectionStore::attach(*m_pageControl);
    m_pageControl->addTarget(targetAction(self, &YompSegmentedPager::pageControlValueChanged), UIControlEventValueChanged);
    m_pageControl->setBackgroundColor(UIColor::whiteColor());
    m_pageControl->setTintColor(kAccentColor);
    m_pageControl->setTitleTextAttributes({ UIFont::systemFontOfSize(15), UIColor::blackColor() }, UIControlStateNormal);
    m_pageControl->setTitleTextAttributes({ UIFont::systemFontOfSize(15), kAccentColor }, UIControlStateSelected);
    m_pageControl->setSelectionIndicator(UISegmentedControlSelectionIndicator::StripeBelow, kAccentColor, 2);
}

void YompSegmentedPager::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Shows the selected page again before the segments are rebuilt. With nothing selected yet,
    // selectedIndex gives 0, so the first page is shown, and updateTitleLabels then clamps the
    // selection to 0 as well.
    if (!m_pages.empty())
        setSelectedPageIndex(selectedIndex(), animated);
    updateTitleLabels();
}

int64_t YompSegmentedPager::selectedIndex() const
{
    // A control with nothing selected yet stands on its first segment.
    return m_pageControl ? std::max<int64_t>(m_pageControl->selectedSegmentIndex(), 0) : 0;
}

// Compares pointers, so a page is found only if it is the same object as in m_pages; -1 means it
// is not one of them.
int64_t YompSegmentedPager::indexOfPage(const std::shared_ptr<UIViewController>& page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int64_t(it - m_pages.begin());
}

void YompSegmentedPager::setSelectedPageIndex(int64_t index, bool animated)
{
    // Also covers a call made before viewDidLoad, when neither the page controller nor a default
    // control exists.
    if (index < 0 || index >= int64_t(m_pages.size()) || !m_pageViewController)
        return;
    SegmentSelectionStore::select(*m_pageControl, index);
    // The direction is Forward even when the index is lower than the current one; only a tap on a
    // segment picks its direction.
    m_pageViewController->setViewControllers({ m_pages[size_t(index)] }, UIPageViewControllerNavigationDirection::Forward, animated);
}

std::shared_ptr<UIViewController> YompSegmentedPager::selectedController() const
{
    int64_t index = selectedIndex();
    // selectedIndex is not negative, so the upper bound is the only test needed. It fails when
    // there are no pages, or fewer pages than segments.
    return index < int64_t(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

std::vector<std::string> YompSegmentedPager::titleLabels() const
{
    std::vector<std::string> titles;
    for (const auto& page : m_pages) {
        std::optional<std::string> title;
        // The page's own answer comes first, then its title, then the localized placeholder. An
        // empty string returned here counts as an answer and stops the search.
        if (auto titled = std::dynamic_pointer_cast<YompSegmentedPageViewControllerDelegate>(page))
            title = titled->viewControllerTitle();
        if (!title)
            title = page->title();
        titles.push_back(title ? *title : localizedString("NoTitle"));
    }
    return titles;
}

void YompSegmentedPager::updateTitleLabels()
{
    if (!m_pageControl)
        return;
    // Read before the segments are removed, because the selection has to be put back on the new
    // ones.
    int64_t selected = m_pageControl->selectedSegmentIndex();
    m_pageControl->removeAllSegments();
    auto titles = titleLabels();
    for (size_t i = 0; i < titles.size(); ++i)
        m_pageControl->insertSegmentWithTitle(titles[i], int64_t(i));
    // A selection of 3 with two titles left becomes 1, and -1 becomes 0. The test for an empty
    // list is needed because std::clamp is undefined when its upper bound, here -1, lies below the
    // lower one.
    if (!titles.empty())
        m_pageControl->setSelectedSegmentIndex(std::clamp<int64_t>(selected, 0, int64_t(titles.size()) - 1));
}

void YompSegmentedPager::setupPagesFromStoryboardWithIdentifiers(const std::vector<std::string>& identifiers)
{
    if (storyboardName().empty())
        return;
    const auto& registry = StoryboardRegistry::shared();
    for (const auto& identifier : identifiers) {
        // Unknown identifiers are left out without a gap, so later pages move up and an index in
        // m_pages may differ from one in identifiers.
        if (!registry.hasScene(storyboardName(), identifier))
            continue;
        // Pages are appended to those already there, and the segments are not rebuilt here: that
        // waits for updateTitleLabels or the next viewWillAppear.
        if (auto page = UIStoryboard::storyboardWithName(storyboardName()).instantiateViewControllerWithIdentifier(identifier))
            m_pages.push_back(page);
    }
}

void YompSegmentedPager::setPageControlHidden(bool hidden, bool animated)
{
    if (!m_pageControl)
        return;
    auto control = m_pageControl;
    double alpha = hidden ? 0 : 1;
    if (animated)
        UIViewAnimation::animateWithDuration(0.25, 0, 0, [&] { control->setAlpha(alpha); });
    else
        control->setAlpha(alpha);
    control->setHidden(hidden);
    view()->setNeedsLayout();
}

std::shared_ptr<UIViewController> YompSegmentedPager::pageViewControllerViewControllerBeforeViewController(UIPageViewController&,
    const std::shared_ptr<UIViewController>& page)
{
    // The flag can be set after viewDidLoad, when the data source is already connected; this test
    // stops swiping in that case too.
    if (m_disableSlide)
        return nullptr;
    int64_t index = indexOfPage(page);
    // Covers both the first page, 0, and a page that is not in the list, -1.
    if (index <= 0)
        return nullptr;
    return m_pages[size_t(index - 1)];
}

std::shared_ptr<UIViewController> YompSegmentedPager::pageViewControllerViewControllerAfterViewController(UIPageViewController&,
    const std::shared_ptr<UIViewController>& page)
{
    if (m_disableSlide)
        return nullptr;
    int64_t index = indexOfPage(page);
    // An unknown page needs its own test: -1 + 1 is 0, which would pass the upper bound and return
    // the first page.
    if (index < 0 || index + 1 >= int64_t(m_pages.size()))
        return nullptr;
    return m_pages[size_t(index + 1)];
}

void YompSegmentedPager::pageViewControllerDidFinishAnimating(UIPageViewController& pageViewController, bool,
    const std::vector<std::shared_ptr<UIViewController>>&, bool completed)
{
    // A swipe that was let go before the page turned leaves the old page showing, so the selection
    // must stay where it is.
    if (!completed || pageViewController.viewControllers().empty())
        return;
    int64_t index = indexOfPage(pageViewController.viewControllers().back());
    if (index >= 0)
        SegmentSelectionStore::select(*m_pageControl, index);
}

void YompSegmentedPager::pageControlValueChanged()
{
    int64_t tapped = m_pageControl->selectedSegmentIndex();
    const auto& shown = m_pageViewController->viewControllers();
    // Found from the page on show, because the control has already moved to the tapped segment. It
    // is -1 when no page is shown or the page is no longer in m_pages.
    int64_t current = shown.empty() ? -1 : indexOfPage(shown.back());
    auto page = selectedController();
    if (!page)
        return;
    // With page 2 on show, a tap on 0 slides in reverse; with page 0 on show, a tap on 2 slides
    // forward. When current is -1, a tap on any segment goes forward.
    auto direction = tapped <= current ? UIPageViewControllerNavigationDirection::Reverse : UIPageViewControllerNavigationDirection::Forward;
    m_pageViewController->setViewControllers({ page }, direction, true);
}

}
