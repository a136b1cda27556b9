#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <functional>
#include <memory>

namespace sprout {

// The promotion picture laid over the whole window: it slides in from the
// bottom, " 点击跳过 " at the top right closes it, and a tap on the picture
// runs the owner's action and closes it. Main thread.
class AppPushViewController : public BaseViewController {
public:
    std::string className() const override { return "AppPushViewController"; }

    // Set before the view loads.
    platform::UIImagePtr image;
    std::function<void()> tapPictureBlock;

    // Lays the pop-up over the key window.
    void show();
    // Curls the picture away (1 s), then takes the pop-up off the window.
    // A second call finds nothing more to remove.
    void hide();
    // A tap on the picture.
    void tap();

    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::UIButton>& skipButton() const { return m_skipBtn; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<platform::UIButton> m_skipBtn;
};

}
