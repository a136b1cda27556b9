/*
 * Builds a paging strip of banner buttons that turns on a timer, and maps a banner's location text
 * to the screen it opens. The factories fill the banner list and the handler first, then
 * initialize() reads them once to build the pages, start the picture loads and set the first
 * offset. After that the scroll offset is the shared state: the timer moves it page by page, and
 * scrollViewDidScroll() swaps an end copy for the real banner and sets the dots. A tap travels
 * from the page's button, through its tag, to one of the two handlers.
 */
#include "app/common/share/loop_view.h"

#include "app/common/app_image.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/media/image_loader.h"
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace sprout {

namespace {

// "content" is a number in the links the service sends; a decimal text is
// read the same way.
std::optional<std::int64_t> loopContentId(const nlohmann::json& link)
{
    auto it = link.find("content");
    if (it == link.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    // The cast drops the fraction, so 12.7 reads as 12.
    if (it->is_number_float())
        return static_cast<std::int64_t>(it->get<double>());
    if (it->is_string()) {
        const std::string text = it->get<std::string>();
        std::int64_t id = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text has to be the number: "12" gives 12, while "12a", " 12", an empty text or
        // a value beyond 64 bits gives nothing.
        if (error == std::errc() && end == text.data() + text.size())
            return id;
    }
    return std::nullopt;
}

bool loopIsWebAddress(const std::string& location)
{
    return location.starts_with("http://") || location.starts_with("https://");
}

}

std::shared_ptr<LoopView> LoopView::create(const CGRect& frame, const std::vector<std::string>& urls, IndexHandler handler)
{
    auto view = std::make_shared<LoopView>();
    view->setFrame(frame);
    view->m_dataSource = urls;
    view->m_callBack = std::move(handler);
    // Runs last because it takes the page size from the frame and the pages from m_dataSource, and
    // it calls shared_from_this(), which needs the view to be owned by a shared_ptr already. That
    // is why this work is not in the constructor.
    view->initialize();
    return view;
}

std::shared_ptr<LoopView> LoopView::create(const CGRect& frame, const std::vector<std::string>& imageUrls,
                                           const std::vector<std::string>& locations, ScreenHandler handler)
{
    auto view = std::make_shared<LoopView>();
    view->setFrame(frame);
    view->m_dataSource = imageUrls;
    // Locations pair with pictures by index. The two lengths are not compared here;
    // clickActionReturnVc() checks the index when a banner is tapped.
    view->m_loopPicturesArray = locations;
    view->m_callBackViewController = std::move(handler);
    view->initialize();
    return view;
}

LoopView::~LoopView()
{
    // The scroll view can outlive the carousel, since scrollView() hands out shares of it and a
    // running turn holds one, so it is told to drop its delegate.
    if (m_sc)
        m_sc->setDelegate({});
    if (m_timer)
        m_timer->invalidate();
}

void LoopView::initialize()
{
    const double w = pageWidth();
    const double h = bounds().size.height;
    const std::int64_t n = bannerCount();
    auto self = std::static_pointer_cast<LoopView>(shared_from_this());

    m_sc = std::make_shared<platform::UIScrollView>(CGRect { 0, 0, w, h });
    m_sc->setDelegate(std::weak_ptr<platform::UIScrollViewDelegate>(self));
    m_sc->setBounces(false);
    m_sc->setPagingEnabled(true);
    m_sc->setShowsHorizontalScrollIndicator(false);
    addSubview(m_sc);

    // Has to exist before the offset is set at the end of this method: scrollViewDidScroll() uses
    // m_pageControl without a null check.
    m_pageControl = std::make_shared<platform::UIPageControl>();
    m_pageControl->setFrame({ 0, h - 5 - 10, w, 10 });
    m_pageControl->setNumberOfPages(n);
    m_pageControl->setHidden(n <= 1);
    m_pageControl->setCurrentPageIndicatorTintColor(UIColor::whiteColor());
    m_pageControl->setPageIndicatorTintColor(UIColor::whiteColor().colorWithAlphaComponent(0.5));
    addSubview(m_pageControl);

    auto content = std::make_shared<platform::UIView>();
    m_sc->addSubview(content);
    // Maps page position to banner index. With n = 3 the order is 2, 0, 1, 2, 0, so banner i sits
    // on page i + 1 and the two outer pages are the copies. With n = 1 it is just 0.
    std::vector<std::int64_t> order;
    if (n >= 2)
        order.push_back(n - 1);
    for (std::int64_t i = 0; i < n; ++i)
        order.push_back(i);
    if (n >= 2)
        order.push_back(0);

    // Having locations is what selects the record form. An empty list sends taps to clickAction(),
    // which does nothing when no index handler is set.
    const bool recordForm = !m_loopPicturesArray.empty();
    // The view owns the buttons and the buttons keep their tap blocks, so a strong pointer in the
    // block would form a cycle and the carousel would never be freed.
    std::weak_ptr<LoopView> weak = self;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int64_t banner = order[i];
        auto page = UIButton::buttonWithType(platform::UIButtonType::Custom);
        page->setFrame({ w * static_cast<double>(i), 0, w, h });
        // The tag is the banner index, not the page position, so a tap on a copy reports the same
        // banner as a tap on the original.
        page->setTag(banner);
        // The banner fills its page, cut rather than squeezed: a button
        // shows its own image at the picture's size, so the page holds a
        // picture view of its own that lets taps through to it.
        auto picture = std::make_shared<platform::UIImageView>(platform::CGRect { 0, 0, w, h });
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setImage(appImageNamed(kPlaceholder));
        page->addSubview(picture);
        page->setClipsToBounds(true);
        page->addTarget([weak, recordForm](platform::UIControl& sender) {
            auto loop = weak.lock();
            if (!loop)
                return;
            if (recordForm)
                loop->clickActionReturnVc(sender.tag());
            else
                loop->clickAction(sender.tag());
        }, platform::UIControlEventTouchUpInside);
        // Without an address, or when the load brings no picture, the placeholder stays. The block
        // holds the picture view weakly, so a load that ends after the strip is gone changes
        // nothing. With two or more banners, the first and the last are requested once for each of
        // their two pages.
        if (auto address = MyHelper::createImageUrl(m_dataSource[static_cast<std::size_t>(banner)], 0)) {
            std::weak_ptr<platform::UIImageView> weakPicture = picture;
            platform::ImageLoader::shared().loadImage(*address,
                platform::ImageLoaderOptions::RetryFailed | platform::ImageLoaderOptions::LowPriority,
                [weakPicture](const platform::ImagePtr& loaded) {
                    auto view = weakPicture.lock();
                    if (view && loaded)
                        view->setImage(platform::UIImage::imageWithImage(*loaded));
                });
        }
        content->addSubview(page);
        m_pages.push_back(page);
        m_pictures.push_back(picture);
    }
    content->setFrame({ 0, 0, w * static_cast<double>(order.size()), h });

    if (n >= 2) {
        m_sc->setContentSize({ w * static_cast<double>(n + 2), h });
        // Page 0 is the copy of the last banner, so the first real banner starts one page width
        // in.
        m_sc->setContentOffset({ w, 0 });
        startLoop();
    } else {
        m_sc->setContentSize({ w * static_cast<double>(n), h });
    }
}

void LoopView::startLoop()
{
    // Both initialize() and didMoveToWindow() call this. The isTurning() check keeps the second
    // call from replacing a running timer, which would no longer be reachable through m_timer to
    // be stopped.
    if (bannerCount() < 2 || isTurning())
        return;
    std::weak_ptr<LoopView> weak = std::static_pointer_cast<LoopView>(shared_from_this());
    // A default-mode timer: it waits while a finger drags the strip.
    m_timer = platform::Timer::repeating(platform::secondsToDuration(kTurnSeconds), [weak] {
        if (auto loop = weak.lock())
            loop->timerLoop();
    });
}

void LoopView::stopLoop()
{
    // The stopped timer stays in m_timer but is no longer valid, so isTurning() turns false and
    // startLoop() can make a new one.
    if (m_timer && m_timer->isValid())
        m_timer->invalidate();
}

void LoopView::didMoveToWindow()
{
    // A carousel off screen stops turning (and lets its screen go); one put
    // back turns again.
    if (window())
        startLoop();
    else
        stopLoop();
}

void LoopView::scrollViewDidScroll(platform::UIScrollView& scrollView)
{
    const std::int64_t n = bannerCount();
    const double w = pageWidth();
    // A single banner has no copies to jump between: it stays where it is.
    if (n < 2 || w <= 0)
        return;
    const double x = scrollView.contentOffset().x;
    // With w = 320 and n = 3 the copy of the first banner is at 1280 and jumps to 320, while the
    // copy of the last is at 0 and jumps to 960. Both pages of a pair show the same banner, so the
    // jump is not seen. The exact comparison means a jump happens only once the strip rests
    // squarely on a copy, not while it is still between pages.
    if (x == w * static_cast<double>(n + 1)) {
        scrollView.setContentOffset({ w, 0 });
        m_pageControl->setCurrentPage(0);
    } else if (x == 0) {
        scrollView.setContentOffset({ w * static_cast<double>(n), 0 });
        m_pageControl->setCurrentPage(n - 1);
    } else {
        // The page at the strip's left edge decides the dot: x = 500 with w = 320 gives page 1, so
        // dot 0. The clamp covers the stretch before the first banner, where x = 100 would give
        // -1.
        m_pageControl->setCurrentPage(std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(x / w)) - 1, 0, n - 1));
    }
}

