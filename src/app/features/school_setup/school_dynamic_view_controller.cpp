/*
 * Shows a set of pictures as black, sideways-paged screens with optional captions and a title per
 * page. setValue stores the pages, titles and first page; viewDidLoad then builds the pager once,
 * so these values must be set before the view loads. Each page is a CustomScrollView that zooms
 * its own picture on a double tap, inside an outer scroll view that does the paging. Long captions
 * start collapsed, and arrowClick finds the matching panel and text by tag to resize them.
 */
#include "app/features/school_setup/school_dynamic_view_controller.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

namespace sprout {

// MARK: - CustomScrollView

std::shared_ptr<CustomScrollView> CustomScrollView::create(const CGRect& frame)
{
    // The delegate and the weak pointer both need a shared_ptr to the page, which does not exist
    // while the constructor runs. Pages should therefore be made through create, as one made
    // directly has neither delegate nor double tap.
    auto page = std::make_shared<CustomScrollView>(frame);
    // Set before the zoom scale below, because a scroll view asks its delegate which view to zoom.
    page->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(page));
    std::weak_ptr<CustomScrollView> weak = page;
    auto doubleTap = std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer& recognizer) {
        // The tap is measured in the image view's own coordinates, which is the space zoomToRect
        // expects.
        if (auto strong = weak.lock())
            strong->zoomAtPoint(recognizer.locationInView(strong->m_imageView.get()));
    });
    doubleTap->numberOfTapsRequired = 2;
    page->m_imageView->addGestureRecognizer(doubleTap);
    // The image view starts as large as the screen.
    page->setZoomScale(kMinimumScale);
    return page;
}

CustomScrollView::CustomScrollView(const CGRect& frame)
    : UIScrollView(frame)
{
    const CGRect screen = UIScreen::mainScreen().bounds();
    // At scale 1 the image view is 2.5 screens wide and high, so a scale of 0.4 fits it to the
    // screen: 320 * 2.5 = 800, and 800 * 0.4 = 320.
    m_imageView = UIView::make<UIImageView>(CGRect(0, 0, screen.width() * 2.5, screen.height() * 2.5));
    m_imageView->setUserInteractionEnabled(true);
    addSubview(m_imageView);
    setMinimumZoomScale(kMinimumScale);
    setContentSize(m_imageView->frame().size);
}

void CustomScrollView::zoomAtPoint(const CGPoint& point)
{
    const double scale = zoomScale() * kZoomStep;
    // The part of the picture that fills the page shrinks as the scale grows. With bounds 320 wide
    // and a new scale of 0.8 it is 400 wide, so a tap at x = 500 shows 300 to 700.
    const double width = bounds().width() / scale;
    const double height = bounds().height() / scale;
    zoomToRect(CGRect(point.x - width / 2, point.y - height / 2, width, height), true);
}

// MARK: - SchoolDynamicViewController

void SchoolDynamicViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "dataArray" && value.is_array()) {
        m_dataArray.clear();
        for (const auto& item : value) {
            if (!item.is_object())
                continue;
            SchoolDynamicModel model;
            // The type is tested first because reading a number or null as a string would make the
            // JSON library throw. A missing or mistyped entry becomes an empty string.
            model.content = item.value("content", nlohmann::json("")).is_string() ? item.value("content", "") : "";
            model.imgUrl = item.value("imgUrl", nlohmann::json("")).is_string() ? item.value("imgUrl", "") : "";
            // Numbers the kept pages without gaps: for an object, a number and an object, the two
            // pages get 0 and 1.
            model.selNum = m_dataArray.size();
            m_dataArray.push_back(std::move(model));
        }
    } else if (key == "titleArray" && value.is_array()) {
        m_titleArray.clear();
        // A title that is not a string becomes an empty one instead of being dropped, so the
        // titles after it keep their page numbers.
        for (const auto& title : value)
            m_titleArray.push_back(title.is_string() ? title.get<std::string>() : std::string());
    } else if (key == "selNum" && value.is_number_integer() && value.get<int64_t>() >= 0) {
        m_selNum = value.get<uint64_t>();
    }
    UIViewController::setValue(key, value);
}

void SchoolDynamicViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());
    // Set directly, because the pager is moved to its first page without animation and neither
    // scroll callback below reports that.
    showTitleOfPage(static_cast<int64_t>(m_selNum));
    buildPager();
}

void SchoolDynamicViewController::showTitleOfPage(int64_t page)
{
    // A page without a title (or a first page past the list) shows none.
    if (page >= 0 && page < static_cast<int64_t>(m_titleArray.size()))
        setTitle(m_titleArray[static_cast<size_t>(page)]);
    else
        setTitle(std::nullopt);
}

double SchoolDynamicViewController::captionHeight(const std::string& content) const
{
    // Falls back to the screen width while the pager does not exist. The 20 taken off matches the
    // 10 point margins on both sides of the caption, so text is measured at the width it is drawn
    // in; 10 points are then added to the height.
    const double width = m_sc ? m_sc->bounds().width() : platform::UIScreen::mainScreen().bounds().width();
    return MyHelper::textFrameWithString(content, static_cast<float>(width - 20), static_cast<int64_t>(kCaptionFont)).height + 10;
}

void SchoolDynamicViewController::buildPager()
{
    const CGRect bounds = view()->bounds();
    m_sc = UIView::make<UIScrollView>(CGRect(0, 0, bounds.width(), bounds.height() - 64));
    m_sc->setPagingEnabled(true);
    m_sc->setShowsHorizontalScrollIndicator(false);
    m_sc->setShowsVerticalScrollIndicator(false);
    m_sc->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(std::static_pointer_cast<SchoolDynamicViewController>(shared_from_this())));
    const double width = m_sc->bounds().width();
    const double height = m_sc->bounds().height();
    // Three pages of 320 points give a content width of 960, and a first page of 2 starts at
    // offset 640.
    m_sc->setContentSize(CGSize(width * static_cast<double>(m_dataArray.size()), height));
    m_sc->setContentOffset(CGPoint(width * static_cast<double>(m_selNum), 0));
    view()->addSubview(m_sc);

    auto self = std::static_pointer_cast<SchoolDynamicViewController>(shared_from_this());
    for (size_t i = 0; i < m_dataArray.size(); ++i) {
        const auto& item = m_dataArray[i];
        const double left = static_cast<double>(i) * width;
        auto page = CustomScrollView::create(CGRect(left, 0, width, height));
        UIImageViewExpandWebCache::setImageWithURLStr(page->imageView(), MyHelper::createImageUrl(item.imgUrl, 0).value_or(""), nullptr);
        m_sc->addSubview(page);
        if (item.content.empty())
            continue;
        const double caption = captionHeight(item.content);
        const auto tag = static_cast<int64_t>(i);
        auto panel = UIView::make<UIView>();
        // Tags tie the parts of a page together: page 3 has panel and arrow 103 and text 203.
        // arrowClick relies on this offset of 100 between arrow and text.
        panel->setTag(100 + tag);
        panel->setBackgroundColor(UIColor::rgb(24, 24, 24, 0.8));
        auto text = UIView::make<UITextView>();
        text->setTag(200 + tag);
        text->setText(item.content);
        text->setFont(UIFont::systemFontOfSize(kCaptionFont));
        text->setTextColor(UIColor::whiteColor());
        text->setBackgroundColor(UIColor::clearColor());
        text->setEditable(false);
        panel->addSubview(text);
        m_sc->addSubview(panel);
        // A short caption is shown whole and gets no arrow. Text measured at 60 gives 70, so the
        // panel covers the last 70 points; a total of exactly 100 already takes the collapsed
        // layout.
        if (caption < 100) {
            panel->setFrame(CGRect(left, height - caption, width, caption));
            text->setFrame(CGRect(10, 0, width - 20, caption));
            continue;
        }
        panel->setFrame(CGRect(left, height - kCollapsedPanel, width, kCollapsedPanel));
        text->setFrame(CGRect(10, 20, width - 20, 40));
        auto arrow = UIButton::buttonWithType(UIButtonType::Custom);
        // The arrow is centred on the panel's top edge, 10 points above and 10 below. It is added
        // to the pager and not to the panel, because a view gets no touches outside its parent's
        // bounds.
        arrow->setFrame(CGRect(left + (width - 40) / 2, height - kCollapsedPanel - 10, 40, 20));
        arrow->setImage(appImageNamed("arrow_top"), UIControlStateNormal);
        arrow->setTag(100 + tag);
        arrow->addTarget(targetAction(self, &SchoolDynamicViewController::arrowClick), UIControlEventTouchUpInside);
        m_sc->addSubview(arrow);
        m_firstClick = true;
    }
}

