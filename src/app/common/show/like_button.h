#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// The small count-and-heart like button of the featured shows, the topic
// replies and the reading experiences. Callers make it, give it its frame,
// call configUI() once, then setLikeBtnWithLikeCount() whenever the count or
// the state changes, and add their own touch-up-inside target. Main thread.
class LikeButton : public platform::UIButton {
public:
    static constexpr const char* kLikedImage = "topicreply_dianzanin";
    static constexpr const char* kNotLikedImage = "topicreply_dianzanout";
    static constexpr double kFontSize = 11;
    static constexpr double kHeartSide = 18;
    static constexpr double kHeartGap = 4;

    static std::shared_ptr<LikeButton> buttonWithFrame(const platform::CGRect& frame);

    // Builds the count label and the heart for the current frame.
    void configUI();
    // The count (above 9999 as "%.1f万"), its colour and the heart for the
    // state; the label hugs the right edge and the heart stands 4 left of it.
    void setLikeBtnWithLikeCount(int64_t count, bool isLiked);

    const std::shared_ptr<platform::UILabel>& likeLabel() const { return m_likeLabel; }
    const std::shared_ptr<platform::UIImageView>& likeImg() const { return m_likeImg; }

    std::string className() const override { return "LikeButton"; }
    std::string displayedText() const override;

private:
    std::shared_ptr<platform::UILabel> m_likeLabel;
    std::shared_ptr<platform::UIImageView> m_likeImg;
};

// A count as the show feed writes it: the number, or "%.1f万" of count /
// 10000 above 9999.
std::string showCountText(int64_t count);

}
