#pragma once

#include "kit/small_views.h"

#include "platform/ui/control.h"

#include <memory>
#include <string>
#include <string_view>

namespace sprout {

// The message bell: an icon with the unread count on a small round red
// badge over its upper right corner. A count other than 0 shows (at most
// "99"; a negative one as it is) and sets the bell rocking, one more rocking
// animation for each such count; 0, or a text that is no number, hides the
// badge and stops every animation.
class ShakeButton : public platform::UIButton {
public:
    static constexpr const char* kBellImage = "icon_message";
    static constexpr int64_t kMostShown = 99;

    explicit ShakeButton(const platform::CGRect& frame = {});
    std::string className() const override { return "ShakeButton"; }
    // The bell reads "消息", with the count shown as "消息(5)".
    std::string displayedText() const override;

    void setMsgCount(std::string_view text);
    int64_t msgCount() const { return m_count; }
    // Adds one rocking animation ("transform.rotation", ±π/24, forever).
    void shakeAnimation();
    bool isShaking() const { return rockingAnimations() > 0; }
    size_t rockingAnimations() const;
    const std::shared_ptr<RoundCornerLabel>& countLabel() const { return m_countLabel; }

private:
    std::shared_ptr<RoundCornerLabel> m_countLabel;
    int64_t m_count { 0 };
    int64_t m_shakes { 0 };
};

}
