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

std::shared_ptr<UIView> OrvySegmentedPagerController::segmentedPagerViewForPageAtIndex(OrvySegmentedPager& pager, int64_t index)
{
    auto page = segmentedPagerViewControllerForPageAtIndex(pager, index);
    if (!page)
        return nullptr;
    // A page lies in the pager's own scrolling area, below the header as it
    // stood when the page came on: room measured from there would be too
    // much once the header collapses.
    page->setAutomaticallyAdjustsScrollViewInsets(false);
    addChildViewController(page);
    return page->view();
}

}
