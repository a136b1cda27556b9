#pragma once

#include "app/common/base_view_controller.h"

#include "kit/orvy_segmented_pager.h"

#include <cstdint>
#include <memory>

namespace sprout {

// Pages that are screens: asked each time the pager loads the page.
class OrvySegmentedPagerControllerDataSource : public OrvySegmentedPagerDataSource {
public:
    virtual std::shared_ptr<platform::UIViewController> segmentedPagerViewControllerForPageAtIndex(OrvySegmentedPager&, int64_t)
    {
        return nullptr;
    }
};

// A screen whose view is a segmented pager and whose pages are child
// screens. Subclasses answer numberOfPagesInSegmentedPager and
// segmentedPagerViewControllerForPageAtIndex, keeping their page screens
// and handing back the same ones, since every layout pass reloads.
class OrvySegmentedPagerController : public BaseViewController,
                                     public OrvySegmentedPagerDelegate,
                                     public OrvySegmentedPagerControllerDataSource {
public:
    // Made on first use, with this screen as delegate and data source.
    const std::shared_ptr<OrvySegmentedPager>& segmentedPager();

    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override { return 0; }
    // The page screen's view, the screen added as a child first.
    std::shared_ptr<platform::UIView> segmentedPagerViewForPageAtIndex(OrvySegmentedPager& pager, int64_t index) override;

    std::string className() const override { return "OrvySegmentedPagerController"; }

protected:
    void loadView() override;

private:
    std::shared_ptr<OrvySegmentedPager> m_segmentedPager;
};

}
