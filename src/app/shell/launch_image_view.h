#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace sprout {

// The view tag the launch advert is found again by.
inline constexpr int64_t kLaunchImageViewTag = 123321;

// The launch advert laid over the window for 3 s after a signed-in start:
// the launch picture of the screen's height, the stored advert over its
// upper part and "跳过" at the top right. A tap on the advert removes the
// overlay and opens its target on the dashboard's selected tab. Main thread.
class LaunchImageView : public platform::UIView {
public:
    // Starts the fetch of the next start's advert, then makes the overlay;
    // null when no advert is stored or it is switched off.
    static std::shared_ptr<LaunchImageView> create(const platform::CGRect& frame);
    explicit LaunchImageView(const platform::CGRect& frame);

    std::string className() const override { return "LaunchImageView"; }

    // Removes the overlay from the key window (timer or skip, whichever is
    // first; the later finds nothing).
    static void afterRemoveLaunchImage();
    void advertisementTap();

    // "launchImageView-<screen height>".
    static std::string loadImageName();
    // The advert's height for the screen's height (0 outside the known ones).
    static double getAdvertisementImageHeight();

    const std::shared_ptr<platform::UIImageView>& logoImageV() const { return m_logoImageV; }
    const std::shared_ptr<platform::UIImageView>& advertisementImageV() const { return m_advertisementImageV; }
    const std::shared_ptr<platform::UIButton>& hidenLaunchBtn() const { return m_hidenLaunchBtn; }

private:
    void configUI();

    std::shared_ptr<platform::UIImageView> m_logoImageV;
    std::shared_ptr<platform::UIImageView> m_advertisementImageV;
    std::shared_ptr<platform::UIButton> m_hidenLaunchBtn;
};

}
