/*
 * Shows a list of photos full screen as pages swiped sideways, with an optional toolbar for the
 * position and a save button. Photos and starting index are set first, then show() brings up the
 * view; from there the scroll offset decides which pages exist and which index is current. Pages
 * report back as to a delegate: a loaded picture refreshes the toolbar, and a tap closes the
 * viewer in two steps, beginClosing() and then endClosing(). The status bar state is saved when
 * the view is built and put back on closing.
 */
#include "app/common/media/drix_photo_browser.h"

#include "app/common/app_image.h"

#include "kit/hud_helper.h"

#include "platform/media/image_loader.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

namespace {

constexpr double kDrixSaveHudDelay = 0.7;

std::int64_t drixFloorIndex(double value)
{
    // Narrowing to float first absorbs tiny rounding errors: 1.9999999999 becomes 2.0 and floors
    // to 2, not 1.
    return static_cast<std::int64_t>(std::floor(static_cast<float>(value)));
}

}

// Toolbar

DrixPhotoToolbar::DrixPhotoToolbar(const CGRect& frame)
    : UIView(frame)
{
}

void DrixPhotoToolbar::setPhotos(std::vector<DrixPhotoPtr> photos)
{
    m_photos = std::move(photos);
    // The label is made for more than one photo and the button when saving is switched on, both
    // once. The frame and setDisplaySaveButton() therefore have to be set before this call.
    if (m_photos.size() > 1 && !m_indexLabel) {
        m_indexLabel = std::make_shared<UILabel>();
        m_indexLabel->setFrame(bounds());
        m_indexLabel->setFont(UIFont::boldSystemFontOfSize(20));
        m_indexLabel->setBackgroundColor(UIColor::clearColor());
        m_indexLabel->setTextColor(UIColor::whiteColor());
        m_indexLabel->setTextAlignment(NSTextAlignment::Center);
        m_indexLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(m_indexLabel);
    }
    if (m_displaySaveButton && !m_saveImageBtn) {
        const double height = frame().height();
        m_saveImageBtn = UIButton::buttonWithType(UIButtonType::Custom);
        m_saveImageBtn->setFrame({ kSaveButtonX, 0, height, height });
        m_saveImageBtn->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
        m_saveImageBtn->setImage(appImageNamed("DrixPhotoBrowser.bundle/save_icon.png"), UIControlStateNormal);
        m_saveImageBtn->setImage(appImageNamed("DrixPhotoBrowser.bundle/save_icon_highlighted.png"), UIControlStateHighlighted);
        m_saveImageBtn->setAccessibilityIdentifier("saveImageBtn");
        std::weak_ptr<UIView> weak = weak_from_this();
        m_saveImageBtn->addTarget([weak](UIControl&) {
            if (auto toolbar = std::static_pointer_cast<DrixPhotoToolbar>(weak.lock()))
                toolbar->saveImage();
        }, UIControlEventTouchUpInside);
        addSubview(m_saveImageBtn);
    }
}

void DrixPhotoToolbar::setCurrentPhotoIndex(std::uint64_t index)
{
    m_currentPhotoIndex = index;
    if (m_indexLabel)
        m_indexLabel->setText(std::to_string(index + 1) + " / " + std::to_string(m_photos.size()));
    if (m_saveImageBtn) {
        // The button works for a photo that has its picture and is not yet saved; an index past
        // the end disables it.
        const DrixPhotoPtr photo = index < m_photos.size() ? m_photos[index] : nullptr;
        m_saveImageBtn->setEnabled(photo && photo->image && !photo->save);
    }
}

void DrixPhotoToolbar::saveImage()
{
    if (auto delegate = m_delegate.lock())
        delegate->saveButtonClick(m_currentPhotoIndex);
}

void DrixPhotoToolbar::imageDidFinishSavingWithError(const std::optional<NSError>& error)
{
    if (error) {
        HudHelper::showError("保存失败", nullptr, kDrixSaveHudDelay);
        return;
    }
    // The flag keeps the button off when the user pages away and back. A failed save does not set
    // it, so another try stays possible.
    if (m_currentPhotoIndex < m_photos.size() && m_photos[m_currentPhotoIndex])
        m_photos[m_currentPhotoIndex]->save = true;
    if (m_saveImageBtn)
        m_saveImageBtn->setEnabled(false);
    HudHelper::showSuccess("成功保存到相册", nullptr, kDrixSaveHudDelay);
}

// Viewer

std::shared_ptr<DrixPhotoBrowser> DrixPhotoBrowser::create()
{
    auto browser = std::make_shared<DrixPhotoBrowser>();
    // The viewer passes itself as delegate through m_weakSelf; one made without create() would
    // hand out null and hear nothing from its pages, scroll view or toolbar.
    browser->m_weakSelf = browser;
    return browser;
}

void DrixPhotoBrowser::downloadWithURL(const std::string& url)
{
    if (url.empty())
        return;
    // The result is not used here: the load runs ahead so that a page opened later can find the
    // picture in the loader's cache.
    ImageLoader::shared().loadImage(url, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority, {});
}

