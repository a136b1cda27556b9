#pragma once

#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>

namespace sprout::platform {

// A key window holding a white view the size of the screen, for tests that
// put views on it and read the screen's picture.
class WhiteScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
        ground = UIView::make(CGRect(0, 0, 320, 568));
        ground->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(ground);
    }
    void TearDown() override { UIApplication::sharedApplication().reset(); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> ground;
};

}