void SchoolDynamicViewController::arrowClick(UIControl& sender)
{
    auto* arrow = dynamic_cast<UIButton*>(&sender);
    // The panel shares the arrow's tag; look it up among the pager's own
    // panels, never the arrow itself, and give up when it is gone.
    std::shared_ptr<UIView> panel;
    for (const auto& subview : m_sc->subviews())
        if (subview->tag() == sender.tag() && subview.get() != &sender && !dynamic_cast<UIButton*>(subview.get()))
            panel = subview;
    // A missing panel gives a null text, so the single test below covers both.
    auto text = panel ? std::dynamic_pointer_cast<UITextView>(panel->viewWithTag(sender.tag() + 100)) : nullptr;
    if (!arrow || !panel || !text)
        return;
    const double caption = captionHeight(text->text());
    const double width = m_sc->bounds().width();
    const double height = m_sc->bounds().height();
    const double left = panel->frame().origin.x;
    // Taken before the flag flips, since the animation needs the state from before the tap.
    const bool expand = m_firstClick;
    m_firstClick = !m_firstClick;
    const double screenHeight = UIScreen::mainScreen().bounds().height();
    std::weak_ptr<UIView> weakPanel = panel;
    std::weak_ptr<UITextView> weakText = text;
    std::weak_ptr<UIButton> weakArrow = std::static_pointer_cast<UIButton>(arrow->shared_from_this());
    // The closure copies only what it uses, so it holds the three views weakly and does nothing if
    // one has gone.
    animateWithDuration(0.3, [=] {
        auto panelView = weakPanel.lock();
        auto textView = weakText.lock();
        auto button = weakArrow.lock();
        if (!panelView || !textView || !button)
            return;
        // A caption of 150 on a 568 point screen opens to min(190, 488) = 190, with text 160 high.
        // A caption of 600 stops at 488, and the rest is read by scrolling the text view. The
        // collapsed numbers repeat those in buildPager and must change with them.
        const double panelHeight = expand ? std::min(caption + 40, screenHeight - 80) : kCollapsedPanel;
        button->setImage(appImageNamed(expand ? "arrow_bottom" : "arrow_top"), UIControlStateNormal);
        panelView->setFrame(CGRect(left, height - panelHeight, width, panelHeight));
        textView->setFrame(CGRect(10, 20, width - 20, expand ? panelHeight - 30 : 40));
        button->setFrame(CGRect(left + (width - 40) / 2, height - panelHeight - 10, 40, 20));
    });
}

void SchoolDynamicViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView)
{
    // The page is the offset divided by the width, rounded down: 640 / 320 is page 2. The test
    // avoids dividing by zero before the view has a size.
    const double width = scrollView.bounds().width();
    if (width > 0)
        showTitleOfPage(static_cast<int64_t>(std::floor(scrollView.contentOffset().x / width)));
}

void SchoolDynamicViewController::scrollViewDidEndScrollingAnimation(UIScrollView& scrollView)
{
    // An animated scroll started by code ends here and not in the deceleration callback, so the
    // title is updated for both.
    scrollViewDidEndDecelerating(scrollView);
}

}
