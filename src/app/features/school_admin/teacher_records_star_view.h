#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sprout {

// A row of stars that shows a rating in the training lists: star n is an
// image view tagged n, 18 x 17, the first 5 from the left edge and each
// further one 10 right of the one before, centred vertically. Main thread
// only.
class ShowStarView : public platform::UIView {
public:
    static constexpr const char* kFullStar = "star_all_select";
    static constexpr const char* kHalfStar = "star_half_select";
    static constexpr const char* kEmptyStar = "star_all_gray";
    static constexpr int64_t kDefaultCount = 5;

    // A row of `count` stars (5 unless given) in the frame; none when the
    // count is 0 or less. The stars show nothing until a rating is set.
    static std::shared_ptr<ShowStarView> initWithStarCount(int64_t count, const platform::CGRect& frame = {});
    using UIView::UIView;

    int64_t totalCount() const { return m_totalCount; }
    // Full stars for the whole part, a half star for any fraction, empty
    // stars for the rest; stars beyond the row are skipped.
    void resetStarCount(double rating);
    // The picture name star n shows ("" before a rating); n from 1.
    std::string starImageName(int64_t n) const;

    void layoutSubviews() override;
    std::string className() const override { return "ShowStarView"; }

private:
    void configUI();

    int64_t m_totalCount { kDefaultCount };
};

}
