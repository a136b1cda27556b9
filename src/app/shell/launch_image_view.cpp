/*
 * Covers the app with a stored advert at start and takes it away on a timer, on the skip button or
 * on a tap on the advert. The timer and the skip button share one static removal that finds the
 * overlay by its tag in the key window, so the view create() returns has to be placed in that
 * window. A tap removes the overlay directly, then reads the stored advert's address and pushes a
 * matching screen onto the dashboard's selected tab. The status bar is hidden in create() and
 * shown again by both ways of removal.
 */
#include "app/shell/launch_image_view.h"

#include "app/common/app_image.h"
#include "app/shell/dashboard_view_controller.h"
#include "app/shell/shell_support.h"

#include "service/cloud_manager.h"
#include "service/http_result.h"

#include "core/helpers/screen_registry.h"
#include "core/model/user_tables.h"

#include "platform/foundation/timer.h"
#include "platform/media/image_codec.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string_view>

namespace sprout {

namespace {

constexpr std::string_view kLaunchNativeCallPrefix = "corvil_native_call:";

}

std::shared_ptr<LaunchImageView> LaunchImageView::create(const CGRect& frame)
{
    // Requested ahead of the check, so a start that shows no advert still asks for one.
    CloudManager::sharedInstance().asyncGetLaunchADImageMsg();
    if (!LaunchAdResponse::launchADImageIsOpened())
        return nullptr;
    UIApplication::sharedApplication().setStatusBarHidden(true);
    auto overlay = std::make_shared<LaunchImageView>(frame);
    // Holds no reference to the overlay, so the timer does not prolong its life and may fire after
    // it is gone.
    Timer::singleShot(std::chrono::seconds(3), [] { afterRemoveLaunchImage(); });
    // Called here and not from the constructor because it uses shared_from_this(), which needs a
    // shared_ptr to own the view already.
    overlay->configUI();
    overlay->setTag(kLaunchImageViewTag);
    overlay->setUserInteractionEnabled(true);
    overlay->setBackgroundColor(UIColor::whiteColor());
    return overlay;
}

LaunchImageView::LaunchImageView(const CGRect& frame)
    : UIView(frame)
{
}

std::string LaunchImageView::loadImageName()
{
    // The cast drops the fraction, so a height of 667.0 gives "launchImageView-667" without
    // decimals.
    return "launchImageView-" + std::to_string(static_cast<long>(UIScreen::mainScreen().bounds().size.height));
}

double LaunchImageView::getAdvertisementImageHeight()
{
    // The subtracted part is the strip of the launch picture left visible below the advert: at 667
    // the advert is 573 high and 94 remain. For an unlisted height the advert view has no height,
    // leaving the launch picture and the skip button.
    switch (static_cast<long>(UIScreen::mainScreen().bounds().size.height)) {
    case 480:
        return 480 - 81;
    case 568:
        return 568 - 80;
    case 667:
        return 667 - 94;
    case 736:
        return 736 - 103;
    default:
        return 0;
    }
}

void LaunchImageView::configUI()
{
    m_logoImageV = std::make_shared<UIImageView>(bounds());
    m_logoImageV->setImage(appImageNamed(loadImageName()));
    m_logoImageV->setUserInteractionEnabled(true);

    m_advertisementImageV = std::make_shared<UIImageView>(CGRect { 0, 0, bounds().size.width, getAdvertisementImageHeight() });
    m_advertisementImageV->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_advertisementImageV->setClipsToBounds(true);
    m_advertisementImageV->setUserInteractionEnabled(true);
    m_advertisementImageV->setAccessibilityIdentifier("LaunchAdvert");
    // When no bytes are stored or they do not decode, the view stays without a picture but still
    // takes taps.
    if (auto bytes = LaunchAdResponse::loadLaunchADImage()) {
        if (auto picture = decodeImage(*bytes))
            m_advertisementImageV->setImage(UIImage::imageWithImage(std::move(picture).value()));
    }
    // The overlay owns the advert view, which owns the recognizer, so a strong capture would keep
    // the overlay alive after its removal.
    std::weak_ptr<LaunchImageView> weak = std::static_pointer_cast<LaunchImageView>(shared_from_this());
    m_advertisementImageV->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto overlay = weak.lock())
            overlay->advertisementTap();
    }));

    m_hidenLaunchBtn = UIButton::buttonWithType(UIButtonType::Custom);
    // At a width of 320 the button starts at 240 and ends 20 short of the right edge. The corner
    // radius of 15 is half its height, which rounds the ends fully.
    m_hidenLaunchBtn->setFrame({ bounds().size.width - 80, 25, 60, 30 });
    m_hidenLaunchBtn->layer().cornerRadius = 15;
    m_hidenLaunchBtn->layer().masksToBounds = true;
    m_hidenLaunchBtn->setBackgroundColor(UIColor { 0.073, 0.024, 0.059, 0.205 });
    m_hidenLaunchBtn->setTitle("跳过", UIControlStateNormal);
    m_hidenLaunchBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_hidenLaunchBtn->setTitleFont(UIFont::systemFontOfSize(15));
    m_hidenLaunchBtn->addTarget([](UIControl&) { afterRemoveLaunchImage(); }, UIControlEventTouchUpInside);

    // Later subviews lie on top: the advert has to cover the launch picture, and the skip button
    // has to stay above the advert to be seen and tapped.
    addSubview(m_logoImageV);
    addSubview(m_advertisementImageV);
    addSubview(m_hidenLaunchBtn);
}