void LoopView::timerLoop()
{
    const std::int64_t n = bannerCount();
    const double w = pageWidth();
    if (n < 2 || w <= 0)
        return;
    const auto offset = m_sc->contentOffset();
    auto sc = m_sc;
    // From the last banner the timer moves back to the first banner's own page, with n = 3 and w =
    // 320 from 960 to 320, rather than on to the copy after it.
    if (offset.x == w * static_cast<double>(n)) {
        // The block holds the scroll view itself and not the carousel, so it stays valid if the
        // carousel is released meanwhile.
        platform::UIViewAnimation::animateWithDuration(kTurnAnimationSeconds, 0, 0, [sc, w] { sc->setContentOffset({ w, 0 }); });
        m_pageControl->setCurrentPage(0);
    } else {
        const double next = offset.x + w;
        platform::UIViewAnimation::animateWithDuration(kTurnAnimationSeconds, 0, 0,
                                                       [sc, next, offset] { sc->setContentOffset({ next, offset.y }); });
        // The dot is set at once for the page being turned to, without waiting for the animation:
        // from 320 to 640 with w = 320 it becomes dot 1.
        m_pageControl->setCurrentPage(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(next / w)) - 1, 0, n - 1));
    }
}

void LoopView::clickAction(std::int64_t tag)
{
    if (m_callBack)
        m_callBack(tag);
}

