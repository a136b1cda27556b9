/*
 * Builds a row of tagged image views, places them by tag and gives them full, half or empty
 * pictures for a rating. The tags 1 to m_totalCount link the three steps.
 */
#include "app/features/school_admin/teacher_records_star_view.h"

#include "app/common/app_image.h"

namespace sprout {

std::shared_ptr<ShowStarView> ShowStarView::initWithStarCount(int64_t count, const CGRect& frame)
{
    // The count must be set before configUI, which makes that many stars.
    auto row = UIView::make<ShowStarView>(frame);
    row->m_totalCount = count;
    row->configUI();
    return row;
}

void ShowStarView::configUI()
{
    if (m_totalCount <= 0)
        return;
    for (int64_t n = 1; n <= m_totalCount; ++n) {
        auto star = UIView::make<UIImageView>();
        star->setTag(n);
        addSubview(star);
    }
    layoutSubviews();
}

void ShowStarView::layoutSubviews()
{
    UIView::layoutSubviews();
    // In a row 31 high the top is (31 - 17) / 2 = 7; star 3 starts at 5 + 2 * 28 = 61.
    const double top = (bounds().height() - 17) / 2;
    for (int64_t n = 1; n <= m_totalCount; ++n)
        if (auto star = viewWithTag(n))
            star->setFrame(CGRect(5 + static_cast<double>(n - 1) * (18 + 10), top, 18, 17));
}

void ShowStarView::resetStarCount(double rating)
{
    auto show = [this](int64_t n, const char* picture) {
        if (n < 1 || n > m_totalCount)
            return;
        if (auto star = std::dynamic_pointer_cast<UIImageView>(viewWithTag(n)))
            star->setImage(appImageNamed(picture));
    };
    int64_t i = 0;
    // For 3.5 in a row of 5 this fills stars 1 to 3, the 0.5 left makes star 4 half, and star 5 is
    // empty. For 4 nothing is left over, so no half star appears.
    while (rating > 0 && rating - static_cast<double>(i) >= 1 && static_cast<double>(i) < rating)
        show(++i, kFullStar);
    if (rating - static_cast<double>(i) != 0 && i < m_totalCount)
        show(++i, kHalfStar);
    while (i < m_totalCount)
        show(++i, kEmptyStar);
}

std::string ShowStarView::starImageName(int64_t n) const
{
    for (const auto& view : subviews())
        if (auto star = std::dynamic_pointer_cast<UIImageView>(view); star && star->tag() == n)
            return star->image() ? star->image()->name : std::string();
    return {};
}

}