void DrixPhotoBrowser::loadView()
{
    auto& application = UIApplication::sharedApplication();
    // Read before hiding, or beginClosing() would restore the hidden state.
    m_statusBarHiddenInited = application.isStatusBarHidden();
    application.setStatusBarHidden(true);
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    root->setBackgroundColor(UIColor::blackColor());
    setView(root);
}

void DrixPhotoBrowser::viewDidLoad()
{
    auto root = view();
    CGRect frame = root->bounds();
    // The scroll view sticks out by kPadding on both sides, which leaves a gap of twice that
    // between pages. Taking a padding of 10 on a 320-point screen, one paging step is 340 and page
    // 1 lies at 350; scrolled by 340 it appears at window x = -10 + 350 - 340 = 0.
    frame.origin.x -= kPadding;
    frame.size.width += 2 * kPadding;
    m_photoScrollView = std::make_shared<UIScrollView>(frame);
    m_photoScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_photoScrollView->setPagingEnabled(true);
    m_photoScrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(m_weakSelf.lock()));
    m_photoScrollView->setShowsHorizontalScrollIndicator(false);
    m_photoScrollView->setShowsVerticalScrollIndicator(false);
    m_photoScrollView->setBackgroundColor(UIColor::clearColor());
    m_photoScrollView->setAccessibilityIdentifier("photoScrollView");
    m_photoScrollView->setContentSize({ frame.width() * static_cast<double>(m_photos.size()), 0 });
    root->addSubview(m_photoScrollView);
    // Comes after the delegate and the content size are set: an offset other than zero triggers
    // scrollViewDidScroll(), which puts up the first page.
    m_photoScrollView->setContentOffset({ frame.width() * static_cast<double>(m_currentPhotoIndex), 0 });

    if (m_displayToolbar) {
        const CGRect bounds = root->bounds();
        m_toolbar = std::make_shared<DrixPhotoToolbar>(CGRect(0, bounds.height() - DrixPhotoToolbar::kHeight, bounds.width(), DrixPhotoToolbar::kHeight));
        m_toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
        m_toolbar->setDisplaySaveButton(m_displaySaveButton);
        m_toolbar->setPhotos(m_photos);
        m_toolbar->setDelegate(std::static_pointer_cast<DrixPhotoToolbarDelegate>(m_weakSelf.lock()));
        root->addSubview(m_toolbar);
        updateTollbarState();
    }
}

void DrixPhotoBrowser::setPhotos(std::vector<DrixPhotoPtr> photos)
{
    m_photos = std::move(photos);
    // Nulls go before the numbering, so indexes count in the cleaned list, whose entries are used
    // without a null check.
    m_photos.erase(std::remove(m_photos.begin(), m_photos.end(), nullptr), m_photos.end());
    m_hasPageSets = m_photos.size() > 1;
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        m_photos[i]->index = static_cast<std::int32_t>(i);
        // setCurrentPhotoIndex() sets this flag again for the whole list, so the two setters can
        // be called in either order.
        m_photos[i]->firstShow = i == m_currentPhotoIndex;
    }
}

void DrixPhotoBrowser::setCurrentPhotoIndex(std::uint64_t index)
{
    m_currentPhotoIndex = index;
    for (std::size_t i = 0; i < m_photos.size(); ++i)
        m_photos[i]->firstShow = i == index;
    if (isViewLoaded()) {
        m_photoScrollView->setContentOffset({ m_photoScrollView->frame().width() * static_cast<double>(index), 0 });
        showPhotos();
    }
}

void DrixPhotoBrowser::show()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    auto self = m_weakSelf.lock();
    window->addSubview(view());
    if (auto root = window->rootViewController())
        root->addChildViewController(self);
    // At index 0 the offset has not moved, so no scroll event has put up the page.
    if (m_currentPhotoIndex == 0)
        showPhotos();
}

void DrixPhotoBrowser::showPhotos()
{
    if (!m_photoScrollView || m_photos.empty())
        return;
    if (m_photos.size() == 1) {
        if (!isShowingPhotoViewAtIndex(0))
            showPhotoViewAtIndex(0);
        return;
    }
    const CGRect visible = m_photoScrollView->bounds();
    const auto count = static_cast<std::int64_t>(m_photos.size());
    if (visible.width() <= 0)
        return;
    // The gap is left out on both sides. With a width of 340 and a padding of 10, offset 340 gives
    // 360/340 and 659/340, both 1, so one page is up; at offset 361 the last becomes 680/340 = 2,
    // just as page 2 enters the screen. Pulling past the ends can give -1 or the count, hence the
    // clamp.
    std::int64_t first = drixFloorIndex((visible.minX() + 2 * kPadding) / visible.width());
    std::int64_t last = drixFloorIndex((visible.maxX() - 2 * kPadding - 1) / visible.width());
    first = std::clamp<std::int64_t>(first, 0, count - 1);
    last = std::clamp<std::int64_t>(last, 0, count - 1);

    // Walks a copy because the loop erases from the list itself. Pages that left the range are set
    // aside before new ones are needed, so the last loop can reuse them.
    for (auto page : std::vector(m_visiblePhotoViews)) {
        const std::int64_t index = page->tag() - kPageTagBase;
        if (index < first || index > last) {
            m_reusablePhotoViews.push_back(page);
            page->removeFromSuperview();
            m_visiblePhotoViews.erase(std::remove(m_visiblePhotoViews.begin(), m_visiblePhotoViews.end(), page), m_visiblePhotoViews.end());
        }
    }
    while (m_reusablePhotoViews.size() > kMaxReusablePages)
        m_reusablePhotoViews.pop_back();
    for (std::int64_t index = first; index <= last; ++index)
        if (!isShowingPhotoViewAtIndex(static_cast<std::uint64_t>(index)))
            showPhotoViewAtIndex(static_cast<std::uint64_t>(index));
}