void LaunchImageView::afterRemoveLaunchImage()
{
    // Done before the lookup, so the status bar returns even when there is no key window or the
    // overlay has already gone.
    UIApplication::sharedApplication().setStatusBarHidden(false);
    if (auto window = UIApplication::sharedApplication().keyWindow()) {
        if (auto overlay = window->viewWithTag(kLaunchImageViewTag))
            overlay->removeFromSuperview();
    }
}

void LaunchImageView::advertisementTap()
{
    UIApplication::sharedApplication().setStatusBarHidden(false);
    // Removal drops the superview's reference, so this one keeps the overlay alive until the
    // method ends.
    auto keep = shared_from_this();
    removeFromSuperview();

    auto advert = LaunchAdResponse::getLaunchADResponse();
    if (!advert || advert->url.empty())
        return;
    auto dashboard = DashBoardViewController::getInstance();
    // Without a dashboard, or when the selected tab is not a navigation stack, the tap only closes
    // the overlay.
    auto navigation = dashboard ? std::dynamic_pointer_cast<UINavigationController>(dashboard->selectedViewController()) : nullptr;
    if (!navigation)
        return;
    const std::string& url = advert->url;
    if (url.starts_with(kLaunchNativeCallPrefix)) {
        // Parsing without exceptions turns malformed text into a discarded value, which is not an
        // object and so ends the call below.
        auto call = nlohmann::json::parse(url.substr(kLaunchNativeCallPrefix.size()), nullptr, false);
        if (!call.is_object())
            return;
        // The type is checked before the string is read, because get would throw on another type.
        // A missing or non-string action becomes "" and matches neither branch, so nothing is
        // pushed.
        auto action = call.value("action", nlohmann::json()).is_string() ? call["action"].get<std::string>() : std::string();
        int64_t id = call.contains("content") ? integerValue(call["content"]) : 0;
        if (action == "babyshow") {
            navigation->pushViewController(ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", id } }), true);
        } else if (action == "topicpost") {
            auto post = ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", id } });
            post->setValue("postId", id);
            post->setHidesBottomBarWhenPushed(true);
            navigation->pushViewController(post, true);
        }
        return;
    }
    // Only web pages open in the browser; anything else the server stored
    // opens nothing.
    if (!isWebAddress(url))
        return;
    auto browser = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", url } });
    browser->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(browser, false);
}

}
