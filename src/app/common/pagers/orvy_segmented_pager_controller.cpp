#include "app/common/pagers/orvy_segmented_pager_controller.h"

namespace sprout {

using namespace platform;

const std::shared_ptr<OrvySegmentedPager>& OrvySegmentedPagerController::segmentedPager()
{
    if (m_segmentedPager)
        return m_segmentedPager;
    m_segmentedPager = OrvySegmentedPager::make();
    auto self = std::static_pointer_cast<OrvySegmentedPagerController>(shared_from_this());
    m_segmentedPager->setDelegate(std::static_pointer_cast<OrvySegmentedPagerDelegate>(self));
    m_segmentedPager->setDataSource(std::static_pointer_cast<OrvySegmentedPagerDataSource>(self));
    return m_segmentedPager;
}

void OrvySegmentedPagerController::loadView()
{
    UIViewController::loadView();
    auto frame = view()->frame();
    const auto& pager = segmentedPager();
    pager->setFrame(frame);
    setView(pager);
}

void OrvySegmentedPagerController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The pages are no screens, so the room for the bars that a screen's
    // list gets as it comes on is given to them through the pager.
    segmentedPager()->setVisibleBottomInWindow(visibleBottomInWindow());
}

std::shared_ptr<UIView> OrvySegmentedPagerController::segmentedPagerViewForPageAtIndex(OrvySegmentedPager& pager, int64_t index)
{
    auto page = segmentedPagerViewControllerForPageAtIndex(pager, index);
    if (!page)
        return nullptr;
    // The room for the bars comes from the pager (viewDidAppear): the
    // page's own, measured wherever the header stood as it came on, would
    // add to it.
    page->setAutomaticallyAdjustsScrollViewInsets(false);
    addChildViewController(page);
    return page->view();
}

}
