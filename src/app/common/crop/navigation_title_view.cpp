/*
 * Shows a title label with an optional spinner on its left. The constructor adds both subviews
 * through accessors that create them on first use. Layout happens in setTitle alone; starting or
 * stopping the spinner changes a flag that the next setTitle reads.
 */
#include "app/common/crop/navigation_title_view.h"

#include "kit/colors.h"

#include "platform/ui/font.h"
#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr double kTitleFontSize = 20;
constexpr double kTitleMeasureWidth = 280;
constexpr double kTitleMaxWidth = 154;
constexpr double kTitleSpinnerWidth = 30;
constexpr double kTitleHeight = 44;

}

NavigationTitleView::NavigationTitleView()
    : NavigationTitleView(CGRect(0, 0, 0, 0))
{
}

NavigationTitleView::NavigationTitleView(const CGRect& frame)
    : UIView(frame)
{
    setUp();
}

void NavigationTitleView::setUp()
{
    addSubview(titleLabel());
    addSubview(spiner());
}

const std::shared_ptr<UILabel>& NavigationTitleView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = std::make_shared<UILabel>();
        m_titleLabel->setFont(UIFont::fontWithName("Helvetica-Bold", kTitleFontSize));
        m_titleLabel->setTextColor(kAccentColor);
    }
    return m_titleLabel;
}

const std::shared_ptr<UIActivityIndicatorView>& NavigationTitleView::spiner()
{
    if (!m_spiner) {
        m_spiner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::White);
        m_spiner->setFrame(CGRect(0, 0, kTitleSpinnerWidth, kTitleHeight));
        m_spiner->setHidesWhenStopped(true);
    }
    return m_spiner;
}

void NavigationTitleView::setTitle(std::string title)
{
    m_title = std::move(title);
    titleLabel()->setText(m_title);
    // The measured width is capped, so a text 200 points wide gets a label of 154 and one of 90
    // keeps its 90.
    const double width = std::min(platform::measureText(m_title, titleLabel()->font(), kTitleMeasureWidth).width, kTitleMaxWidth);
    // While the spinner runs, the label moves right by the spinner's width and the view grows by
    // as much: a 90-point title makes a view 120 wide.
    if (m_isAnitmation) {
        setFrame(CGRect(0, 0, width + kTitleSpinnerWidth, kTitleHeight));
        titleLabel()->setFrame(CGRect(kTitleSpinnerWidth, 0, width, kTitleHeight));
    } else {
        setFrame(CGRect(0, 0, width, kTitleHeight));
        titleLabel()->setFrame(CGRect(0, 0, width, kTitleHeight));
    }
}

void NavigationTitleView::startAnimating()
{
    m_isAnitmation = true;
    spiner()->startAnimating();
}

void NavigationTitleView::stopAnimating()
{
    // The frames stay as they are here, so the label keeps its offset until the title is set
    // again.
    m_isAnitmation = false;
    spiner()->stopAnimating();
}

}
