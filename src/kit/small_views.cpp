/*
 * Rounds views through one shared helper, turns a spinner with a repeating timer, filters touches,
 * and restyles sheet buttons and page dots. Radii taken from a view's size are worked out when the
 * method runs; of these views, the label alone works its radius out again at each draw. The
 * spinner and the page control act after the base class or the timer has changed their state, so
 * the order of calls inside those methods matters.
 */
#include "kit/small_views.h"

#include "platform/foundation/device.h"
#include "platform/foundation/timer.h"
#include "platform/ui/animation.h"

#include <cstdlib>
#include <numbers>

namespace sprout {

namespace {

void smallViewsRound(UIView& view, double radius)
{
    // Radius and clipping are set together, so that the view's contents, such as a picture, are
    // cut to the corners too.
    view.layer().cornerRadius = radius;
    view.layer().masksToBounds = true;
}

}

RoundImageView::RoundImageView()
{
    // There is no size to halve yet, so the corners stay square until awakeFromNib or
    // configCornerRadius is called.
    smallViewsRound(*this, 0);
}

RoundImageView::RoundImageView(const CGRect& frame)
    : UIImageView(frame)
{
    smallViewsRound(*this, frame.width() / 2);
}

void RoundImageView::awakeFromNib()
{
    smallViewsRound(*this, bounds().width() / 2);
}

void RoundImageView::configCornerRadius(double radius)
{
    smallViewsRound(*this, radius);
}

void RoundCornerButton::configCornerRadius(double radius)
{
    smallViewsRound(*this, radius);
}

void RoundCornerLabel::awakeFromNib()
{
    smallViewsRound(*this, bounds().height() / 2);
}

void RoundCornerLabel::setFrame(const CGRect& frame)
{
    // Compared before the base call, after which frame() would already return the new size.
    bool resized = frame.size != this->frame().size;
    UILabel::setFrame(frame);
    // A label redraws when its size changes, which rounds it anew.
    if (resized)
        setNeedsDisplay();
}

void RoundCornerLabel::drawRect(const CGRect& rect)
{
    UILabel::drawRect(rect);
    smallViewsRound(*this, bounds().height() / 2);
}

void RoundCornerView::awakeFromNib()
{
    smallViewsRound(*this, bounds().width() / 2);
}

void RoundCornerView::configCornerRadius(double radius)
{
    smallViewsRound(*this, radius);
}

std::shared_ptr<customActionSheet> customActionSheet::make(std::optional<std::string> title)
{
    auto sheet = std::make_shared<customActionSheet>();
    sheet->setTitle(std::move(title));
    return sheet;
}

void customActionSheet::showInView(const std::shared_ptr<UIView>& view)
{
    // The base call goes first, so that button views it may add are in subviews() when the loop
    // runs.
    UIActionSheet::showInView(view);
    for (const auto& subview : subviews()) {
        auto button = std::dynamic_pointer_cast<platform::UIButton>(subview);
        if (!button)
            continue;
        button->setTitleColor(platform::UIColor::rgb(249, 101, 86), platform::UIControlStateNormal);
        // With three buttons, the one tagged 3 gets the bold font; the match relies on tags that
        // count from 1.
        button->setTitleFont(button->tag() == numberOfButtons() ? platform::UIFont::boldSystemFontOfSize(18)
                                                               : platform::UIFont::systemFontOfSize(18));
    }
}

customActivityIndicator::~customActivityIndicator()
{
    // The run loop holds the timer as well, so dropping the pointer would not stop it from firing.
    if (m_indicatorTimer)
        m_indicatorTimer->invalidate();
}

void customActivityIndicator::startAnimating()
{
    // A second timer would replace the first in the member and leave it running with nothing to
    // stop it, and the picture would turn twice as fast.
    if (m_indicatorTimer && m_indicatorTimer->isValid())
        return;
    // The run loop keeps the timer; the timer keeps the spinner only weakly,
    // so a spinner that goes away stops turning.
    std::weak_ptr<UIView> weak = weak_from_this();
    m_indicatorTimer = platform::Timer::repeating(platform::secondsToDuration(0.125), [weak] {
        if (auto view = std::static_pointer_cast<customActivityIndicator>(weak.lock()))
            view->rotateIndicatorImage();
    });
}

void customActivityIndicator::stopAnimating()
{
    if (m_indicatorTimer && m_indicatorTimer->isValid())
        m_indicatorTimer->invalidate();
    m_indicatorTimer.reset();
    // This clears the whole transform, so a scale or shift set by a caller goes along with the
    // rotation.
    setTransform(platform::CGAffineTransform::identity());
}

bool customActivityIndicator::isAnimating() const
{
    return m_indicatorTimer && m_indicatorTimer->isValid();
}

void customActivityIndicator::rotateIndicatorImage()
{
    // The step lasts as long as the timer's interval, so one eighth turn runs into the next;
    // beginning from the current state avoids a jump when a tick comes early.
    platform::UIViewAnimation::animateWithDuration(0.125, 0, platform::UIViewAnimationOptionBeginFromCurrentState,
        [this] { setTransform(transform().rotated(std::numbers::pi / 4)); });
}

std::shared_ptr<UIView> TransparentView::hitTest(const platform::CGPoint& point)
{
    auto hit = UIView::hitTest(point);
    // A subview's hit, or null from the base, passes through unchanged.
    return hit.get() == this ? nullptr : hit;
}

QuibPageControl::QuibPageControl(const CGRect& frame)
    : UIPageControl(frame)
{
    awakeFromNib();
}

void QuibPageControl::awakeFromNib()
{
    imagePageStateNormal = platform::UIImage::imageNamed("black_page_control");
    imagePageStateHighlighted = platform::UIImage::imageNamed("black_page_control_active");
}

void QuibPageControl::setNumberOfPages(int64_t pages)
{
    // The base goes first, since updateDots reads the subviews and current page it leaves behind.
    UIPageControl::setNumberOfPages(pages);
    updateDots();
}

void QuibPageControl::setCurrentPage(int64_t page)
{
    UIPageControl::setCurrentPage(page);
    updateDots();
}

void QuibPageControl::updateDots()
{
    // atof reads the leading number, so "5.1.1" counts as 5.1 and gets pictures. If either picture
    // failed to load, the dots stay as they are.
    if (std::atof(platform::Device::current().systemVersion().c_str()) >= 6 || !imagePageStateNormal
        || !imagePageStateHighlighted)
        return;
    const auto& dots = subviews();
    // The position among all subviews is compared with the current page, so a subview that is not
    // an image view still uses up an index.
    for (size_t i = 0; i < dots.size(); ++i)
        if (auto dot = std::dynamic_pointer_cast<platform::UIImageView>(dots[i]))
            dot->setImage(static_cast<int64_t>(i) == currentPage() ? imagePageStateHighlighted : imagePageStateNormal);
}

}
