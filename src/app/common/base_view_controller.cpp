#include "app/common/base_view_controller.h"

#include "platform/media/image_loader.h"
#include "platform/vendor/usage_analytics.h"

namespace sprout {

const std::string& BaseViewController::resolvedPageName()
{
    if (!m_pageName)
        m_pageName = title().value_or("(null)");
    return *m_pageName;
}

void BaseViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    platform::UsageAnalytics::shared().beginLogPageView(resolvedPageName());
}

void BaseViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    platform::UsageAnalytics::shared().endLogPageView(resolvedPageName());
}

void BaseViewController::didReceiveMemoryWarning()
{
    platform::ImageLoader::shared().clearMemory();
}

}