bool DrixPhotoBrowser::isShowingPhotoViewAtIndex(std::uint64_t index) const
{
    return std::any_of(m_visiblePhotoViews.begin(), m_visiblePhotoViews.end(),
        [index](const auto& page) { return page->tag() - kPageTagBase == static_cast<std::int64_t>(index); });
}

void DrixPhotoBrowser::showPhotoViewAtIndex(std::uint64_t index)
{
    if (index >= m_photos.size())
        return;
    std::shared_ptr<DrixPhotoView> page;
    if (!m_reusablePhotoViews.empty()) {
        page = m_reusablePhotoViews.back();
        m_reusablePhotoViews.pop_back();
    } else {
        page = DrixPhotoView::create();
        page->setPhotoViewDelegate(std::static_pointer_cast<DrixPhotoViewDelegate>(m_weakSelf.lock()));
    }
    const CGRect bounds = m_photoScrollView->bounds();
    // The frame has to be set before setPhoto(), which lays the picture out from the page's
    // bounds. The tag is how showPhotos() later finds the page's index.
    page->setFrame({ bounds.width() * static_cast<double>(index) + kPadding, bounds.minY(), bounds.width() - 2 * kPadding, bounds.height() });
    page->setTag(kPageTagBase + static_cast<std::int64_t>(index));
    page->setPhoto(m_photos[index]);
    m_visiblePhotoViews.push_back(page);
    m_photoScrollView->addSubview(page);

    if (index > 0)
        downloadWithURL(m_photos[index - 1]->url);
    if (index + 1 < m_photos.size())
        downloadWithURL(m_photos[index + 1]->url);
}

void DrixPhotoBrowser::scrollViewDidScroll(UIScrollView&)
{
    showPhotos();
    updateTollbarState();
}

void DrixPhotoBrowser::updateTollbarState()
{
    const double width = m_photoScrollView->frame().width();
    if (width > 0) {
        // With a width of 340, offset 339 is still page 0 and 340 is page 1. A pull past the start
        // gives nothing above zero, and the check keeps negative values out of the unsigned cast.
        const double index = std::trunc(m_photoScrollView->contentOffset().x / width);
        m_currentPhotoIndex = index > 0 ? static_cast<std::uint64_t>(index) : 0;
    }
    if (m_toolbar)
        m_toolbar->setCurrentPhotoIndex(m_currentPhotoIndex);
}

void DrixPhotoBrowser::photoViewImageFinishLoad(DrixPhotoView&)
{
    // Setting the same index again makes the toolbar check anew whether the photo can be saved,
    // now that its picture is there.
    if (m_toolbar)
        m_toolbar->setCurrentPhotoIndex(m_currentPhotoIndex);
}

void DrixPhotoBrowser::photoViewSingleTap(DrixPhotoView&)
{
    beginClosing();
}

void DrixPhotoBrowser::beginClosing()
{
    // A page calls this from inside its closing animation. Switching animations off around the
    // status bar makes that change at once, while the background still fades with the flight.
    UIViewAnimation::setAnimationsEnabled(false);
    UIApplication::sharedApplication().setStatusBarHidden(m_statusBarHiddenInited);
    UIViewAnimation::setAnimationsEnabled(true);
    view()->setBackgroundColor(UIColor::clearColor());
    if (m_toolbar)
        m_toolbar->removeFromSuperview();
}

void DrixPhotoBrowser::photoViewDidEndZoom(DrixPhotoView&)
{
    endClosing();
}

void DrixPhotoBrowser::endClosing()
{
    // The parent held the viewer; keep it alive to the end of this call.
    auto self = m_weakSelf.lock();
    view()->removeFromSuperview();
    removeFromParentViewController();
}

void DrixPhotoBrowser::saveButtonClick(std::uint64_t index)
{
    auto delegate = m_delegate.lock();
    // Without a delegate that takes pictures the tap does nothing and the viewer stays open.
    if (!delegate || !delegate->handlesPublishImage())
        return;
    const DrixPhotoPtr photo = index < m_photos.size() ? m_photos[index] : nullptr;
    delegate->publishImageToChildRecord(photo ? photo->image : nullptr);
    // Closed at once, without the fly-back.
    beginClosing();
    endClosing();
}

}