void LoopView::clickActionReturnVc(std::int64_t tag)
{
    if (!m_callBackViewController)
        return;
    // The location list may be shorter than the picture list; a banner without a location does
    // nothing when tapped.
    if (tag < 0 || tag >= static_cast<std::int64_t>(m_loopPicturesArray.size()))
        return;
    // The handler is called even when the location opens nothing, so it has to accept a null
    // screen.
    m_callBackViewController(screenForLocation(m_loopPicturesArray[static_cast<std::size_t>(tag)]));
}

UIViewControllerPtr LoopView::screenForLocation(const std::string& location)
{
    auto& registry = ScreenRegistry::shared();
    // Every screen returned here goes through this, so each one hides the bottom bar once pushed;
    // null passes through unchanged.
    auto pushed = [](UIViewControllerPtr screen) {
        if (screen)
            screen->setHidesBottomBarWhenPushed(true);
        return screen;
    };
    if (location.starts_with(kNativeCallPrefix)) {
        // The rest is JSON as it stands, without percent-decoding.
        auto link = platform::parseJsonContainer(std::string_view(location).substr(std::string_view(kNativeCallPrefix).size()));
        if (!link || !link->is_object())
            return nullptr;
        // An action that is missing or not text becomes "", which matches no case below and ends
        // at the log line. The is_object() check above matters here, because value() throws on any
        // other JSON type.
        const std::string action = link->value("action", nlohmann::json()).is_string() ? (*link)["action"].get<std::string>() : "";
        // A link without a readable id still opens its screen, with id 0.
        const std::int64_t id = loopContentId(*link).value_or(0);
        // Action names are compared exactly and in lower case, unlike the "babyShow" style of the
        // share cards. The prefix followed by {"action":"babyshow","content":12} opens the show
        // screen with showId 12.
        if (action == "babyshow")
            return pushed(registry.instantiate("BabyShowDetailController", { { "showId", id } }));
        if (action == "topicpost")
            return pushed(registry.instantiate("TopicPostViewController", { { "postId", id } }));
        if (action == "topicgroup") {
            auto column = registry.instantiate("TopicCicleCloumnViewController",
                                               { { "isFromMenuBtn", true }, { "topicMenuId", id }, { "name", "" } });
            if (column)
                column->setTitle("");
            return pushed(column);
        }
        if (action == "topiccreate") {
            // The composer opens only for a logged-in user; otherwise the handler gets null.
            if (!MyHelper::isVisitorLogined())
                return nullptr;
            return pushed(registry.instantiate("PublishTopicPostViewController",
                                               { { "isSelectTopicCircle", true }, { "groupId", id }, { "isPushView", true } }));
        }
        platform::logLine("banner: nothing to open for the action \"" + action + "\"");
        return nullptr;
    }
    // A banner without a location is an ordinary case, so it returns before the check that writes
    // a log line.
    if (location.empty())
        return nullptr;
    // A banner's address opens only as a web page.
    if (!loopIsWebAddress(location)) {
        platform::logLine("banner: not opening an address that is not http(s)");
        return nullptr;
    }
    return pushed(registry.instantiate("MyWebViewController", { { "address", location } }));
}

}
