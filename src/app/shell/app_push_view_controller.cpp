/*
 * Covers the key window with a picture and a skip button until one of them is tapped. Showing it
 * loads the view, which builds both controls from the image set beforehand, and attaches the
 * controller to the window's root controller if there is one. A tap on the picture runs the
 * owner's block and then takes the same animated way out as the skip button, whose completion
 * detaches view and controller.
 */
#include "app/shell/app_push_view_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

namespace sprout {

void AppPushViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("推送广告页");
    view()->setBackgroundColor(UIColor::clearColor());

    // The controller owns the picture and the button, and they own these handlers; a strong
    // pointer here would close a ring and keep all of them alive.
    std::weak_ptr<AppPushViewController> weak = std::static_pointer_cast<AppPushViewController>(shared_from_this());
    m_imageView = std::make_shared<UIImageView>(view()->bounds());
    m_imageView->setUserInteractionEnabled(true);
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_imageView->setImage(image);
    m_imageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_imageView->setAccessibilityIdentifier("AppPushPicture");
    m_imageView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto controller = weak.lock())
            controller->tap();
    }));
    view()->addSubview(m_imageView);

    m_skipBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_skipBtn->setBackgroundColor(UIColor::white(1, 0.5));
    m_skipBtn->setTitle(" 点击跳过 ", UIControlStateNormal);
    m_skipBtn->setTitleColor(UIColor::white(0, 0.8), UIControlStateNormal);
    m_skipBtn->setTitleFont(UIFont::systemFontOfSize(12));
    m_skipBtn->layer().cornerRadius = 2;
    m_skipBtn->layer().masksToBounds = true;
    m_skipBtn->addTarget([weak](UIControl&) {
        if (auto controller = weak.lock())
            controller->hide();
    }, UIControlEventTouchUpInside);
    m_skipBtn->sizeToFit();
    auto size = m_skipBtn->frame().size;
    // In a view 375 wide, a button 60 wide gets its left edge at 375 - 10 - 60 = 305. The flexible
    // left margin then keeps the gap of 10 on the right when the width changes.
    m_skipBtn->setFrame({ view()->bounds().size.width - 10 - size.width, 30, size.width, size.height });
    m_skipBtn->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    view()->addSubview(m_skipBtn);
}

void AppPushViewController::show()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    view()->setFrame(window->bounds());
    window->addSubview(view());
    if (const auto& root = window->rootViewController())
        root->addChildViewController(shared_from_this());
}

void AppPushViewController::tap()
{
    if (tapPictureBlock)
        tapPictureBlock();
    hide();
}

void AppPushViewController::hide()
{
    // Asking for view() would load it just to be closed, so a pop-up whose view was never loaded
    // returns here.
    if (!isViewLoaded())
        return;
    std::weak_ptr<UIViewController> weak = shared_from_this();
    auto imageView = m_imageView;
    auto skip = m_skipBtn;
    animateWithDuration(1.0, [imageView, skip] {
        imageView->setImage(nullptr);
        skip->setAlpha(0);
    }, [weak](bool) {
        if (auto controller = weak.lock()) {
            controller->view()->removeFromSuperview();
            controller->removeFromParentViewController();
        }
    });
}

}
