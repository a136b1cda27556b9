#pragma once

#include "platform/ui/view_controller.h"

#include <optional>
#include <string>

namespace sprout {

// The base of the application's screens: each appearance begins a page view
// and each disappearance ends one under the screen's page name; a memory
// warning drops the pictures held in memory (the disk cache keeps them); the
// screen stays in portrait.
class BaseViewController : public platform::UIViewController {
public:
    std::string className() const override { return "BaseViewController"; }

    // The name page views are reported under. A screen sets it when it
    // loads; one that has not by its first appearance takes its navigation
    // title then (or "(null)") and keeps that for its lifetime.
    const std::optional<std::string>& pageName() const { return m_pageName; }
    void setPageName(std::string name) { m_pageName = std::move(name); }

    virtual void didReceiveMemoryWarning();
    bool shouldAutorotate() const { return true; }

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    const std::string& resolvedPageName();

    std::optional<std::string> m_pageName;
};

}
