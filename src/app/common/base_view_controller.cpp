/*
 * Pairs the begin and end of an analytics page view around each appearance of a screen, for three
 * bases that share no screen class of their own and so take the logic from one mixin. Each
 * override lets its platform base run first, then passes itself to the mixin, which reads the
 * screen only for its title.
 */
#include "app/common/base_view_controller.h"

#include "platform/media/image_loader.h"
#include "platform/vendor/usage_analytics.h"

namespace sprout {

const std::string& PageViewReporting::resolvedPageName(const platform::UIViewController& screen)
{
    // Filled once and then reused, because an end must carry the name its begin was logged under.
    // A screen titled "A" at its first appearance still reports "A" after its title becomes "B";
    // only setPageName() replaces the name.
    if (!m_pageName)
        m_pageName = screen.title().value_or("(null)");
    return *m_pageName;
}

void PageViewReporting::reportAppeared(const platform::UIViewController& screen)
{
    platform::UsageAnalytics::shared().beginLogPageView(resolvedPageName(screen));
}

void PageViewReporting::reportWillDisappear(const platform::UIViewController& screen)
{
    platform::UsageAnalytics::shared().endLogPageView(resolvedPageName(screen));
}

void PageViewReporting::dropPicturesInMemory()
{
    // The loader is the shared one, so a warning handled by one screen drops the in-memory
    // pictures of the others too.
    platform::ImageLoader::shared().clearMemory();
}

void BaseViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    reportAppeared(*this);
}

void BaseViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    reportWillDisappear(*this);
}

void BaseTableViewController::viewDidAppear(bool animated)
{
    UITableViewController::viewDidAppear(animated);
    reportAppeared(*this);
}

void BaseTableViewController::viewWillDisappear(bool animated)
{
    UITableViewController::viewWillDisappear(animated);
    reportWillDisappear(*this);
}

void BaseCollectionViewController::viewDidAppear(bool animated)
{
    UICollectionViewController::viewDidAppear(animated);
    reportAppeared(*this);
}

void BaseCollectionViewController::viewWillDisappear(bool animated)
{
    UICollectionViewController::viewWillDisappear(animated);
    reportWillDisappear(*this);
}

LMTableViewCell::LMTableViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

}
